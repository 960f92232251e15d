// HostGDI.h - the drawing calls that the host's device contexts accept (text colour,
// text output, solid pens, lines), with the Windows GDI names and argument orders.
#pragma once

#include <cstdint>

// Host functions and classes keep default visibility in every module, so that a
// module built with hidden visibility still links them from the host.
#define HOSTGDI_API __attribute__((visibility("default")))

typedef int BOOL;
typedef std::uint32_t COLORREF;  ///< 0x00bbggrr, as built by RGB()
typedef void* HDC;               ///< a drawing surface handed out by the host
typedef void* HGDIOBJ;           ///< any drawing object (pen, font)
typedef void* HPEN;
typedef void* HFONT;
typedef const char* LPCSTR;

/// A point in device pixels (x right, y down).
struct POINT {
    long x;
    long y;
};
typedef POINT* LPPOINT;

/// Packs red, green and blue (0..255 each) into a COLORREF.
#define RGB(r, g, b) \
    ((COLORREF)(((std::uint32_t)(std::uint8_t)(r)) | (((std::uint32_t)(std::uint8_t)(g)) << 8) | \
                (((std::uint32_t)(std::uint8_t)(b)) << 16)))
#define GetRValue(c) ((std::uint8_t)((c)&0xff))
#define GetGValue(c) ((std::uint8_t)(((c) >> 8) & 0xff))
#define GetBValue(c) ((std::uint8_t)(((c) >> 16) & 0xff))

#define PS_SOLID 0  ///< pen style: solid line

/// Sets the colour of text drawn from now on; returns the previous colour.
HOSTGDI_API COLORREF SetTextColor(HDC hdc, COLORREF color);
/// Draws the first n characters of text with its top left corner at (x, y).
HOSTGDI_API BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int n);
/// Makes a pen of the given style, width (pixels) and colour; the caller deletes it.
HOSTGDI_API HPEN CreatePen(int style, int width, COLORREF color);
/// Selects a drawing object into the surface; returns the object it replaces.
HOSTGDI_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
/// Releases a drawing object made by CreatePen.
HOSTGDI_API BOOL DeleteObject(HGDIOBJ obj);
/// Moves the current position to (x, y); the previous one goes to *old when given.
HOSTGDI_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
/// Draws a line from the current position to (x, y) with the selected pen.
HOSTGDI_API BOOL LineTo(HDC hdc, int x, int y);

#ifndef TextOut
#define TextOut TextOutA
#endif
