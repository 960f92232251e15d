// OrbiterAPI.h - the host's value types, handles, key codes, records and global
// functions (oapi...) that plug-in modules use.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "HostGDI.h"

// ---------------------------------------------------------------------------
// Linkage
// ---------------------------------------------------------------------------
// Host functions and classes keep default visibility in every module, so that a
// module built with hidden visibility still links them from the host.
#define OAPIFUNC __attribute__((visibility("default")))
/// Marks a module entry point that the host finds by name.
#define DLLCLBK extern "C" __attribute__((visibility("default")))

// ---------------------------------------------------------------------------
// Scalar types (fixed width on every platform)
// ---------------------------------------------------------------------------
typedef std::uint32_t DWORD;
typedef std::uint16_t WORD;
typedef unsigned int UINT;
typedef std::uintptr_t WPARAM;     ///< pointer-sized message parameter
typedef std::intptr_t LPARAM;      ///< pointer-sized message parameter
typedef std::intptr_t OAPI_MSGTYPE;  ///< pointer-sized message result
typedef void* HINSTANCE;   ///< a loaded module

// ---------------------------------------------------------------------------
// Opaque handles: the host owns everything they point to.
// ---------------------------------------------------------------------------
typedef void* OBJHANDLE;                  ///< a vessel or a celestial body
typedef void* ATTACHMENTHANDLE;           ///< an attachment point of a vessel
typedef void* ANIMATIONCOMPONENT_HANDLE;  ///< a component added to an animation
typedef void* FILEHANDLE;                 ///< a scenario or configuration file
typedef void* PSTREAM_HANDLE;             ///< a particle stream
typedef void* SURFHANDLE;                 ///< a texture or drawing surface
typedef void* MESHHANDLE;                 ///< a mesh
typedef void* VISHANDLE;                  ///< a vessel's visual

// ---------------------------------------------------------------------------
// Vectors and matrices
// ---------------------------------------------------------------------------
/// Three doubles: metres in the vessel frame unless said otherwise.
struct VECTOR3 {
    double x, y, z;
};

/// Row-major 3x3 matrix.
struct MATRIX3 {
    double m11, m12, m13, m21, m22, m23, m31, m32, m33;
};

/// Builds a vector.
inline VECTOR3 _V(double x, double y, double z) { return VECTOR3{x, y, z}; }
/// Builds a matrix from its rows.
inline MATRIX3 _M(double m11, double m12, double m13, double m21, double m22, double m23,
                  double m31, double m32, double m33) {
    return MATRIX3{m11, m12, m13, m21, m22, m23, m31, m32, m33};
}
// Component-wise vector arithmetic.
inline VECTOR3 operator+(const VECTOR3& a, const VECTOR3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline VECTOR3 operator-(const VECTOR3& a, const VECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline VECTOR3 operator-(const VECTOR3& a) { return {-a.x, -a.y, -a.z}; }
inline VECTOR3 operator*(const VECTOR3& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
inline VECTOR3 operator*(double f, const VECTOR3& a) { return {a.x * f, a.y * f, a.z * f}; }
inline VECTOR3 operator/(const VECTOR3& a, double f) { return {a.x / f, a.y / f, a.z / f}; }
inline VECTOR3& operator+=(VECTOR3& a, const VECTOR3& b) { a = a + b; return a; }
inline VECTOR3& operator-=(VECTOR3& a, const VECTOR3& b) { a = a - b; return a; }
inline VECTOR3& operator*=(VECTOR3& a, double f) { a = a * f; return a; }
/// Scalar product.
inline double dotp(const VECTOR3& a, const VECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
/// Vector product.
inline VECTOR3 crossp(const VECTOR3& a, const VECTOR3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
/// Euclidean length.
inline double length(const VECTOR3& a) { return std::sqrt(dotp(a, a)); }
/// Distance between two points.
inline double dist(const VECTOR3& a, const VECTOR3& b) { return length(a - b); }
/// The vector scaled to length 1 (a zero vector stays zero).
inline VECTOR3 unit(const VECTOR3& a) {
    double l = length(a);
    return l > 0.0 ? a / l : a;
}
/// Matrix times vector.
inline VECTOR3 mul(const MATRIX3& m, const VECTOR3& v) {
    return {m.m11 * v.x + m.m12 * v.y + m.m13 * v.z, m.m21 * v.x + m.m22 * v.y + m.m23 * v.z,
            m.m31 * v.x + m.m32 * v.y + m.m33 * v.z};
}
/// Transposed matrix times vector (the inverse rotation for a rotation matrix).
inline VECTOR3 tmul(const MATRIX3& m, const VECTOR3& v) {
    return {m.m11 * v.x + m.m21 * v.y + m.m31 * v.z, m.m12 * v.x + m.m22 * v.y + m.m32 * v.z,
            m.m13 * v.x + m.m23 * v.y + m.m33 * v.z};
}
/// Matrix product a * b.
inline MATRIX3 mul(const MATRIX3& a, const MATRIX3& b) {
    return {a.m11 * b.m11 + a.m12 * b.m21 + a.m13 * b.m31, a.m11 * b.m12 + a.m12 * b.m22 + a.m13 * b.m32,
            a.m11 * b.m13 + a.m12 * b.m23 + a.m13 * b.m33, a.m21 * b.m11 + a.m22 * b.m21 + a.m23 * b.m31,
            a.m21 * b.m12 + a.m22 * b.m22 + a.m23 * b.m32, a.m21 * b.m13 + a.m22 * b.m23 + a.m23 * b.m33,
            a.m31 * b.m11 + a.m32 * b.m21 + a.m33 * b.m31, a.m31 * b.m12 + a.m32 * b.m22 + a.m33 * b.m32,
            a.m31 * b.m13 + a.m32 * b.m23 + a.m33 * b.m33};
}

#ifndef PI
#define PI 3.14159265358979323846
#endif
#define RAD (PI / 180.0)  ///< degrees to radians
#define DEG (180.0 / PI)  ///< radians to degrees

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
#define OAPI_KEY_G 0x22
#define OAPI_KEY_K 0x25
#define OAPI_KEY_LSHIFT 0x2A
#define OAPI_KEY_V 0x2F
#define OAPI_KEY_B 0x30
#define OAPI_KEY_N 0x31
#define OAPI_KEY_M 0x32
#define OAPI_KEY_RSHIFT 0x36
#define OAPI_KEY_NUMPAD7 0x47
#define OAPI_KEY_NUMPAD8 0x48
#define OAPI_KEY_NUMPAD9 0x49
#define OAPI_KEY_NUMPAD4 0x4B
#define OAPI_KEY_NUMPAD5 0x4C
#define OAPI_KEY_NUMPAD6 0x4D
#define OAPI_KEY_NUMPAD1 0x4F
#define OAPI_KEY_NUMPAD2 0x50
#define OAPI_KEY_NUMPAD3 0x51

/// True while the key's byte in a key-state buffer has bit 7 set.
#define KEYDOWN(buf, key) (((buf)[(key)] & 0x80) != 0)
/// True while either shift key is held.
#define KEYMOD_SHIFT(buf) (KEYDOWN(buf, OAPI_KEY_LSHIFT) || KEYDOWN(buf, OAPI_KEY_RSHIFT))

// ---------------------------------------------------------------------------
// Navigation modes, display messages and mouse events
// ---------------------------------------------------------------------------
#define NAVMODE_KILLROT 1  ///< kill-rotation mode

#define OAPI_MSG_MFD_OPENED 1  ///< a display of the mode has been opened
#define OAPI_MSG_MFD_CLOSED 2  ///< a display of the mode has been closed

#define PANEL_MOUSE_LBDOWN 0x01     ///< left button pressed
#define PANEL_MOUSE_RBDOWN 0x02     ///< right button pressed
#define PANEL_MOUSE_LBUP 0x04       ///< left button released
#define PANEL_MOUSE_LBPRESSED 0x10  ///< left button held

// ---------------------------------------------------------------------------
// Records that modules fill or read
// ---------------------------------------------------------------------------
/// What the host tells a HUD drawing: size in pixels, centre, scale.
struct HUDPAINTSPEC {
    int W, H;        ///< HUD width and height, pixels
    int CX, CY;      ///< HUD centre, pixels
    double Scale;    ///< pixels per degree
    int Markersize;  ///< size of markers, pixels
};

/// Description of a particle stream (exhaust, reentry).
struct PARTICLESTREAMSPEC {
    DWORD flags;         ///< stream flags
    double srcsize;      ///< particle size at creation, m
    double srcrate;      ///< particle generation rate, per second
    double v0;           ///< emission velocity, m/s
    double srcspread;    ///< emission velocity spread
    double lifetime;     ///< particle lifetime, s
    double growthrate;   ///< particle growth rate, m/s
    double atmslowdown;  ///< slow-down in atmosphere
    enum LTYPE { EMISSIVE, DIFFUSE } ltype;  ///< lighting type
    enum LEVELMAP { LVL_FLAT, LVL_LIN, LVL_SQRT, LVL_PLIN, LVL_PSQRT } levelmap;
    double lmin, lmax;  ///< level sub-range
    enum ATMSMAP { ATM_FLAT, ATM_PLIN, ATM_PLOG } atmsmap;
    double amin, amax;  ///< atmosphere sub-range
    SURFHANDLE tex;     ///< particle texture; null: the host's default
};

/// Kind of a mesh-group transform.
enum TRANSFORMTYPE { TRANSFORM_NONE, TRANSFORM_ROTATE, TRANSFORM_TRANSLATE, TRANSFORM_SCALE };

/// A transform of mesh groups that an animation component applies; the host keeps
/// the pointer, so the object and its group list must outlive the animation.
struct MGROUP_TRANSFORM {
    MGROUP_TRANSFORM() : mesh(0), grp(nullptr), ngrp(0) {}
    MGROUP_TRANSFORM(UINT _mesh, UINT* _grp, UINT _ngrp) : mesh(_mesh), grp(_grp), ngrp(_ngrp) {}
    virtual ~MGROUP_TRANSFORM() {}
    /// The kind of this transform.
    virtual TRANSFORMTYPE Type() const { return TRANSFORM_NONE; }
    UINT mesh;  ///< mesh index
    UINT* grp;  ///< group indices (may be null when ngrp is 0)
    UINT ngrp;  ///< number of groups
};

/// Rotation of mesh groups about an axis through a reference point.
struct MGROUP_ROTATE : public MGROUP_TRANSFORM {
    MGROUP_ROTATE(UINT _mesh, UINT* _grp, UINT _ngrp, const VECTOR3& _ref, const VECTOR3& _axis,
                  float _angle)
        : MGROUP_TRANSFORM(_mesh, _grp, _ngrp), ref(_ref), axis(_axis), angle(_angle) {}
    TRANSFORMTYPE Type() const override { return TRANSFORM_ROTATE; }
    VECTOR3 ref;   ///< reference point, m
    VECTOR3 axis;  ///< axis, unit vector
    float angle;   ///< full angle, radians
};

/// Translation of mesh groups by a shift vector.
struct MGROUP_TRANSLATE : public MGROUP_TRANSFORM {
    MGROUP_TRANSLATE(UINT _mesh, UINT* _grp, UINT _ngrp, const VECTOR3& _shift)
        : MGROUP_TRANSFORM(_mesh, _grp, _ngrp), shift(_shift) {}
    TRANSFORMTYPE Type() const override { return TRANSFORM_TRANSLATE; }
    VECTOR3 shift;  ///< full shift, m
};

/// Registration record of a display mode.
struct MFDMODESPEC {
    const char* name;  ///< mode name
    DWORD key;         ///< selection key code
    /// Message callback: message, display index, word and long parameter; for
    /// OAPI_MSG_MFD_OPENED it returns the new display object.
    OAPI_MSGTYPE (*msgproc)(UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam);
};

/// One entry of a display's button menu.
struct MFDBUTTONMENU {
    const char* line1;  ///< first line, or null
    const char* line2;  ///< second line, or null
    char selchar;       ///< selection character, or 0
};

// ---------------------------------------------------------------------------
// Global host functions
// ---------------------------------------------------------------------------
class VESSEL;

/// Number of vessels in the simulation.
OAPIFUNC DWORD oapiGetVesselCount();
/// The vessel at an index (creation order), or null.
OAPIFUNC OBJHANDLE oapiGetVesselByIndex(int index);
/// The vessel with a name, or null.
OAPIFUNC OBJHANDLE oapiGetVesselByName(const char* name);
/// The interface of a vessel, or null.
OAPIFUNC VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel);
/// Copies an object's name into name, at most n - 1 characters and a terminator.
OAPIFUNC void oapiGetObjectName(OBJHANDLE hObj, char* name, int n);
/// A vessel or body by name, or null.
OAPIFUNC OBJHANDLE oapiGetObjectByName(const char* name);
/// Global position of an object, m.
OAPIFUNC void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos);
/// Mean radius of an object, m.
OAPIFUNC double oapiGetSize(OBJHANDLE hObj);
/// Time acceleration factor.
OAPIFUNC double oapiGetTimeAcceleration();
/// Uniform random number from 0 to 1.
OAPIFUNC double oapiRand();

/// Hands out the next line of a scenario block (trimmed); false at the block's end.
OAPIFUNC bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line);
/// Writes "  item value" with an integer value.
OAPIFUNC void oapiWriteScenario_int(FILEHANDLE scn, const char* item, int i);
/// Writes "  item value" with a text value.
OAPIFUNC void oapiWriteScenario_string(FILEHANDLE scn, const char* item, const char* string);

/// Registers a display mode; returns its id.
OAPIFUNC int oapiRegisterMFDMode(MFDMODESPEC& spec);
/// Unregisters a display mode by id.
OAPIFUNC bool oapiUnregisterMFDMode(int mode);
/// Opens the host's text input box; the host later calls Clbk(id, text, usrdata).
OAPIFUNC void oapiOpenInputBox(const char* title, bool (*Clbk)(void* id, char* str, void* usrdata),
                               const char* buf = nullptr, int vislen = 20, void* usrdata = nullptr);
