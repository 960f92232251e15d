// draw.h - drawing surfaces: every GDI call made on a HUD or display surface, and every
// Sketchpad call on a HUD, is recorded; a recording can be written as an SVG picture or
// a machine-readable list.
#pragma once

#include <string>
#include <vector>

#include "hostsim/host/world.h"

namespace hostsim {

/// One recorded drawing call.
struct DrawItem {
    enum class Kind {
        HostHud,      ///< the host's standard HUD (base clbkDrawHUD): text vessel name, x y centre, width marker size
        TextColor,    ///< SetTextColor(color) (GDI or Sketchpad)
        Text,         ///< TextOutA or Sketchpad::Text(x, y, text) in the current text colour
        PenCreate,    ///< CreatePen(style, width, color) -> pen
        PenSelect,    ///< SelectObject(pen)
        PenDelete,    ///< DeleteObject(pen)
        MoveTo,       ///< MoveToEx(x, y)
        Line,         ///< LineTo: from (x0, y0) to (x, y) in the selected pen's colour
        DefaultFont,  ///< SelectDefaultFont(font), or SelectObject of a font the host handed out
        Title,        ///< Title(text)
    } kind;
    int x = 0, y = 0, x0 = 0, y0 = 0;
    COLORREF color = 0;
    int width = 0, style = 0;
    int pen = 0;  ///< pen number (1, 2, ... in creation order); 0: the surface's own pen;
                  ///< -1, -2, ...: pens made while no drawing was being recorded
    int font = 0;  ///< default font index (DefaultFont); -1: the surface's own font
    std::string text;
};

/// The record of one drawing (one clbkDrawHUD or one display Update).
struct Drawing {
    enum class Surface { Hud, Display } surface = Surface::Hud;
    int width = 0, height = 0;  ///< pixels
    int cw = 0, ch = 0;         ///< character cell (displays)
    std::vector<DrawItem> items;
    int pensMade = 0, pensDeleted = 0;
    /// Pens made during the drawing and not deleted by its end (their numbers).
    std::vector<int> leakedPens;
    /// Problems seen while drawing (a pen selected after deletion, a foreign handle ...).
    std::vector<std::string> faults;

    /// The drawing as an SVG picture, the caption in a strip below it. A HUD's picture
    /// shows the part of the surface its items cover (with a text line's margin), so
    /// that a few lines of text fill it. A display's picture with its twelve button
    /// labels (empty: a button without one) stands in a frame that holds the buttons
    /// beside the display's edges, each with its number and label: 0 to 5 down the left,
    /// 6 to 11 down the right, each at the character row DisplayButtonRow gives.
    std::string ToSvg(const std::string& caption = "", const std::vector<std::string>& buttons = {}) const;
    /// Text items only, each as "x y #rrggbb text".
    std::vector<std::string> TextLines() const;
    /// Line items only, each as "x0 y0 x y #rrggbb".
    std::vector<std::string> LineLines() const;
};

/// Buttons down each side of a display, and the character rows beside which a cockpit's
/// display frame places them: the first button of a column beside row 3, the sixth
/// beside row 20, the others evenly between.
constexpr int kButtonsPerSide = 6;
constexpr int kDisplayButtons = 2 * kButtonsPerSide;
constexpr double kFirstButtonRow = 3.0, kButtonRowStep = 3.4;
/// The character row (from the top, in cells) beside which button bt stands.
double DisplayButtonRow(int bt);

/// Starts recording on a new surface; returns the HDC to hand to the module. The
/// drawing must stay where it is until EndDrawing. What it recorded before is replaced,
/// its storage used again.
HDC BeginDrawing(Drawing& d);
/// Stops recording and works out the leaked pens.
void EndDrawing(Drawing& d);

/// A Sketchpad on a recording surface, as the host hands one to a HUD callback: its
/// text colour and text calls are recorded as the surface's GDI calls are.
class RecordingSketchpad final : public oapi::Sketchpad {
public:
    /// A Sketchpad on the surface hDC (from BeginDrawing).
    explicit RecordingSketchpad(HDC hDC);
    /// Recorded as SetTextColor; returns the previous colour.
    DWORD SetTextColor(DWORD col) override;
    /// Recorded as TextOutA of the first len characters; false for no text or a negative len.
    bool Text(int x, int y, const char* str, int len) override;
};

/// The HUD paint description the host hands a HUD of the given size: the centre, a
/// scale of a 40 degree field of view, a marker size of H / 48.
HUDPAINTSPEC HudPaintSpec(int width, int height);

/// Draws a vessel's HUD on a fresh HUD surface of the given size, as the current host
/// does: a VESSEL3 (interface version 2 or more) through clbkDrawHUD with a
/// RecordingSketchpad; any other vessel gets the host's standard items only (the
/// device-context clbkDrawHUD is never called).
Drawing DrawHud(const Vessel& v, int width, int height, int mode = 1);
/// The same, recorded into a drawing whose storage is used again.
void DrawHud(const Vessel& v, int width, int height, int mode, Drawing& into);

/// True when a vessel's class overrides the device-context clbkDrawHUD but, as a
/// VESSEL3, not the Sketchpad one (or is no VESSEL3): its own HUD lines never appear.
bool DrawsHudOnlyThroughDeviceContext(const VESSEL2& callbacks);

/// The host's standard HUD items (what the base clbkDrawHUD draws): recorded as one
/// HostHud item, drawn in pictures as the vessel's name and a centre mark.
void DrawStandardHud(HDC hDC, const HUDPAINTSPEC* hps, const Vessel& v);

/// MFD::SelectDefaultFont: selects the host's display font i (0 to 2) on a surface and
/// returns the font it replaces; null for a bad surface or font.
HFONT SelectHostFont(HDC hDC, DWORD i);
/// MFD::Title: records the display's title on a surface.
void DrawTitle(HDC hDC, const char* title);

/// "#rrggbb" of a COLORREF.
std::string ColorHex(COLORREF c);

/// Text as XML character data: markup characters escaped, bytes above 127 taken as
/// Latin-1 characters, control characters shown as '?'.
std::string XmlText(const std::string& s);
/// An SVG text element with its top left corner at (x, y) (pixels), size in pixels;
/// with cell > 0 every character takes exactly cell pixels, as on the host's
/// fixed-pitch display font.
std::string SvgText(long x, long y, int size, const std::string& color, const std::string& text,
                    const char* anchor = "start", int cell = 0);
/// An SVG line from (x0, y0) to (x1, y1), width in pixels (at least 1).
std::string SvgLine(long x0, long y0, long x1, long y1, const std::string& color, int width);

}  // namespace hostsim
