// draw.cpp - drawing surfaces: the GDI calls on HUD and display surfaces and the
// Sketchpad calls on a HUD, recorded into Drawings; how the host draws a vessel's HUD;
// the pictures (SVG) and lists made from them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "hostsim/host/draw.h"
#include "hostsim/host/internal.h"

namespace hostsim {
namespace {

// Text and pen colour a surface starts with: the host's display green.
constexpr COLORREF kDefaultInk = RGB(0, 255, 0);
// The host's display fonts: 0 standard, 1 small, 2 fixed pitch.
constexpr DWORD kHostFonts = 3;
// Vertical field of view of the HUD, degrees; gives HUDPAINTSPEC::Scale.
constexpr double kHudAperture = 40.0;
// HUD marker size as a fraction of the HUD height.
constexpr int kHudMarkerDivisor = 48;

// Drawing objects are known to modules by tokens: the kind in the top four bits, then
// what finds the object. A surface's token holds its serial (surfaces are made in
// order, so a serial below the next one is a surface whose drawing has ended); a pen's
// its slot, the slot's generation (moved on each time the slot is used again) and its
// number (so that a pen freed since is still named in a fault). No token is made twice,
// none is an address, and any value a module hands back is looked up safely.
static_assert(sizeof(std::uintptr_t) == 8, "drawing tokens are 64 bits");
enum class TokenKind : std::uintptr_t { None = 0, Surface = 1, Font = 2, Pen = 3 };
constexpr unsigned kKindShift = 60;
constexpr unsigned kPenFieldBits = 20;  // a pen token: number, generation, slot (20 bits each)
constexpr std::uintptr_t kPenFieldMask = (std::uintptr_t{1} << kPenFieldBits) - 1;
constexpr std::uint32_t kMaxPenSlots = 1u << kPenFieldBits;
constexpr std::uint32_t kLastPenGeneration = kPenFieldMask;
constexpr std::uintptr_t kPayloadMask = (std::uintptr_t{1} << kKindShift) - 1;

TokenKind KindOf(std::uintptr_t token) { return static_cast<TokenKind>(token >> kKindShift); }
std::uintptr_t Payload(std::uintptr_t token) { return token & kPayloadMask; }
std::uintptr_t MakeToken(TokenKind kind, std::uintptr_t payload) {
    return (static_cast<std::uintptr_t>(kind) << kKindShift) | (payload & kPayloadMask);
}

/// A pen: made by CreatePen, or a surface's own pen (stock, number 0).
struct PenRec {
    int number = 0;
    int style = PS_SOLID, width = 1;
    COLORREF color = kDefaultInk;
    std::uint64_t surface = 0;  ///< serial + 1 of the surface it was made on (0: none)
    bool stock = false;
    bool used = false;           ///< the slot holds a live pen
    std::uint32_t generation = 0;  ///< how many pens the slot has held
};

/// What a pen token says.
struct PenToken {
    std::uint32_t slot, generation;
    int number;
};
std::uintptr_t TokenOf(const PenToken& t) {
    const std::uintptr_t number = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(t.number)) & kPenFieldMask;
    return MakeToken(TokenKind::Pen, (number << (2 * kPenFieldBits)) |
                                         (std::uintptr_t{t.generation} << kPenFieldBits) | t.slot);
}
PenToken PenTokenOf(std::uintptr_t token) {
    const std::uintptr_t p = Payload(token);
    std::uint32_t number = static_cast<std::uint32_t>((p >> (2 * kPenFieldBits)) & kPenFieldMask);
    if (number & (1u << (kPenFieldBits - 1))) number |= ~static_cast<std::uint32_t>(kPenFieldMask);  // negative
    return {static_cast<std::uint32_t>(p & kPenFieldMask), static_cast<std::uint32_t>((p >> kPenFieldBits) & kPenFieldMask),
            static_cast<int>(number)};
}

/// A surface being recorded.
struct SurfaceRec {
    std::uint64_t serial = 0;
    Drawing* d = nullptr;
    std::uintptr_t ownPen = 0;  ///< the surface's own pen
    std::uintptr_t pen = 0;     ///< selected pen
    std::uintptr_t font = 0;    ///< selected font
    COLORREF text = kDefaultInk;
    long cx = 0, cy = 0;  ///< current position, pixels
    int nextPen = 1;
    std::size_t items = 0;  ///< items recorded so far: the drawing's items are reused up to here
};

/// What a module's pen handle names: a live pen, a pen that is gone (deleted, or a
/// surface's own pen after its drawing), or nothing the host made.
struct PenLookup {
    PenRec* live = nullptr;
    bool gone = false;
    int number = 0;  ///< of a pen that is gone (0: a surface's own pen)
};

/// Every drawing object of the process: the live surfaces, the pens in a table of slots
/// (a deleted pen's slot is used again) and the host's fonts. Nothing here grows with
/// the number of drawings made.
struct Gdi {
    std::vector<SurfaceRec> surfaces;  ///< live surfaces, oldest first
    std::uint64_t nextSurface = 0;     ///< serial of the next surface
    std::vector<PenRec> pens;
    std::vector<std::uint32_t> freePens;  ///< empty slots that may be used again
    int loosePens = 0;  ///< pens made while no drawing was recorded

    /// The token of the host's display font i (0: a surface's own font, 1 + i: font i).
    static std::uintptr_t Font(DWORD i) { return MakeToken(TokenKind::Font, i); }
    /// The drawing being recorded now (the newest live surface), or null.
    Drawing* Current() { return surfaces.empty() ? nullptr : surfaces.back().d; }
    /// Notes a fault in the drawing being recorded, if any.
    void Fault(Drawing* d, const std::string& what) {
        if (!d) d = Current();
        if (d) d->faults.push_back(what);
    }
    /// The live surface of an HDC; otherwise records why not and returns null.
    SurfaceRec* Surface(HDC hdc, const char* call) {
        const auto key = reinterpret_cast<std::uintptr_t>(hdc);
        const bool surface = KindOf(key) == TokenKind::Surface;
        if (surface)
            for (SurfaceRec& s : surfaces)
                if (s.serial == Payload(key)) return &s;
        Fault(nullptr, std::string(call) + (surface && Payload(key) < nextSurface
                                                ? ": the drawing of this surface has ended"
                                                : ": not a drawing surface"));
        return nullptr;
    }
    /// Whether a pen is selected on any live surface.
    bool Selected(std::uintptr_t pen) const {
        for (const SurfaceRec& s : surfaces)
            if (s.pen == pen) return true;
        return false;
    }
    /// A new pen in a free slot; its token, or 0 when every slot is taken.
    std::uintptr_t AddPen(const PenRec& pen) {
        std::uint32_t slot = 0;
        if (!freePens.empty()) {
            slot = freePens.back();
            freePens.pop_back();
        } else if (pens.size() < kMaxPenSlots) {
            slot = static_cast<std::uint32_t>(pens.size());
            pens.emplace_back();
        } else {
            return 0;
        }
        const std::uint32_t generation = pens[slot].generation + 1;
        pens[slot] = pen;
        pens[slot].used = true;
        pens[slot].generation = generation;
        return TokenOf({slot, generation, pen.number});
    }
    /// Frees a pen's slot; a slot that has had its last generation is never used again.
    void FreePen(std::uintptr_t token) {
        const std::uint32_t slot = PenTokenOf(token).slot;
        pens[slot].used = false;
        if (pens[slot].generation < kLastPenGeneration) freePens.push_back(slot);
    }
    /// The pen a handle names.
    PenLookup Pen(std::uintptr_t token) {
        if (KindOf(token) != TokenKind::Pen) return {};
        const PenToken t = PenTokenOf(token);
        if (t.slot >= pens.size() || t.generation == 0 || t.generation > pens[t.slot].generation) return {};
        PenRec& p = pens[t.slot];
        if (p.used && t.generation == p.generation) return {&p, false, p.number};
        return {nullptr, true, t.number};
    }
    /// The live pen of a token that is known to name one.
    PenRec& LivePen(std::uintptr_t token) { return pens[PenTokenOf(token).slot]; }
};

// Made when the library is loaded and never destroyed: modules may release drawing
// objects while the process shuts down.
alignas(Gdi) unsigned char g_gdiStorage[sizeof(Gdi)];
Gdi* const g_gdi = new (g_gdiStorage) Gdi;
Gdi& TheGdi() { return *g_gdi; }

/// The handle of a drawing object's token, as the handle type of its kind.
template <class Handle = HGDIOBJ>
Handle AsHandle(std::uintptr_t token) {
    return reinterpret_cast<Handle>(token);
}

/// The next item of a surface's drawing, reset to a kind: an item of the drawing's
/// earlier recording is used again, its text keeping its storage.
DrawItem& Push(SurfaceRec& s, DrawItem::Kind kind) {
    std::vector<DrawItem>& items = s.d->items;
    if (s.items == items.size()) items.emplace_back();
    DrawItem& it = items[s.items++];
    std::string text = std::move(it.text);
    it = DrawItem{};
    it.kind = kind;
    text.clear();
    it.text = std::move(text);
    return it;
}

std::string PenName(int number) { return "pen " + std::to_string(number); }

// --- pictures ---------------------------------------------------------------

}  // namespace

std::string XmlText(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out += '?';
            } else if (c >= 0x80) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "&#x%02X;", unsigned(c));
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out;
}

namespace {

/// Text for a one-line list entry: control characters shown as '?'.
std::string ListText(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if ((unsigned char)c < 0x20 || c == 0x7f) c = '?';
    return out;
}

}  // namespace

std::string SvgText(long x, long y, int size, const std::string& color, const std::string& text,
                    const char* anchor, int cell) {
    char head[224];
    int n = std::snprintf(head, sizeof head,
                          "<text x=\"%ld\" y=\"%ld\" font-size=\"%d\" fill=\"%s\" text-anchor=\"%s\" xml:space=\"preserve\"",
                          x, y + long(std::lround(size * 0.8)), size, color.c_str(), anchor);
    if (cell > 0 && !text.empty() && n > 0 && static_cast<std::size_t>(n) < sizeof head)
        std::snprintf(head + n, sizeof head - n, " textLength=\"%lld\" lengthAdjust=\"spacingAndGlyphs\"",
                      static_cast<long long>(cell) * static_cast<long long>(text.size()));
    return std::string(head) + ">" + XmlText(text) + "</text>\n";
}

std::string SvgLine(long x0, long y0, long x1, long y1, const std::string& color, int width) {
    char buf[192];
    std::snprintf(buf, sizeof buf,
                  "<line x1=\"%ld\" y1=\"%ld\" x2=\"%ld\" y2=\"%ld\" stroke=\"%s\" stroke-width=\"%d\"/>\n", x0,
                  y0, x1, y1, color.c_str(), std::max(1, width));
    return buf;
}

std::string ColorHex(COLORREF c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", unsigned(GetRValue(c)), unsigned(GetGValue(c)),
                  unsigned(GetBValue(c)));
    return buf;
}

HDC BeginDrawing(Drawing& d) {
    Gdi& g = TheGdi();
    d.pensMade = d.pensDeleted = 0;
    d.leakedPens.clear();
    d.faults.clear();
    SurfaceRec s;
    s.serial = g.nextSurface++;
    s.d = &d;
    PenRec own;
    own.stock = true;
    own.surface = s.serial + 1;
    s.ownPen = g.AddPen(own);
    s.pen = s.ownPen;
    s.font = Gdi::Font(0);
    g.surfaces.push_back(s);
    return AsHandle<HDC>(MakeToken(TokenKind::Surface, s.serial));
}

// The items recorded since BeginDrawing are the drawing's; its own pen is freed, and the
// pens made on it that are not deleted are its leaks (they stay live objects).
void EndDrawing(Drawing& d) {
    Gdi& g = TheGdi();
    auto it = std::find_if(g.surfaces.begin(), g.surfaces.end(), [&](const SurfaceRec& s) { return s.d == &d; });
    if (it == g.surfaces.end()) return;
    const SurfaceRec s = *it;
    g.surfaces.erase(it);
    d.items.resize(s.items);
    if (s.pen != s.ownPen) {
        const PenLookup selected = g.Pen(s.pen);
        d.faults.push_back(PenName(selected.number) + " is still selected at the end of the drawing");
    }
    g.FreePen(s.ownPen);
    for (const PenRec& p : g.pens)
        if (p.used && !p.stock && p.surface == s.serial + 1) d.leakedPens.push_back(p.number);
    std::sort(d.leakedPens.begin(), d.leakedPens.end());
}

HFONT SelectHostFont(HDC hDC, DWORD i) {
    Gdi& g = TheGdi();
    SurfaceRec* s = g.Surface(hDC, "SelectDefaultFont");
    if (!s) return nullptr;
    if (i >= kHostFonts) {
        g.Fault(s->d, "SelectDefaultFont: the host has no display font " + std::to_string(i));
        return nullptr;
    }
    HFONT prev = AsHandle<HFONT>(s->font);
    s->font = Gdi::Font(1 + i);
    Push(*s, DrawItem::Kind::DefaultFont).font = int(i);
    return prev;
}

void DrawTitle(HDC hDC, const char* title) {
    SurfaceRec* s = TheGdi().Surface(hDC, "Title");
    if (!s) return;
    DrawItem& it = Push(*s, DrawItem::Kind::Title);
    // A title is one short line of the display: at most 255 characters are read.
    if (title) it.text.assign(title, strnlen(title, 255));
}

void DrawStandardHud(HDC hDC, const HUDPAINTSPEC* hps, const Vessel& v) {
    SurfaceRec* s = TheGdi().Surface(hDC, "clbkDrawHUD");
    if (!s) return;
    DrawItem& it = Push(*s, DrawItem::Kind::HostHud);
    it.text.assign(v.name);
    it.x = hps ? hps->CX : s->d->width / 2;
    it.y = hps ? hps->CY : s->d->height / 2;
    it.width = hps ? hps->Markersize : s->d->height / kHudMarkerDivisor;
}

RecordingSketchpad::RecordingSketchpad(HDC hDC) : oapi::Sketchpad(static_cast<SURFHANDLE>(hDC)) {}

DWORD RecordingSketchpad::SetTextColor(DWORD col) { return ::SetTextColor(static_cast<HDC>(GetSurface()), col); }

bool RecordingSketchpad::Text(int x, int y, const char* str, int len) {
    return ::TextOutA(static_cast<HDC>(GetSurface()), x, y, str, len) != 0;
}

HUDPAINTSPEC HudPaintSpec(int width, int height) {
    HUDPAINTSPEC hps;
    hps.W = width;
    hps.H = height;
    hps.CX = width / 2;
    hps.CY = height / 2;
    hps.Scale = (height / 2.0) / std::tan(kHudAperture / 2.0 * RAD) * RAD;
    hps.Markersize = height / kHudMarkerDivisor;
    return hps;
}

Drawing DrawHud(const Vessel& v, int width, int height, int mode) {
    Drawing d;
    DrawHud(v, width, height, mode, d);
    return d;
}

void DrawHud(const Vessel& v, int width, int height, int mode, Drawing& d) {
    d.surface = Drawing::Surface::Hud;
    d.width = width;
    d.height = height;
    HDC hdc = BeginDrawing(d);
    const HUDPAINTSPEC hps = HudPaintSpec(width, height);
    VESSEL2* cb = v.callbacks();
    if (cb && cb->Version() >= 2) {
        RecordingSketchpad skp(hdc);
        World::CallIn in(TheWorld(), v.name, "clbkDrawHUD", {static_cast<double>(mode), double(width), double(height)});
        static_cast<VESSEL3*>(cb)->clbkDrawHUD(mode, &hps, &skp);
    } else {
        DrawStandardHud(hdc, &hps, v);
    }
    EndDrawing(d);
}

namespace {

/// A VESSEL2 with its own device-context HUD.
struct DeviceContextHudProbe final : VESSEL2 {
    DeviceContextHudProbe() : VESSEL2(nullptr) {}
    void clbkDrawHUD(int, const HUDPAINTSPEC*, HDC) override {}
};

/// A VESSEL3 with its own Sketchpad HUD.
struct SketchpadHudProbe final : VESSEL3 {
    SketchpadHudProbe() : VESSEL3(nullptr) {}
    bool clbkDrawHUD(int, const HUDPAINTSPEC*, oapi::Sketchpad*) override { return true; }
};

}  // namespace

bool DrawsHudOnlyThroughDeviceContext(const VESSEL2& callbacks) {
    if (!internal::Overrides<VESSEL2, DeviceContextHudProbe>(callbacks)) return false;
    if (callbacks.Version() < 2) return true;
    return !internal::Overrides<VESSEL3, SketchpadHudProbe>(static_cast<const VESSEL3&>(callbacks));
}

std::vector<std::string> Drawing::TextLines() const {
    std::vector<std::string> out;
    for (const DrawItem& it : items)
        if (it.kind == DrawItem::Kind::Text)
            out.push_back(std::to_string(it.x) + " " + std::to_string(it.y) + " " + ColorHex(it.color) + " " +
                          ListText(it.text));
    return out;
}

std::vector<std::string> Drawing::LineLines() const {
    std::vector<std::string> out;
    for (const DrawItem& it : items)
        if (it.kind == DrawItem::Kind::Line)
            out.push_back(std::to_string(it.x0) + " " + std::to_string(it.y0) + " " + std::to_string(it.x) + " " +
                          std::to_string(it.y) + " " + ColorHex(it.color));
    return out;
}

namespace {

/// A rectangle of a picture, pixels.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
    void Add(double ax0, double ay0, double ax1, double ay1) {
        if (empty) {
            *this = {ax0, ay0, ax1, ay1, false};
            return;
        }
        x0 = std::min(x0, ax0);
        y0 = std::min(y0, ay0);
        x1 = std::max(x1, ax1);
        y1 = std::max(y1, ay1);
    }
};

/// The part of a HUD that its items cover, a text line's height around them, within the
/// surface; the whole surface when nothing is drawn. Text is taken as 0.6 of its size wide
/// a character (the pictures' monospace font).
Box HudCover(const Drawing& d, int w, int h, int size) {
    Box b;
    const double cell = 0.6 * size;
    for (const DrawItem& it : d.items) {
        switch (it.kind) {
        case DrawItem::Kind::HostHud: {
            const double half = it.text.size() * cell / 2, m = std::max(2, it.width);
            b.Add(w / 2.0 - half, 0, w / 2.0 + half, size);
            b.Add(it.x - m, it.y - m, it.x + m, it.y + m);
            break;
        }
        case DrawItem::Kind::Text:
        case DrawItem::Kind::Title:
            b.Add(it.x, it.y, it.x + it.text.size() * cell, it.y + size);
            break;
        case DrawItem::Kind::Line:
            b.Add(std::min(it.x0, it.x), std::min(it.y0, it.y), std::max(it.x0, it.x), std::max(it.y0, it.y));
            break;
        default:
            break;
        }
    }
    if (b.empty) return {0, 0, double(w), double(h), false};
    return {std::max(0.0, std::floor(b.x0 - size)), std::max(0.0, std::floor(b.y0 - size)),
            std::min(double(w), std::ceil(b.x1 + size)), std::min(double(h), std::ceil(b.y1 + size)), false};
}

}  // namespace

double DisplayButtonRow(int bt) { return kFirstButtonRow + kButtonRowStep * (bt % kButtonsPerSide); }

std::string Drawing::ToSvg(const std::string& caption, const std::vector<std::string>& buttons) const {
    const bool hud = surface == Surface::Hud;
    const int w = std::max(1, width), h = std::max(1, height);
    // Text size: the HUD's font is 14 pixels on the 768-pixel reference height; a
    // display's is its character cell height.
    const int size = hud ? int(std::max(8LL, h * 14LL / 768)) : std::max(6, ch);
    const int band = caption.empty() ? 0 : (hud ? 24 : 14);  // caption strip under the picture, pixels
    // A HUD picture shows the part its items cover; a display with its buttons stands in
    // a frame seven cells wide each side: a cell's gap, the button (four cells, its label
    // in it), its number (two cells) at the outer edge.
    const Box shown = hud ? HudCover(*this, w, h, size) : Box{0, 0, double(w), double(h), false};
    const long sx = long(shown.x0), sy = long(shown.y0);
    const long sw = std::max(1L, long(shown.x1) - sx), sh = std::max(1L, long(shown.y1) - sy);
    const bool framed = !hud && !buttons.empty();
    const long cell = std::max(4, cw), frame = framed ? 7 * cell : 0;
    const long long pw = sw + 2LL * frame, ph = sh + 1LL * band;
    std::string svg;
    char buf[320];
    // A small display is shown at twice its size, so that its text can be read.
    const long long zoom = !hud && w <= 512 ? 2 : 1;
    std::snprintf(buf, sizeof buf,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%lld\" height=\"%lld\" viewBox=\"%ld %ld %lld %lld\" "
                  "font-family=\"monospace\">\n",
                  pw * zoom, ph * zoom, sx - frame, sy, pw, ph);
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += buf;
    if (framed) {
        std::snprintf(buf, sizeof buf, "<rect x=\"%ld\" y=\"0\" width=\"%lld\" height=\"%ld\" fill=\"#3b3f46\"/>\n",
                      -frame, pw, sh);
        svg += buf;
        const int bh = std::max(8, ch * 8 / 5), small = std::max(6, ch * 2 / 3);
        for (int bt = 0; bt < int(buttons.size()) && bt < kDisplayButtons; ++bt) {
            // Button bt beside the character row of its caption: 0 to 5 left, 6 to 11 right.
            const bool left = bt < kButtonsPerSide;
            const long cy = std::lround((DisplayButtonRow(bt) + 0.5) * ch);
            const long bx = left ? -frame + 2 * cell : w + cell, bwidth = cell * 4;
            std::snprintf(buf, sizeof buf,
                          "<rect x=\"%ld\" y=\"%ld\" width=\"%ld\" height=\"%d\" rx=\"3\" fill=\"#1c1f24\" "
                          "stroke=\"#8a9099\" stroke-width=\"1\"/>\n",
                          bx, cy - bh / 2, bwidth, bh);
            svg += buf;
            svg += SvgText(bx + bwidth / 2, cy - size / 2, size, "#f0f0f0", buttons[bt].substr(0, 4), "middle");
            const long nx = left ? -frame + cell : w + frame - cell;
            svg += SvgText(nx, cy - small / 2, small, "#b8bec8", std::to_string(bt), "middle");
        }
    }
    std::snprintf(buf, sizeof buf, "<rect x=\"%ld\" y=\"%ld\" width=\"%ld\" height=\"%ld\" fill=\"%s\"/>\n", sx, sy,
                  sw, sh, hud ? "#0b1a12" : "#000000");
    svg += buf;
    for (const DrawItem& it : items) {
        switch (it.kind) {
        case DrawItem::Kind::HostHud: {
            const std::string ink = ColorHex(kDefaultInk);
            const long m = std::max(2, it.width), x = it.x, y = it.y;
            svg += SvgText(w / 2, size / 2, size, ink, it.text, "middle");
            svg += SvgLine(x - m, y, x + m, y, ink, 1);
            svg += SvgLine(x, y - m, x, y + m, ink, 1);
            break;
        }
        case DrawItem::Kind::Title:
            svg += SvgText(std::max(1, cw / 2), 0, size, "#e0e0e0", it.text, "start", cw);
            break;
        case DrawItem::Kind::Text:
            svg += SvgText(it.x, it.y, size, ColorHex(it.color), it.text, "start", hud ? 0 : cw);
            break;
        case DrawItem::Kind::Line:
            svg += SvgLine(it.x0, it.y0, it.x, it.y, ColorHex(it.color), it.width);
            break;
        default:
            break;
        }
    }
    if (band) {
        std::snprintf(buf, sizeof buf, "<rect x=\"%ld\" y=\"%ld\" width=\"%lld\" height=\"%d\" fill=\"#ffffff\"/>\n",
                      sx - frame, sy + sh, pw, band);
        svg += buf;
        svg += SvgText(sx - frame + 4, sy + sh + 4, hud ? 14 : 10, "#606060", caption);
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace hostsim

// --- the GDI calls modules make ------------------------------------------------

using hostsim::DrawItem;
using hostsim::TheGdi;
using hostsim::internal::TraceCall;

namespace {
std::string Hex(COLORREF c) { return hostsim::text::Format("0x%06X", static_cast<unsigned>(c)); }
}  // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    TraceCall(nullptr, [&] { return "SetTextColor(" + Hex(color) + ")"; });
    hostsim::SurfaceRec* s = TheGdi().Surface(hdc, "SetTextColor");
    if (!s) return 0xFFFFFFFFu;  // the invalid colour
    COLORREF prev = s->text;
    s->text = color;
    hostsim::Push(*s, DrawItem::Kind::TextColor).color = color;
    return prev;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int n) {
    TraceCall(nullptr, [&] {
        const std::string shown = text && n > 0 ? std::string(text, std::size_t(n)) : std::string();
        return hostsim::text::Format("TextOutA(%d %d \"", x, y) + shown + "\" " + std::to_string(n) + ")";
    });
    hostsim::Gdi& g = TheGdi();
    hostsim::SurfaceRec* s = g.Surface(hdc, "TextOutA");
    if (!s) return 0;
    if (!text || n < 0) {
        g.Fault(s->d, text ? "TextOutA: negative length" : "TextOutA: no text");
        return 0;
    }
    if (n == 0) return 1;
    DrawItem& it = hostsim::Push(*s, DrawItem::Kind::Text);
    it.x = x;
    it.y = y;
    it.color = s->text;
    it.text.assign(text, std::size_t(n));
    return 1;
}

// A pen belongs to the newest surface (null when every pen slot is taken, as GDI
// refuses a pen when its handles run out).
HPEN CreatePen(int style, int width, COLORREF color) {
    TraceCall(nullptr, [&] { return hostsim::text::Format("CreatePen(%d %d ", style, width) + Hex(color) + ")"; });
    hostsim::Gdi& g = TheGdi();
    hostsim::PenRec p;
    p.style = style;
    p.width = width;
    p.color = color;
    hostsim::SurfaceRec* s = g.surfaces.empty() ? nullptr : &g.surfaces.back();
    if (s) {
        p.surface = s->serial + 1;
        p.number = s->nextPen;
    } else {
        p.number = -(g.loosePens + 1);
    }
    const std::uintptr_t token = g.AddPen(p);
    if (!token) {
        g.Fault(nullptr, "CreatePen: no pen slot is left");
        return nullptr;
    }
    if (!s) {
        ++g.loosePens;
        return hostsim::AsHandle<HPEN>(token);
    }
    ++s->nextPen;
    ++s->d->pensMade;
    DrawItem& it = hostsim::Push(*s, DrawItem::Kind::PenCreate);
    it.pen = p.number;
    it.style = style;
    it.width = width;
    it.color = color;
    return hostsim::AsHandle<HPEN>(token);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    TraceCall(nullptr, [] { return std::string("SelectObject()"); });
    hostsim::Gdi& g = TheGdi();
    hostsim::SurfaceRec* s = g.Surface(hdc, "SelectObject");
    if (!s) return nullptr;
    const auto key = reinterpret_cast<std::uintptr_t>(obj);
    if (hostsim::KindOf(key) == hostsim::TokenKind::Font && hostsim::Payload(key) <= hostsim::kHostFonts) {
        HGDIOBJ prev = hostsim::AsHandle(s->font);
        s->font = key;
        hostsim::Push(*s, DrawItem::Kind::DefaultFont).font = int(hostsim::Payload(key)) - 1;
        return prev;
    }
    const hostsim::PenLookup pen = g.Pen(key);
    if (pen.gone && pen.number != 0) {
        g.Fault(s->d, "SelectObject: " + hostsim::PenName(pen.number) + " was deleted");
        return nullptr;
    }
    if (!pen.live) {
        g.Fault(s->d, "SelectObject: not a drawing object");
        return nullptr;
    }
    if (pen.live->stock && key != s->ownPen) {
        g.Fault(s->d, "SelectObject: the own pen of another surface");
        return nullptr;
    }
    HGDIOBJ prev = hostsim::AsHandle(s->pen);
    s->pen = key;
    hostsim::Push(*s, DrawItem::Kind::PenSelect).pen = pen.number;
    return prev;
}

// A deleted pen's slot is free at once; its handle is still known as a deleted pen.
BOOL DeleteObject(HGDIOBJ obj) {
    TraceCall(nullptr, [] { return std::string("DeleteObject()"); });
    hostsim::Gdi& g = TheGdi();
    const auto key = reinterpret_cast<std::uintptr_t>(obj);
    const hostsim::PenLookup pen = g.Pen(key);
    if (pen.gone && pen.number != 0) {
        g.Fault(nullptr, "DeleteObject: " + hostsim::PenName(pen.number) + " was already deleted");
        return 0;
    }
    if (!pen.live) {
        const bool font = hostsim::KindOf(key) == hostsim::TokenKind::Font && hostsim::Payload(key) <= hostsim::kHostFonts;
        g.Fault(nullptr, font ? "DeleteObject: a font of the host" : "DeleteObject: not a pen");
        return 0;
    }
    if (pen.live->stock) {
        g.Fault(nullptr, "DeleteObject: the surface's own pen");
        return 0;
    }
    if (g.Selected(key)) {
        g.Fault(nullptr, "DeleteObject: " + hostsim::PenName(pen.number) + " is still selected");
        return 0;
    }
    for (hostsim::SurfaceRec& made : g.surfaces)
        if (made.serial + 1 == pen.live->surface) ++made.d->pensDeleted;
    g.FreePen(key);
    if (!g.surfaces.empty()) hostsim::Push(g.surfaces.back(), DrawItem::Kind::PenDelete).pen = pen.number;
    return 1;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
    TraceCall(nullptr, [&] { return hostsim::text::Format("MoveToEx(%d %d)", x, y); });
    hostsim::SurfaceRec* s = TheGdi().Surface(hdc, "MoveToEx");
    if (!s) return 0;
    if (old) {
        old->x = s->cx;
        old->y = s->cy;
    }
    s->cx = x;
    s->cy = y;
    DrawItem& it = hostsim::Push(*s, DrawItem::Kind::MoveTo);
    it.x = x;
    it.y = y;
    return 1;
}

BOOL LineTo(HDC hdc, int x, int y) {
    TraceCall(nullptr, [&] { return hostsim::text::Format("LineTo(%d %d)", x, y); });
    hostsim::Gdi& g = TheGdi();
    hostsim::SurfaceRec* s = g.Surface(hdc, "LineTo");
    if (!s) return 0;
    const hostsim::PenRec& p = g.LivePen(s->pen);
    DrawItem& it = hostsim::Push(*s, DrawItem::Kind::Line);
    it.x0 = int(s->cx);
    it.y0 = int(s->cy);
    it.x = x;
    it.y = y;
    it.color = p.color;
    it.width = p.width;
    it.style = p.style;
    it.pen = p.number;
    s->cx = x;
    s->cy = y;
    return 1;
}

// --- the Sketchpad base: the host's graphics client implements every call -------------

oapi::Sketchpad::Sketchpad(SURFHANDLE s) : surf(s) {}
oapi::Sketchpad::~Sketchpad() = default;
DWORD oapi::Sketchpad::SetTextColor(DWORD) { return 0; }
bool oapi::Sketchpad::Text(int, int, const char*, int) { return false; }
