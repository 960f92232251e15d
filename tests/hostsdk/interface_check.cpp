// interface_check.cpp - every declaration host/ makes, stated here as the host's SDK
// declares it (types, const, defaults, which classes are polymorphic, values, widths on
// Windows x64). The build compiles this file against host/, tools/check-host-sdk.sh
// against the SDK's own headers: both must agree with it, so host/ cannot drift from
// the SDK unnoticed. Nothing here runs, and the two classes are never defined.
#define ORBITER_MODULE
#include "Orbitersdk.h"

#include <array>
#include <type_traits>
#include <utility>

/// The expression has exactly this type.
#define SAME_TYPE(expr, ...) static_assert(std::is_same_v<decltype(expr), __VA_ARGS__>, #expr)
/// An overload of the function with exactly this type exists.
#define HAS_OVERLOAD(fn, ...) static_assert(sizeof(static_cast<__VA_ARGS__>(&fn)) > 0, #fn)

// --- Windows base types, handles and drawing calls ------------------------------------
static_assert(sizeof(BOOL) == 4 && std::is_signed_v<BOOL>);
static_assert(sizeof(BYTE) == 1 && std::is_unsigned_v<BYTE>);
static_assert(sizeof(WORD) == 2 && std::is_unsigned_v<WORD>);
// Size and sign are checked, not the underlying type: Windows builds this from unsigned long,
// which has 8 bytes on 64-bit Linux, so host/ has to be free to use another 4-byte type.
static_assert(sizeof(DWORD) == 4 && std::is_unsigned_v<DWORD>);
static_assert(sizeof(LONG) == 4 && std::is_signed_v<LONG>);
static_assert(sizeof(UINT) == 4 && std::is_unsigned_v<UINT>);
// As wide as a pointer, so a message parameter can carry an address without losing its upper half.
static_assert(sizeof(UINT_PTR) == 8 && std::is_unsigned_v<UINT_PTR>);
static_assert(sizeof(LONG_PTR) == 8 && std::is_signed_v<LONG_PTR>);
static_assert(std::is_same_v<WPARAM, UINT_PTR> && std::is_same_v<LPARAM, LONG_PTR>);
static_assert(std::is_same_v<LRESULT, LONG_PTR>);
// A plain alias, so the compiler cannot tell a colour from any other DWORD, and no overload can
// separate the two.
static_assert(std::is_same_v<COLORREF, DWORD>);
static_assert(std::is_same_v<LPCSTR, const char*>);
static_assert(std::is_same_v<HGDIOBJ, void*>);
// Distinct handle types, each convertible to HGDIOBJ only one way.
static_assert(std::is_pointer_v<HDC> && !std::is_same_v<HDC, void*> && !std::is_same_v<HDC, HPEN>);
// With types of their own, a pen passed where a font is wanted fails to compile, which void*
// handles would let through.
static_assert(std::is_pointer_v<HPEN> && !std::is_same_v<HPEN, HFONT> && !std::is_same_v<HPEN, void*>);
static_assert(std::is_pointer_v<HINSTANCE> && !std::is_same_v<HINSTANCE, void*>);
// SelectObject returns HGDIOBJ, so code that keeps the old pen as an HPEN needs a cast.
static_assert(std::is_convertible_v<HPEN, HGDIOBJ> && !std::is_convertible_v<HGDIOBJ, HPEN>);
// decltype of a plain member name gives its declared type and needs no object.
SAME_TYPE(POINT::x, LONG);
SAME_TYPE(POINT::y, LONG);
static_assert(std::is_same_v<LPPOINT, POINT*>);
// Red lies in the lowest byte: 0x11 + (0x22 << 8) + (0x33 << 16) = 0x332211.
static_assert(RGB(0x11, 0x22, 0x33) == 0x332211u && PS_SOLID == 0);

// The address of a name has one type only if the name is not overloaded, so these lines also fail
// when a second overload is declared. That is why overloaded names use HAS_OVERLOAD instead.
SAME_TYPE(&SetTextColor, COLORREF (*)(HDC, COLORREF));
SAME_TYPE(&TextOutA, BOOL (*)(HDC, int, int, LPCSTR, int));
SAME_TYPE(&CreatePen, HPEN (*)(int, int, COLORREF));
SAME_TYPE(&SelectObject, HGDIOBJ (*)(HDC, HGDIOBJ));
SAME_TYPE(&DeleteObject, BOOL (*)(HGDIOBJ));
SAME_TYPE(&MoveToEx, BOOL (*)(HDC, int, int, LPPOINT));
SAME_TYPE(&LineTo, BOOL (*)(HDC, int, int));
// In the Windows headers this name is a macro that picks the narrow or the wide function; the
// LPCSTR here holds only for a build without UNICODE.
SAME_TYPE(&TextOut, BOOL (*)(HDC, int, int, LPCSTR, int));

// --- OrbiterAPI.h: constants, handles, vectors ------------------------------------------
static_assert(sizeof(OAPI_MSGTYPE) == 8 && std::is_signed_v<OAPI_MSGTYPE>);
// For a variable, decltype keeps the const, so a writable constant fails here; constexpr passes,
// as it implies const.
SAME_TYPE(PI, const double);
SAME_TYPE(RAD, const double);
SAME_TYPE(DEG, const double);
// Unlike the Windows handles above, these are all the same void*: the compiler accepts a surface
// where a vessel is wanted, so callers must keep them apart themselves.
static_assert(std::is_same_v<OBJHANDLE, void*> && std::is_same_v<VISHANDLE, void*>);
static_assert(std::is_same_v<SURFHANDLE, void*> && std::is_same_v<FILEHANDLE, void*>);
static_assert(std::is_same_v<PSTREAM_HANDLE, void*> && std::is_same_v<ATTACHMENTHANDLE, void*>);
static_assert(std::is_same_v<ANIMATIONCOMPONENT_HANDLE, void*> && std::is_same_v<PANELHANDLE, void*>);

// 24 and 72 bytes: no padding and no further data, so the two can be exchanged as plain runs of
// doubles.
static_assert(sizeof(VECTOR3) == 3 * sizeof(double) && sizeof(MATRIX3) == 9 * sizeof(double));
SAME_TYPE(VECTOR3::x, double);
SAME_TYPE(VECTOR3::y, double);
SAME_TYPE(VECTOR3::z, double);
SAME_TYPE(MATRIX3::m11, double);
SAME_TYPE(MATRIX3::m23, double);
SAME_TYPE(MATRIX3::m33, double);
// The cast picks the overload of exactly this type and fails if there is none. It stands inside
// sizeof, so it is not evaluated and no function needs a body.
HAS_OVERLOAD(_V, VECTOR3 (*)(double, double, double));
HAS_OVERLOAD(_M, MATRIX3 (*)(double, double, double, double, double, double, double, double, double));
HAS_OVERLOAD(operator+, VECTOR3 (*)(const VECTOR3&, const VECTOR3&));
HAS_OVERLOAD(operator-, VECTOR3 (*)(const VECTOR3&, const VECTOR3&));
// The same name as the line above; the number of parameters tells negation from subtraction.
HAS_OVERLOAD(operator-, VECTOR3 (*)(const VECTOR3&));
// A const on a by-value parameter is no part of the function's type, so a declaration with plain
// double matches as well.
HAS_OVERLOAD(operator*, VECTOR3 (*)(const VECTOR3&, const double));
HAS_OVERLOAD(operator/, VECTOR3 (*)(const VECTOR3&, const double));
// The left operand is changed in place and returned by reference, so it must be an lvalue that is
// not const.
HAS_OVERLOAD(operator+=, VECTOR3& (*)(VECTOR3&, const VECTOR3&));
HAS_OVERLOAD(operator-=, VECTOR3& (*)(VECTOR3&, const VECTOR3&));
HAS_OVERLOAD(operator*=, VECTOR3& (*)(VECTOR3&, const double));
HAS_OVERLOAD(dotp, double (*)(const VECTOR3&, const VECTOR3&));
HAS_OVERLOAD(crossp, VECTOR3 (*)(const VECTOR3&, const VECTOR3&));
HAS_OVERLOAD(length, double (*)(const VECTOR3&));
HAS_OVERLOAD(dist, double (*)(const VECTOR3&, const VECTOR3&));
HAS_OVERLOAD(unit, VECTOR3 (*)(const VECTOR3&));
// Two overloads of one name, with a vector or a matrix on the right; the matrix comes first in
// both.
HAS_OVERLOAD(mul, VECTOR3 (*)(const MATRIX3&, const VECTOR3&));
HAS_OVERLOAD(mul, MATRIX3 (*)(const MATRIX3&, const MATRIX3&));
HAS_OVERLOAD(tmul, VECTOR3 (*)(const MATRIX3&, const VECTOR3&));

// --- keys, modes, messages, mouse events ----------------------------------------------
static_assert(OAPI_KEY_1 == 0x02 && OAPI_KEY_2 == 0x03 && OAPI_KEY_3 == 0x04 && OAPI_KEY_4 == 0x05);
// The digit keys run in order from 0x02, so digit n has the code n + 1: 5 is 0x06 and 9 is 0x0A.
static_assert(OAPI_KEY_5 == 0x06 && OAPI_KEY_6 == 0x07 && OAPI_KEY_7 == 0x08 && OAPI_KEY_8 == 0x09);
static_assert(OAPI_KEY_9 == 0x0A && OAPI_KEY_P == 0x19 && OAPI_KEY_G == 0x22 && OAPI_KEY_K == 0x25);
static_assert(OAPI_KEY_LSHIFT == 0x2A && OAPI_KEY_V == 0x2F && OAPI_KEY_B == 0x30 && OAPI_KEY_N == 0x31);
static_assert(OAPI_KEY_M == 0x32 && OAPI_KEY_RSHIFT == 0x36);
// The right control and alt keys are the left ones plus 0x80: 0x1D gives 0x9D and 0x38 gives 0xB8.
// The two shift keys do not follow this rule.
static_assert(OAPI_KEY_LCONTROL == 0x1D && OAPI_KEY_RCONTROL == 0x9D && OAPI_KEY_LALT == 0x38 && OAPI_KEY_RALT == 0xB8);
// Within a row the pad's codes rise by one, and the rows start four apart: 0x47, 0x4B, 0x4F.
static_assert(OAPI_KEY_NUMPAD7 == 0x47 && OAPI_KEY_NUMPAD8 == 0x48 && OAPI_KEY_NUMPAD9 == 0x49);
static_assert(OAPI_KEY_NUMPAD4 == 0x4B && OAPI_KEY_NUMPAD5 == 0x4C && OAPI_KEY_NUMPAD6 == 0x4D);
static_assert(OAPI_KEY_NUMPAD1 == 0x4F && OAPI_KEY_NUMPAD2 == 0x50 && OAPI_KEY_NUMPAD3 == 0x51);
// Built by a constant expression so that static_assert can evaluate the key macros on it. The 256
// entries start at zero, no key held, and leave room for the codes above 0x7F.
constexpr std::array<char, 256> kRightShiftHeld = [] {
    std::array<char, 256> held{};
    held[OAPI_KEY_RSHIFT] = static_cast<char>(0x80);
    return held;
}();
// Where char is signed, the entry 0x80 widens to -128. KEYDOWN must still give 0x80, which pins
// that it masks the high bit and does not just pass the entry on.
static_assert(KEYDOWN(kRightShiftHeld, OAPI_KEY_RSHIFT) == 0x80 && !KEYDOWN(kRightShiftHeld, OAPI_KEY_LSHIFT));
// Only the right key is held, so KEYMOD_SHIFT must accept either side while the left test stays
// false.
static_assert(KEYMOD_RSHIFT(kRightShiftHeld) && !KEYMOD_LSHIFT(kRightShiftHeld) && KEYMOD_SHIFT(kRightShiftHeld));
static_assert(!KEYMOD_CONTROL(kRightShiftHeld) && !KEYMOD_ALT(kRightShiftHeld));
// One right-hand and one left-hand key, so a macro that looks at the wrong side fails one of the
// checks below.
constexpr std::array<char, 256> kRightCtrlLeftAltHeld = [] {
    std::array<char, 256> held{};
    held[OAPI_KEY_RCONTROL] = static_cast<char>(0x80);
    held[OAPI_KEY_LALT] = static_cast<char>(0x80);
    return held;
}();
static_assert(KEYMOD_RCONTROL(kRightCtrlLeftAltHeld) && !KEYMOD_LCONTROL(kRightCtrlLeftAltHeld));
static_assert(KEYMOD_LALT(kRightCtrlLeftAltHeld) && !KEYMOD_RALT(kRightCtrlLeftAltHeld));
// Both keys at once must count for their own modifier and leave shift alone.
static_assert(KEYMOD_CONTROL(kRightCtrlLeftAltHeld) && KEYMOD_ALT(kRightCtrlLeftAltHeld) && !KEYMOD_SHIFT(kRightCtrlLeftAltHeld));
// A plug-in carries these numbers in its compiled code, so a different value in host/ would
// compile and then fail to match at run time.
static_assert(NAVMODE_KILLROT == 1 && OAPI_MSG_MFD_OPENED == 1 && OAPI_MSG_MFD_CLOSED == 2 &&
              OAPI_MSG_MFD_OPENEDEX == 4);
// Each event has its own bit, so several can be joined in one mask: left down and left up give
// 0x05.
static_assert(PANEL_MOUSE_LBDOWN == 0x01 && PANEL_MOUSE_RBDOWN == 0x02 && PANEL_MOUSE_LBUP == 0x04);
static_assert(PANEL_MOUSE_LBPRESSED == 0x10);

// --- records ------------------------------------------------------------------------------
SAME_TYPE(PARTICLESTREAMSPEC::flags, DWORD);
// These lines fix the names and types of the fields; they do not state the order, which matters to
// code that fills the record with an initialiser list.
SAME_TYPE(PARTICLESTREAMSPEC::srcsize, double);
SAME_TYPE(PARTICLESTREAMSPEC::atmslowdown, double);
// The field has the record's own enumeration type, so a plain integer needs a cast.
SAME_TYPE(PARTICLESTREAMSPEC::ltype, PARTICLESTREAMSPEC::LTYPE);
SAME_TYPE(PARTICLESTREAMSPEC::levelmap, PARTICLESTREAMSPEC::LEVELMAP);
SAME_TYPE(PARTICLESTREAMSPEC::lmax, double);
SAME_TYPE(PARTICLESTREAMSPEC::atmsmap, PARTICLESTREAMSPEC::ATMSMAP);
SAME_TYPE(PARTICLESTREAMSPEC::amax, double);
SAME_TYPE(PARTICLESTREAMSPEC::tex, SURFHANDLE);
static_assert(PARTICLESTREAMSPEC::EMISSIVE == 0 && PARTICLESTREAMSPEC::DIFFUSE == 1);
static_assert(PARTICLESTREAMSPEC::LVL_FLAT == 0 && PARTICLESTREAMSPEC::LVL_PSQRT == 4);
static_assert(PARTICLESTREAMSPEC::ATM_FLAT == 0 && PARTICLESTREAMSPEC::ATM_PLIN == 1 && PARTICLESTREAMSPEC::ATM_PLOG == 2);

// A transform is polymorphic without a virtual destructor: destroyed as its own type.
static_assert(std::is_polymorphic_v<MGROUP_TRANSFORM> && !std::has_virtual_destructor_v<MGROUP_TRANSFORM>);
static_assert(MGROUP_TRANSFORM::NULLTRANSFORM == 0 && MGROUP_TRANSFORM::ROTATE == 1);
static_assert(MGROUP_TRANSFORM::TRANSLATE == 2 && MGROUP_TRANSFORM::SCALE == 3);
// A pointer to member has the same type whether or not the function is virtual, so this fixes only
// the signature and the const.
SAME_TYPE(&MGROUP_TRANSFORM::Type, MGROUP_TRANSFORM::TYPE (MGROUP_TRANSFORM::*)() const);
SAME_TYPE(MGROUP_TRANSFORM::mesh, UINT);
// The record holds just a pointer to the group numbers, with their count in ngrp; the numbers
// themselves lie elsewhere.
SAME_TYPE(MGROUP_TRANSFORM::grp, UINT*);
SAME_TYPE(MGROUP_TRANSFORM::ngrp, UINT);
static_assert(std::is_default_constructible_v<MGROUP_TRANSFORM>);
static_assert(std::is_constructible_v<MGROUP_TRANSFORM, UINT, UINT*, UINT>);
static_assert(std::is_base_of_v<MGROUP_TRANSFORM, MGROUP_ROTATE> && std::is_base_of_v<MGROUP_TRANSFORM, MGROUP_TRANSLATE>);
// This test accepts conversions, so it would also pass if the constructor took the angle as a
// double; the field's float is fixed separately below.
static_assert(std::is_constructible_v<MGROUP_ROTATE, UINT, UINT*, UINT, const VECTOR3&, const VECTOR3&, float>);
static_assert(std::is_constructible_v<MGROUP_TRANSLATE, UINT, UINT*, UINT, const VECTOR3&>);
SAME_TYPE(MGROUP_ROTATE::ref, VECTOR3);
SAME_TYPE(MGROUP_ROTATE::axis, VECTOR3);
SAME_TYPE(MGROUP_ROTATE::angle, float);
SAME_TYPE(MGROUP_TRANSLATE::shift, VECTOR3);

SAME_TYPE(HUDPAINTSPEC::W, int);
SAME_TYPE(HUDPAINTSPEC::H, int);
SAME_TYPE(HUDPAINTSPEC::CX, int);
SAME_TYPE(HUDPAINTSPEC::CY, int);
SAME_TYPE(HUDPAINTSPEC::Scale, double);
SAME_TYPE(HUDPAINTSPEC::Markersize, int);

// The name is not const, so a string literal needs a cast or a writable array.
SAME_TYPE(MFDMODESPEC::name, char*);
SAME_TYPE(MFDMODESPEC::key, DWORD);
// The callback's type must match in full: one that returns int instead of the 8-byte message type
// cannot be assigned.
SAME_TYPE(MFDMODESPEC::msgproc, OAPI_MSGTYPE (*)(UINT, UINT, WPARAM, LPARAM));
SAME_TYPE(MFDMODESPECEX::name, char*);
SAME_TYPE(MFDMODESPECEX::key, DWORD);
SAME_TYPE(MFDMODESPECEX::context, void*);
SAME_TYPE(MFDMODESPECEX::msgproc, OAPI_MSGTYPE (*)(UINT, UINT, WPARAM, LPARAM));
SAME_TYPE(MFDMODEOPENSPEC::w, int);
SAME_TYPE(MFDMODEOPENSPEC::h, int);
// Points to the extended record, the one with a context, and not to MFDMODESPEC; the two are
// unrelated types.
SAME_TYPE(MFDMODEOPENSPEC::spec, MFDMODESPECEX*);
// Packed: two pointers and a character, no padding.
static_assert(sizeof(MFDBUTTONMENU) == 2 * sizeof(const char*) + 1);
// On x64 the record has 17 bytes, where the usual alignment would give 24. Menus are arrays of it,
// so with padding the second entry would be read from the wrong place.
SAME_TYPE(MFDBUTTONMENU::line1, const char*);
SAME_TYPE(MFDBUTTONMENU::line2, const char*);
SAME_TYPE(MFDBUTTONMENU::selchar, char);

// --- global functions ---------------------------------------------------------------------
SAME_TYPE(&oapiGetObjectByName, OBJHANDLE (*)(char*));
// The parameter is char*, not const char*, so a literal or the result of c_str() does not fit
// without a cast.
SAME_TYPE(&oapiGetVesselByName, OBJHANDLE (*)(char*));
SAME_TYPE(&oapiGetVesselByIndex, OBJHANDLE (*)(int));
// The count is unsigned while the index above is an int, so a loop over the vessels mixes signs
// unless it converts one of them.
SAME_TYPE(&oapiGetVesselCount, DWORD (*)());
SAME_TYPE(&oapiGetObjectName, void (*)(OBJHANDLE, char*, int));
// VESSEL has no virtual function, so dynamic_cast from this pointer to a vessel's own class does
// not compile; the caller must know the class before a static_cast.
SAME_TYPE(&oapiGetVesselInterface, VESSEL* (*)(OBJHANDLE));
SAME_TYPE(&oapiGetSize, double (*)(OBJHANDLE));
SAME_TYPE(&oapiGetGlobalPos, void (*)(OBJHANDLE, VECTOR3*));
SAME_TYPE(&oapiGetTimeAcceleration, double (*)());
// Stated as an overload, so another one that takes a different record may stand beside it.
HAS_OVERLOAD(oapiRegisterMFDMode, int (*)(MFDMODESPEC&));
// Takes the int that registering returned, so a module has to keep that number until it
// unregisters.
SAME_TYPE(&oapiUnregisterMFDMode, bool (*)(int));
SAME_TYPE(&oapiWriteScenario_string, void (*)(FILEHANDLE, char*, char*));
SAME_TYPE(&oapiWriteScenario_int, void (*)(FILEHANDLE, char*, int));
// The pointer is passed by reference and is set to the line read, so the caller needs a char*
// variable of its own; a const char* does not bind.
SAME_TYPE(&oapiReadScenario_nextline, bool (*)(FILEHANDLE, char*&));
SAME_TYPE(&oapiRand, double (*)());
// The callback gets two untyped pointers around the text, so nothing checks that usrdata is cast
// back to the type that was passed in.
SAME_TYPE(&oapiOpenInputBox, void (*)(char*, bool (*)(void*, char*, void*), char*, int, void*));
// Its defaults: buf, vislen and usrdata may be left out.
SAME_TYPE(oapiOpenInputBox(std::declval<char*>(), nullptr), void);
SAME_TYPE(&ModuleDate, char* (*)());

// --- VESSEL, VESSEL2 -------------------------------------------------------------------------
// VESSEL is no polymorphic class and declares no destructor; VESSEL2 adds the callbacks
// (still no virtual destructor).
static_assert(!std::is_polymorphic_v<VESSEL> && !std::has_virtual_destructor_v<VESSEL>);
// Deleting a derived vessel through a VESSEL2 pointer is undefined behaviour, so whoever creates
// one must delete it as its own type.
static_assert(std::is_polymorphic_v<VESSEL2> && !std::has_virtual_destructor_v<VESSEL2>);
static_assert(std::is_base_of_v<VESSEL, VESSEL2>);
// Both forms must work, which shows that the int has a default or an overload without it.
static_assert(std::is_constructible_v<VESSEL, OBJHANDLE> && std::is_constructible_v<VESSEL, OBJHANDLE, int>);
static_assert(std::is_constructible_v<VESSEL2, OBJHANDLE> && std::is_constructible_v<VESSEL2, OBJHANDLE, int>);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
// The const on the returned handle has no effect for callers but is part of the function's type,
// so it must be repeated here. The warning about it is silenced for this line alone.
SAME_TYPE(&VESSEL::GetHandle, const OBJHANDLE (VESSEL::*)() const);
#pragma GCC diagnostic pop
SAME_TYPE(&VESSEL::Version, int (VESSEL::*)() const);
SAME_TYPE(&VESSEL::GetName, char* (VESSEL::*)() const);
SAME_TYPE(&VESSEL::GetClassName, char* (VESSEL::*)() const);
SAME_TYPE(&VESSEL::GetFlightModel, int (VESSEL::*)() const);
SAME_TYPE(&VESSEL::GetSize, double (VESSEL::*)() const);
SAME_TYPE(&VESSEL::GetEmptyMass, double (VESSEL::*)() const);
// The setters are const although they change the vessel, so a const VESSEL reference does not
// protect its state.
SAME_TYPE(&VESSEL::SetCW, void (VESSEL::*)(double, double, double, double) const);
SAME_TYPE(&VESSEL::SetRotDrag, void (VESSEL::*)(const VECTOR3&) const);
SAME_TYPE(&VESSEL::SetPitchMomentScale, void (VESSEL::*)(double) const);
SAME_TYPE(&VESSEL::SetBankMomentScale, void (VESSEL::*)(double) const);
SAME_TYPE(&VESSEL::SetTrimScale, void (VESSEL::*)(double) const);
SAME_TYPE(&VESSEL::SetPMI, void (VESSEL::*)(const VECTOR3&) const);
SAME_TYPE(&VESSEL::SetCrossSections, void (VESSEL::*)(const VECTOR3&) const);
SAME_TYPE(&VESSEL::SetSurfaceFrictionCoeff, void (VESSEL::*)(double, double) const);
// Checked as an overload, like AddMesh below, because taking the address of an overloaded name
// needs a target type.
HAS_OVERLOAD(VESSEL::SetTouchdownPoints, void (VESSEL::*)(const VECTOR3&, const VECTOR3&, const VECTOR3&) const);
HAS_OVERLOAD(VESSEL::AddMesh, UINT (VESSEL::*)(const char*, const VECTOR3*) const);
SAME_TYPE(&VESSEL::SetMeshVisibilityMode, void (VESSEL::*)(UINT, WORD) const);
SAME_TYPE(&VESSEL::AddReentryStream, PSTREAM_HANDLE (VESSEL::*)(PARTICLESTREAMSPEC*) const);
// The UINT returned here is the first argument of AddAnimationComponent and SetAnimation, so it
// ties the three calls together.
SAME_TYPE(&VESSEL::CreateAnimation, UINT (VESSEL::*)(double) const);
SAME_TYPE(&VESSEL::AddAnimationComponent,
          ANIMATIONCOMPONENT_HANDLE (VESSEL::*)(UINT, double, double, MGROUP_TRANSFORM*, ANIMATIONCOMPONENT_HANDLE) const);
SAME_TYPE(&VESSEL::SetAnimation, bool (VESSEL::*)(UINT, double) const);
SAME_TYPE(&VESSEL::CreateAttachment,
          ATTACHMENTHANDLE (VESSEL::*)(bool, const VECTOR3&, const VECTOR3&, const VECTOR3&, const char*, bool) const);
// The bool selects one of two separate sets of attachment points. A loop must give the same value
// here and to GetAttachmentHandle, or its indices run over the wrong set.
SAME_TYPE(&VESSEL::AttachmentCount, DWORD (VESSEL::*)(bool) const);
SAME_TYPE(&VESSEL::GetAttachmentHandle, ATTACHMENTHANDLE (VESSEL::*)(bool, DWORD) const);
SAME_TYPE(&VESSEL::GetAttachmentId, const char* (VESSEL::*)(ATTACHMENTHANDLE) const);
SAME_TYPE(&VESSEL::GetAttachmentParams, void (VESSEL::*)(ATTACHMENTHANDLE, VECTOR3&, VECTOR3&, VECTOR3&) const);
// Takes the same three vectors in the order GetAttachmentParams fills them, so values read there
// can be changed and passed back.
SAME_TYPE(&VESSEL::SetAttachmentParams,
          void (VESSEL::*)(ATTACHMENTHANDLE, const VECTOR3&, const VECTOR3&, const VECTOR3&) const);
SAME_TYPE(&VESSEL::GetAttachmentStatus, OBJHANDLE (VESSEL::*)(ATTACHMENTHANDLE) const);
SAME_TYPE(&VESSEL::AttachChild, bool (VESSEL::*)(OBJHANDLE, ATTACHMENTHANDLE, ATTACHMENTHANDLE) const);
SAME_TYPE(&VESSEL::DetachChild, bool (VESSEL::*)(ATTACHMENTHANDLE, double) const);
SAME_TYPE(&VESSEL::GetGlobalPos, void (VESSEL::*)(VECTOR3&) const);
SAME_TYPE(&VESSEL::GetGlobalVel, void (VESSEL::*)(VECTOR3&) const);
SAME_TYPE(&VESSEL::Local2Global, void (VESSEL::*)(const VECTOR3&, VECTOR3&) const);
SAME_TYPE(&VESSEL::Global2Local, void (VESSEL::*)(const VECTOR3&, VECTOR3&) const);
SAME_TYPE(&VESSEL::GlobalRot, void (VESSEL::*)(const VECTOR3&, VECTOR3&) const);
SAME_TYPE(&VESSEL::GetRotationMatrix, void (VESSEL::*)(MATRIX3&) const);
SAME_TYPE(&VESSEL::GetRelativePos, void (VESSEL::*)(OBJHANDLE, VECTOR3&) const);
// The only VESSEL method listed here that is not const: it cannot be called through a const
// reference.
SAME_TYPE(&VESSEL::DeactivateNavmode, bool (VESSEL::*)(int));
SAME_TYPE(&VESSEL::ParseScenarioLineEx, void (VESSEL::*)(char*, void*) const);

// The defaults a call may leave out.
SAME_TYPE(std::declval<const VESSEL&>().AddMesh(std::declval<const char*>()), UINT);
// Default arguments are no part of a function's type, so only a call that omits them can show they
// exist. Here the last argument, the parent component, is left out; nothing is evaluated, so the
// null transform does no harm.
SAME_TYPE(std::declval<const VESSEL&>().AddAnimationComponent(0, 0.0, 1.0, nullptr), ANIMATIONCOMPONENT_HANDLE);
SAME_TYPE(std::declval<const VESSEL&>().CreateAttachment(false, _V(0, 0, 0), _V(0, 0, 1), _V(0, 1, 0), "MP"),
          ATTACHMENTHANDLE);
// Leaves out the second argument, the double.
SAME_TYPE(std::declval<const VESSEL&>().DetachChild(nullptr), bool);

/// Every VESSEL2 callback overridden with the SDK's signature (override fails on any
/// other), and the protected members VESSEL keeps.
class InterfaceCheckVessel : public VESSEL2 {
    // For each of these, override demands a virtual function in the base with the same parameters,
    // const and return type. Bodies are not needed, as no object of the class is made.
    void clbkSetClassCaps(FILEHANDLE cfg) override;
    void clbkSaveState(FILEHANDLE scn) override;
    void clbkLoadStateEx(FILEHANDLE scn, void* status) override;
    // The status is const here but not in clbkLoadStateEx above; mixing the two up would declare a
    // new function that the host does not call.
    void clbkSetStateEx(const void* status) override;
    void clbkPostCreation() override;
    void clbkFocusChanged(bool getfocus, OBJHANDLE hNewVessel, OBJHANDLE hOldVessel) override;
    // The three values are all double, so an overrider that swaps their names still compiles and
    // silently reads the wrong time.
    void clbkPreStep(double simt, double simdt, double mjd) override;
    void clbkPostStep(double simt, double simdt, double mjd) override;
    bool clbkPlaybackEvent(double simt, double event_t, const char* event_type, const char* event) override;
    void clbkVisualCreated(VISHANDLE vis, int refcount) override;
    void clbkVisualDestroyed(VISHANDLE vis, int refcount) override;
    // Returns void, while the VESSEL3 form returns bool; both can exist because their last
    // parameter differs.
    void clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, HDC hDC) override;
    void clbkRCSMode(int mode) override;
    void clbkADCtrlMode(DWORD mode) override;
    void clbkHUDMode(int mode) override;
    void clbkMFDMode(int mfd, int mode) override;
    void clbkNavMode(int mode, bool active) override;
    void clbkDockEvent(int dock, OBJHANDLE mate) override;
    void clbkAnimate(double simt) override;
    int clbkConsumeDirectKey(char* kstate) override;
    int clbkConsumeBufferedKey(DWORD key, bool down, char* kstate) override;
    bool clbkLoadGenericCockpit() override;
    bool clbkLoadPanel(int id) override;
    bool clbkPanelMouseEvent(int id, int event, int mx, int my) override;
    bool clbkPanelRedrawEvent(int id, int event, SURFHANDLE surf) override;
    bool clbkLoadVC(int id) override;
    // The point is passed by a reference that is not const, so an overrider could change the
    // caller's vector.
    bool clbkVCMouseEvent(int id, int event, VECTOR3& p) override;
    bool clbkVCRedrawEvent(int id, int event, SURFHANDLE surf) override;

    // Stands inside the class because access rules hold in decltype too: the protected members
    // cannot be named from outside.
    static_assert(std::is_same_v<decltype(vessel), Vessel*>);
    static_assert(std::is_same_v<decltype(flightmodel), short> && std::is_same_v<decltype(version), short>);
};

// --- VESSEL3 -----------------------------------------------------------------------------
// VESSEL3 adds the current callbacks (still no virtual destructor).
static_assert(std::is_polymorphic_v<VESSEL3> && !std::has_virtual_destructor_v<VESSEL3>);
static_assert(std::is_base_of_v<VESSEL2, VESSEL3>);
static_assert(std::is_constructible_v<VESSEL3, OBJHANDLE> && std::is_constructible_v<VESSEL3, OBJHANDLE, int>);

/// Every VESSEL3 callback overridden with the SDK's signature, and the default arguments
/// of clbkGeneric.
class InterfaceCheckVessel3 : public VESSEL3 {
    // The same name as in VESSEL2, with a context added. A class that declares just one form hides
    // the other from calls by name, though both stay reachable through the base.
    bool clbkPanelMouseEvent(int id, int event, int mx, int my, void* context) override;
    bool clbkPanelRedrawEvent(int id, int event, SURFHANDLE surf, void* context) override;
    int clbkGeneric(int msgid, int prm, void* context) override;
    bool clbkLoadPanel2D(int id, PANELHANDLE hPanel, DWORD viewW, DWORD viewH) override;
    bool clbkDrawHUD(int mode, const HUDPAINTSPEC* hps, oapi::Sketchpad* skp) override;
    void clbkRenderHUD(int mode, const HUDPAINTSPEC* hps, SURFHANDLE hDefaultTex) override;
    void clbkGetRadiationForce(const VECTOR3& mflux, VECTOR3& F, VECTOR3& pos) override;

    // Called through the base type because defaults come from the static type: the override above
    // repeats none, so the same call on this class would not compile.
    static_assert(std::is_same_v<decltype(std::declval<VESSEL3&>().clbkGeneric()), int>);
};

// --- oapi::Sketchpad ------------------------------------------------------------------------
// Polymorphic with a virtual destructor; made on a surface.
static_assert(std::is_polymorphic_v<oapi::Sketchpad> && std::has_virtual_destructor_v<oapi::Sketchpad>);
// Tests the constructor only; SURFHANDLE is void*, so any object pointer would be accepted as
// well.
static_assert(std::is_constructible_v<oapi::Sketchpad, SURFHANDLE>);
SAME_TYPE(&oapi::Sketchpad::SetTextColor, DWORD (oapi::Sketchpad::*)(DWORD));
SAME_TYPE(&oapi::Sketchpad::Text, bool (oapi::Sketchpad::*)(int, int, const char*, int));
SAME_TYPE(&oapi::Sketchpad::GetSurface, SURFHANDLE (oapi::Sketchpad::*)() const);

// --- MFD, GraphMFD -------------------------------------------------------------------------
static_assert(std::is_polymorphic_v<MFD> && std::has_virtual_destructor_v<MFD> && std::is_abstract_v<MFD>);
// The virtual destructor lets a display be deleted through an MFD pointer, unlike the vessel
// classes above.
static_assert(std::is_base_of_v<MFD, GraphMFD> && std::has_virtual_destructor_v<GraphMFD>);
// Public, not virtual.
SAME_TYPE(&MFD::InvalidateDisplay, void (MFD::*)());
// The pointer is formed outside any class, so the line compiles only while the method is public.
SAME_TYPE(&MFD::InvalidateButtons, void (MFD::*)());
SAME_TYPE(&MFD::Title, void (MFD::*)(HDC, const char*) const);
SAME_TYPE(&MFD::SelectDefaultFont, HFONT (MFD::*)(HDC, DWORD) const);

/// Every virtual operation of MFD overridden with the SDK's signature, and the protected
/// members a display reads.
class InterfaceCheckDisplay : public GraphMFD {
    // Shows that a derived class can reach the base constructor with these three arguments. It is
    // inline and never called, so it asks for no code from the base.
    InterfaceCheckDisplay(DWORD w, DWORD h, VESSEL* vessel) : GraphMFD(w, h, vessel) {}
    // On a destructor, override compiles only if the base's destructor is virtual.
    ~InterfaceCheckDisplay() override;
    void Update(HDC hDC) override;
    bool ConsumeKeyBuffered(DWORD key) override;
    bool ConsumeKeyImmediate(char* kstate) override;
    bool ConsumeButton(int bt, int event) override;
    char* ButtonLabel(int bt) override;
    // The menu is handed out by setting the caller's pointer, so the entries must outlive the
    // call: a local array would leave the host with a dangling address.
    int ButtonMenu(const MFDBUTTONMENU** menu) const override;
    void WriteStatus(FILEHANDLE scn) const override;
    void ReadStatus(FILEHANDLE scn) override;
    // Being const, this cannot keep the status in ordinary members; it has to go somewhere outside
    // the object. RecallStatus is not const, so it may write members back.
    void StoreStatus() const override;
    void RecallStatus() override;

    // Both sizes are unsigned, so a subtraction below zero wraps: with W at 80, W - 100 gives
    // 4294967276. Convert to int before computing offsets.
    static_assert(std::is_same_v<decltype(W), DWORD> && std::is_same_v<decltype(H), DWORD>);
    static_assert(std::is_same_v<decltype(cw), DWORD> && std::is_same_v<decltype(ch), DWORD>);
    // A pointer to VESSEL, so a display reaches the callbacks of VESSEL2 only after a cast.
    static_assert(std::is_same_v<decltype(pV), VESSEL*>);
};
