// HostWindows.h - what the host's SDK takes from the Windows headers: the base types
// (with their Windows x64 widths), the handle types, and the drawing calls that the
// host's device contexts accept (text colour, text output, solid pens, lines), with the
// Windows names, types and argument orders.
#pragma once

#include <cstdint>

// Host functions keep default visibility in every module, so that a module built with
// hidden visibility still links them from the host.
#define HOSTGDI_API __attribute__((visibility("default")))

// ---------------------------------------------------------------------------
// Base types: fixed widths, as on Windows x64 (LONG and DWORD stay 32 bits there)
// ---------------------------------------------------------------------------
typedef int BOOL;
typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef unsigned int UINT;
typedef std::uintptr_t UINT_PTR;  ///< pointer-sized unsigned
typedef std::intptr_t LONG_PTR;   ///< pointer-sized signed
typedef UINT_PTR WPARAM;          ///< message parameter
typedef LONG_PTR LPARAM;          ///< message parameter
typedef LONG_PTR LRESULT;         ///< message result
typedef const char* LPCSTR;

// ---------------------------------------------------------------------------
// Handles: one distinct pointer type per kind (HGDIOBJ takes any drawing object)
// ---------------------------------------------------------------------------
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;  ///< a loaded module
struct HDC__;
typedef HDC__* HDC;  ///< a drawing surface handed out by the host
struct HPEN__;
typedef HPEN__* HPEN;
struct HFONT__;
typedef HFONT__* HFONT;
typedef void* HGDIOBJ;  ///< any drawing object (pen, font)

typedef DWORD COLORREF;  ///< 0x00bbggrr, as built by RGB()

/// A point in device pixels (x right, y down).
typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;

/// Packs red, green and blue (0..255 each) into a COLORREF.
#define RGB(r, g, b) \
    ((COLORREF)(((DWORD)(BYTE)(r)) | (((DWORD)(BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c)&0xff))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xff))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xff))

#define PS_SOLID 0  ///< pen style: solid line

/// Sets the colour of text drawn from now on; returns the previous colour.
HOSTGDI_API COLORREF SetTextColor(HDC hdc, COLORREF color);
/// Draws the first c characters of text with its top left corner at (x, y).
HOSTGDI_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
/// Makes a pen of the given style, width (pixels) and colour; the caller deletes it.
HOSTGDI_API HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
/// Selects a drawing object into the surface; returns the object it replaces.
HOSTGDI_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
/// Releases a drawing object made by CreatePen.
HOSTGDI_API BOOL DeleteObject(HGDIOBJ ho);
/// Moves the current position to (x, y); the previous one goes to *lppt when given.
HOSTGDI_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);
/// Draws a line from the current position to (x, y) with the selected pen.
HOSTGDI_API BOOL LineTo(HDC hdc, int x, int y);

/// The text output call of narrow-character builds.
#define TextOut TextOutA
