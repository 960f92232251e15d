// OrbiterAPI.h - the host's value types, handles, key codes, records and global
// functions (oapi...) that plug-in modules use, declared as the host's SDK declares
// them (names, types, const, default arguments, values), so that a module that builds
// here builds against the SDK too.
#pragma once

#include <cmath>

#include "HostWindows.h"

// ---------------------------------------------------------------------------
// Linkage
// ---------------------------------------------------------------------------
// Host functions and classes keep default visibility in every module, so that a
// module built with hidden visibility still links them from the host.
#define OAPIFUNC __attribute__((visibility("default")))
/// Marks a module entry point that the host finds by name.
#define DLLCLBK extern "C" __attribute__((visibility("default")))

/// Result of a display mode's message callback: pointer-sized (it carries the new
/// display object).
#define OAPI_MSGTYPE LRESULT

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------
const double PI = 3.14159265358979323846;  ///< pi
const double RAD = PI / 180.0;             ///< degrees to radians
const double DEG = 180.0 / PI;             ///< radians to degrees

// ---------------------------------------------------------------------------
// Opaque handles: the host owns everything they point to.
// ---------------------------------------------------------------------------
typedef void* OBJHANDLE;                  ///< a vessel or a celestial body
typedef void* VISHANDLE;                  ///< a vessel's visual
typedef void* SURFHANDLE;                 ///< a texture or drawing surface
typedef void* FILEHANDLE;                 ///< a scenario or configuration file
typedef void* PSTREAM_HANDLE;             ///< a particle stream
typedef void* ATTACHMENTHANDLE;           ///< an attachment point of a vessel
typedef void* ANIMATIONCOMPONENT_HANDLE;  ///< a component added to an animation

class VESSEL;
typedef void* PANELHANDLE;                ///< a 2-D instrument panel

namespace oapi {
class Sketchpad;  // the drawing surface of a HUD (DrawAPI.h)
}

// ---------------------------------------------------------------------------
// Vectors and matrices
// ---------------------------------------------------------------------------
// The SDK lays these out as unions of an array and the named members; the project
// reads the named members only, so here they are plain records of the same layout.

/// Three doubles: metres in the vessel frame unless said otherwise.
typedef struct {
    double x, y, z;
} VECTOR3;

/// Row-major 3x3 matrix.
typedef struct {
    double m11, m12, m13, m21, m22, m23, m31, m32, m33;
} MATRIX3;

/// Builds a vector.
inline VECTOR3 _V(double x, double y, double z) {
    VECTOR3 v = {x, y, z};
    return v;
}
// Component-wise vector arithmetic (a scalar always stands on the right).
inline VECTOR3 operator+(const VECTOR3& a, const VECTOR3& b) { return _V(a.x + b.x, a.y + b.y, a.z + b.z); }
inline VECTOR3 operator-(const VECTOR3& a, const VECTOR3& b) { return _V(a.x - b.x, a.y - b.y, a.z - b.z); }
inline VECTOR3 operator*(const VECTOR3& a, const double f) { return _V(a.x * f, a.y * f, a.z * f); }
inline VECTOR3 operator/(const VECTOR3& a, const double f) { return _V(a.x / f, a.y / f, a.z / f); }
inline VECTOR3& operator+=(VECTOR3& a, const VECTOR3& b) { return a = a + b; }
inline VECTOR3& operator-=(VECTOR3& a, const VECTOR3& b) { return a = a - b; }
inline VECTOR3& operator*=(VECTOR3& a, const double f) { return a = a * f; }
inline VECTOR3 operator-(const VECTOR3& a) { return _V(-a.x, -a.y, -a.z); }
/// Scalar product.
inline double dotp(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
/// Vector product.
inline VECTOR3 crossp(const VECTOR3& a, const VECTOR3& b) {
    return _V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
/// Euclidean length.
inline double length(const VECTOR3& a) { return std::sqrt(dotp(a, a)); }
/// Distance between two points.
inline double dist(const VECTOR3& a, const VECTOR3& b) { return length(a - b); }
/// The vector divided by its length (a zero vector gives no finite result).
inline VECTOR3 unit(const VECTOR3& a) { return a / length(a); }

/// Builds a matrix from its rows.
inline MATRIX3 _M(double m11, double m12, double m13, double m21, double m22, double m23, double m31,
                  double m32, double m33) {
    MATRIX3 m = {m11, m12, m13, m21, m22, m23, m31, m32, m33};
    return m;
}
/// Matrix times vector.
inline VECTOR3 mul(const MATRIX3& A, const VECTOR3& b) {
    return _V(A.m11 * b.x + A.m12 * b.y + A.m13 * b.z, A.m21 * b.x + A.m22 * b.y + A.m23 * b.z,
              A.m31 * b.x + A.m32 * b.y + A.m33 * b.z);
}
/// Transposed matrix times vector (the inverse rotation for a rotation matrix).
inline VECTOR3 tmul(const MATRIX3& A, const VECTOR3& b) {
    return _V(A.m11 * b.x + A.m21 * b.y + A.m31 * b.z, A.m12 * b.x + A.m22 * b.y + A.m32 * b.z,
              A.m13 * b.x + A.m23 * b.y + A.m33 * b.z);
}
/// Matrix product A * B.
inline MATRIX3 mul(const MATRIX3& A, const MATRIX3& B) {
    return _M(A.m11 * B.m11 + A.m12 * B.m21 + A.m13 * B.m31, A.m11 * B.m12 + A.m12 * B.m22 + A.m13 * B.m32,
              A.m11 * B.m13 + A.m12 * B.m23 + A.m13 * B.m33, A.m21 * B.m11 + A.m22 * B.m21 + A.m23 * B.m31,
              A.m21 * B.m12 + A.m22 * B.m22 + A.m23 * B.m32, A.m21 * B.m13 + A.m22 * B.m23 + A.m23 * B.m33,
              A.m31 * B.m11 + A.m32 * B.m21 + A.m33 * B.m31, A.m31 * B.m12 + A.m32 * B.m22 + A.m33 * B.m32,
              A.m31 * B.m13 + A.m32 * B.m23 + A.m33 * B.m33);
}

// ---------------------------------------------------------------------------
// Keyboard: the host's scan codes, and the 256-byte key-state buffer
// ---------------------------------------------------------------------------
#define OAPI_KEY_1 0x02
#define OAPI_KEY_2 0x03
#define OAPI_KEY_3 0x04
#define OAPI_KEY_4 0x05
#define OAPI_KEY_5 0x06
#define OAPI_KEY_6 0x07
#define OAPI_KEY_7 0x08
#define OAPI_KEY_8 0x09
#define OAPI_KEY_9 0x0A
#define OAPI_KEY_P 0x19
#define OAPI_KEY_LCONTROL 0x1D
#define OAPI_KEY_G 0x22
#define OAPI_KEY_K 0x25
#define OAPI_KEY_LSHIFT 0x2A
#define OAPI_KEY_V 0x2F
#define OAPI_KEY_B 0x30
#define OAPI_KEY_N 0x31
#define OAPI_KEY_M 0x32
#define OAPI_KEY_RSHIFT 0x36
#define OAPI_KEY_LALT 0x38
#define OAPI_KEY_NUMPAD7 0x47
#define OAPI_KEY_NUMPAD8 0x48
#define OAPI_KEY_NUMPAD9 0x49
#define OAPI_KEY_NUMPAD4 0x4B
#define OAPI_KEY_NUMPAD5 0x4C
#define OAPI_KEY_NUMPAD6 0x4D
#define OAPI_KEY_NUMPAD1 0x4F
#define OAPI_KEY_NUMPAD2 0x50
#define OAPI_KEY_NUMPAD3 0x51
#define OAPI_KEY_RCONTROL 0x9D
#define OAPI_KEY_RALT 0xB8

/// Bit 7 of the key's byte in a key-state buffer (nonzero while the key is held).
#define KEYDOWN(buf, key) (buf[key] & 0x80)
/// Nonzero while the left shift key is held.
#define KEYMOD_LSHIFT(buf) (KEYDOWN(buf, OAPI_KEY_LSHIFT))
/// Nonzero while the right shift key is held.
#define KEYMOD_RSHIFT(buf) (KEYDOWN(buf, OAPI_KEY_RSHIFT))
/// True while either shift key is held.
#define KEYMOD_SHIFT(buf) (KEYMOD_LSHIFT(buf) || KEYMOD_RSHIFT(buf))
/// Nonzero while the left Ctrl key is held.
#define KEYMOD_LCONTROL(buf) (KEYDOWN(buf, OAPI_KEY_LCONTROL))
/// Nonzero while the right Ctrl key is held.
#define KEYMOD_RCONTROL(buf) (KEYDOWN(buf, OAPI_KEY_RCONTROL))
/// True while either Ctrl key is held.
#define KEYMOD_CONTROL(buf) (KEYMOD_LCONTROL(buf) || KEYMOD_RCONTROL(buf))
/// Nonzero while the left Alt key is held.
#define KEYMOD_LALT(buf) (KEYDOWN(buf, OAPI_KEY_LALT))
/// Nonzero while the right Alt key is held.
#define KEYMOD_RALT(buf) (KEYDOWN(buf, OAPI_KEY_RALT))
/// True while either Alt key is held.
#define KEYMOD_ALT(buf) (KEYMOD_LALT(buf) || KEYMOD_RALT(buf))

// ---------------------------------------------------------------------------
// Navigation modes, display messages and mouse events
// ---------------------------------------------------------------------------
#define NAVMODE_KILLROT 1  ///< kill-rotation mode

#define OAPI_MSG_MFD_OPENED 1    ///< a display of the mode has been opened (size in the word parameter)
#define OAPI_MSG_MFD_CLOSED 2    ///< a display of the mode has been closed
#define OAPI_MSG_MFD_OPENEDEX 4  ///< a display has been opened (an MFDMODEOPENSPEC in the word parameter); sent first

#define PANEL_MOUSE_LBDOWN 0x01     ///< left button pressed
#define PANEL_MOUSE_RBDOWN 0x02     ///< right button pressed
#define PANEL_MOUSE_LBUP 0x04       ///< left button released
#define PANEL_MOUSE_LBPRESSED 0x10  ///< left button held

// ---------------------------------------------------------------------------
// Records that modules fill or read
// ---------------------------------------------------------------------------
/// Description of a particle stream (exhaust, reentry).
typedef struct {
    DWORD flags;         ///< stream flags
    double srcsize;      ///< particle size at creation, m
    double srcrate;      ///< particle generation rate, per second
    double v0;           ///< emission velocity, m/s
    double srcspread;    ///< emission velocity spread
    double lifetime;     ///< particle lifetime, s
    double growthrate;   ///< particle growth rate, m/s
    double atmslowdown;  ///< slow-down in atmosphere
    enum LTYPE { EMISSIVE, DIFFUSE } ltype;  ///< lighting type
    enum LEVELMAP { LVL_FLAT, LVL_LIN, LVL_SQRT, LVL_PLIN, LVL_PSQRT } levelmap;  ///< level to opacity
    double lmin, lmax;  ///< level sub-range
    enum ATMSMAP { ATM_FLAT, ATM_PLIN, ATM_PLOG } atmsmap;  ///< atmosphere to opacity
    double amin, amax;  ///< atmosphere sub-range
    SURFHANDLE tex;     ///< particle texture; null: the host's default
} PARTICLESTREAMSPEC;

/// A transform of mesh groups that an animation component applies; the host keeps
/// the pointer, so the object and its group list must outlive the animation. The
/// class is polymorphic but has no virtual destructor: an object is destroyed as its
/// own type, never through this base.
class MGROUP_TRANSFORM {
public:
    MGROUP_TRANSFORM() : mesh(0), grp(0), ngrp(0) {}
    MGROUP_TRANSFORM(UINT _mesh, UINT* _grp, UINT _ngrp) : mesh(_mesh), grp(_grp), ngrp(_ngrp) {}
    /// Kind of a transform.
    enum TYPE { NULLTRANSFORM, ROTATE, TRANSLATE, SCALE };
    /// The kind of this transform.
    virtual TYPE Type() const { return NULLTRANSFORM; }

    UINT mesh;  ///< mesh index
    UINT* grp;  ///< group indices (may be null when ngrp is 0)
    UINT ngrp;  ///< number of groups
};

/// Rotation of mesh groups about an axis through a reference point.
class MGROUP_ROTATE : public MGROUP_TRANSFORM {
public:
    MGROUP_ROTATE(UINT _mesh, UINT* _grp, UINT _ngrp, const VECTOR3& _ref, const VECTOR3& _axis, float _angle)
        : MGROUP_TRANSFORM(_mesh, _grp, _ngrp), ref(_ref), axis(_axis), angle(_angle) {}
    TYPE Type() const override { return ROTATE; }

    VECTOR3 ref;   ///< reference point, m
    VECTOR3 axis;  ///< axis, unit vector
    float angle;   ///< full angle, radians
};

/// Translation of mesh groups by a shift vector.
class MGROUP_TRANSLATE : public MGROUP_TRANSFORM {
public:
    MGROUP_TRANSLATE(UINT _mesh, UINT* _grp, UINT _ngrp, const VECTOR3& _shift)
        : MGROUP_TRANSFORM(_mesh, _grp, _ngrp), shift(_shift) {}
    TYPE Type() const override { return TRANSLATE; }

    VECTOR3 shift;  ///< full shift, m
};

/// What the host tells a HUD drawing: size in pixels, centre, scale.
typedef struct {
    int W, H;        ///< HUD width and height, pixels
    int CX, CY;      ///< HUD centre, pixels
    double Scale;    ///< pixels per degree
    int Markersize;  ///< size of markers, pixels
} HUDPAINTSPEC;

/// Registration record of a display mode. The host takes the name as writable text.
typedef struct {
    char* name;  ///< mode name
    DWORD key;   ///< selection key code
    /// Message callback: message, display index, word and long parameter; for
    /// OAPI_MSG_MFD_OPENED it returns the new display object.
    OAPI_MSGTYPE (*msgproc)(UINT, UINT, WPARAM, LPARAM);
} MFDMODESPEC;

/// A display mode as the host hands it back when it opens a display of the mode.
typedef struct {
    char* name;     ///< mode name
    DWORD key;      ///< selection key code
    void* context;  ///< the mode's own data (null for a mode registered by MFDMODESPEC)
    OAPI_MSGTYPE (*msgproc)(UINT, UINT, WPARAM, LPARAM);  ///< message callback
} MFDMODESPECEX;

/// What OAPI_MSG_MFD_OPENEDEX points at: the display's size in pixels and its mode.
typedef struct {
    int w, h;
    MFDMODESPECEX* spec;
} MFDMODEOPENSPEC;

#pragma pack(push, 1)
/// One entry of a display's button menu (packed without padding, as the host reads it).
typedef struct {
    const char *line1, *line2;  ///< first and second line, or null
    char selchar;               ///< selection character, or 0
} MFDBUTTONMENU;
#pragma pack(pop)

// ---------------------------------------------------------------------------
// Global host functions. Text parameters of type char* are the host's own form: the
// host reads them only, and a module hands over a buffer of its own (never a string
// literal).
// ---------------------------------------------------------------------------
/// A vessel or body by name, or null.
OAPIFUNC OBJHANDLE oapiGetObjectByName(char* name);
/// The vessel with a name, or null.
OAPIFUNC OBJHANDLE oapiGetVesselByName(char* name);
/// The vessel at an index (creation order), or null.
OAPIFUNC OBJHANDLE oapiGetVesselByIndex(int index);
/// Number of vessels in the simulation.
OAPIFUNC DWORD oapiGetVesselCount();
/// Copies an object's name into name, at most n - 1 characters and a terminator.
OAPIFUNC void oapiGetObjectName(OBJHANDLE hObj, char* name, int n);
/// The interface of a vessel, or null.
OAPIFUNC VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel);
/// Mean radius of an object, m.
OAPIFUNC double oapiGetSize(OBJHANDLE hObj);
/// Global position of an object, m.
OAPIFUNC void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos);
/// Time acceleration factor.
OAPIFUNC double oapiGetTimeAcceleration();

/// Registers a display mode; returns its id.
OAPIFUNC int oapiRegisterMFDMode(MFDMODESPEC& spec);
/// Unregisters a display mode by id.
OAPIFUNC bool oapiUnregisterMFDMode(int mode);

/// Writes "  item value" with a text value.
OAPIFUNC void oapiWriteScenario_string(FILEHANDLE scn, char* item, char* string);
/// Writes "  item value" with an integer value.
OAPIFUNC void oapiWriteScenario_int(FILEHANDLE scn, char* item, int i);
/// Hands out the next line of a scenario block (trimmed); false at the block's end.
OAPIFUNC bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line);

/// Uniform random number from 0 to 1.
OAPIFUNC double oapiRand();

/// Opens the host's text input box; the host later calls Clbk(id, text, usrdata).
OAPIFUNC void oapiOpenInputBox(char* title, bool (*Clbk)(void*, char*, void*), char* buf = 0, int vislen = 20,
                               void* usrdata = 0);

// ---------------------------------------------------------------------------
// Module build date: the one source file of a module that defines ORBITER_MODULE
// before including Orbitersdk.h exports ModuleDate, which the host reads to show
// when the module was built. A second such file in one module fails to link.
// ---------------------------------------------------------------------------
#ifdef ORBITER_MODULE
/// The module's build date, "Mmm dd yyyy".
DLLCLBK char* ModuleDate() {
    static char date[] = __DATE__;
    return date;
}
#endif
