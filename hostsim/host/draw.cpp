// draw.cpp - drawing surfaces: the GDI calls on HUD and display surfaces and the
// Sketchpad calls on a HUD, recorded into Drawings; how the host draws a vessel's HUD;
// the pictures (SVG) and lists made from them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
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

/// A pen: made by CreatePen, or a surface's own pen (stock).
struct PenRec {
    int number = 0;
    int style = PS_SOLID, width = 1;
    COLORREF color = kDefaultInk;
    std::uintptr_t surface = 0;  ///< surface it was made on (0: none)
    bool stock = false;
    bool deleted = false;
};

/// A surface being recorded.
struct SurfaceRec {
    Drawing* d = nullptr;
    std::uintptr_t ownPen = 0;  ///< the surface's own pen
    std::uintptr_t pen = 0;     ///< selected pen
    std::uintptr_t font = 0;    ///< selected font
    COLORREF text = kDefaultInk;
    long cx = 0, cy = 0;  ///< current position, pixels
    int nextPen = 1;
};

/// Every drawing object of the process. Handles are tokens from one counter and are
/// never dereferenced, so any value a module hands back is looked up safely.
struct Gdi {
    std::uintptr_t nextToken = 0x10000;
    std::map<std::uintptr_t, SurfaceRec> surfaces;  ///< live surfaces
    std::set<std::uintptr_t> ended;                 ///< surfaces whose drawing has ended
    std::vector<std::uintptr_t> order;              ///< live surfaces, oldest first
    std::map<std::uintptr_t, PenRec> pens;
    std::map<std::uintptr_t, int> fonts;  ///< font token -> index (-1: a surface's own font)
    std::uintptr_t fontTokens[kHostFonts + 1] = {};  ///< [0] own font, [1 + i] font i
    int loosePens = 0;  ///< pens made while no drawing was recorded

    Gdi() {
        for (DWORD i = 0; i <= kHostFonts; ++i) {
            fontTokens[i] = Token();
            fonts[fontTokens[i]] = int(i) - 1;
        }
    }
    std::uintptr_t Token() { return nextToken += 0x10; }
    /// The drawing being recorded now (the newest live surface), or null.
    Drawing* Current() { return order.empty() ? nullptr : surfaces[order.back()].d; }
    /// Notes a fault in the drawing being recorded, if any.
    void Fault(Drawing* d, const std::string& what) {
        if (!d) d = Current();
        if (d) d->faults.push_back(what);
    }
    /// The live surface of an HDC; otherwise records why not and returns null.
    SurfaceRec* Surface(HDC hdc, const char* call) {
        auto key = reinterpret_cast<std::uintptr_t>(hdc);
        auto it = surfaces.find(key);
        if (it != surfaces.end()) return &it->second;
        Fault(nullptr, std::string(call) + (ended.count(key) ? ": the drawing of this surface has ended"
                                                              : ": not a drawing surface"));
        return nullptr;
    }
    /// Whether a pen is selected on any live surface.
    bool Selected(std::uintptr_t pen) const {
        for (const auto& s : surfaces)
            if (s.second.pen == pen) return true;
        return false;
    }
};

// Never destroyed: modules may release drawing objects while the process shuts down.
Gdi& TheGdi() {
    static Gdi* gdi = new Gdi;
    return *gdi;
}

/// The handle of a drawing object's token, as the handle type of its kind.
template <class Handle = HGDIOBJ>
Handle AsHandle(std::uintptr_t token) {
    return reinterpret_cast<Handle>(token);
}

DrawItem Item(DrawItem::Kind kind) {
    DrawItem it;
    it.kind = kind;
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
    std::uintptr_t key = g.Token();
    SurfaceRec s;
    s.d = &d;
    s.ownPen = g.Token();
    PenRec own;
    own.stock = true;
    own.surface = key;
    g.pens[s.ownPen] = own;
    s.pen = s.ownPen;
    s.font = g.fontTokens[0];
    g.surfaces[key] = s;
    g.order.push_back(key);
    return reinterpret_cast<HDC>(key);
}

void EndDrawing(Drawing& d) {
    Gdi& g = TheGdi();
    auto it = std::find_if(g.surfaces.begin(), g.surfaces.end(),
                           [&](const auto& s) { return s.second.d == &d; });
    if (it == g.surfaces.end()) return;
    std::uintptr_t key = it->first;
    const SurfaceRec& s = it->second;
    if (s.pen != s.ownPen)
        d.faults.push_back(PenName(g.pens[s.pen].number) + " is still selected at the end of the drawing");
    d.leakedPens.clear();
    for (auto p = g.pens.begin(); p != g.pens.end();) {
        if (p->second.surface == key && p->second.stock) {
            p = g.pens.erase(p);
            continue;
        }
        if (p->second.surface == key && !p->second.deleted) d.leakedPens.push_back(p->second.number);
        ++p;
    }
    std::sort(d.leakedPens.begin(), d.leakedPens.end());
    g.surfaces.erase(it);
    g.order.erase(std::remove(g.order.begin(), g.order.end(), key), g.order.end());
    g.ended.insert(key);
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
    s->font = g.fontTokens[1 + i];
    DrawItem it = Item(DrawItem::Kind::DefaultFont);
    it.font = int(i);
    s->d->items.push_back(it);
    return prev;
}

void DrawTitle(HDC hDC, const char* title) {
    SurfaceRec* s = TheGdi().Surface(hDC, "Title");
    if (!s) return;
    DrawItem it = Item(DrawItem::Kind::Title);
    // A title is one short line of the display: at most 255 characters are read.
    if (title) it.text.assign(title, strnlen(title, 255));
    s->d->items.push_back(it);
}

void DrawStandardHud(HDC hDC, const HUDPAINTSPEC* hps, const Vessel& v) {
    SurfaceRec* s = TheGdi().Surface(hDC, "clbkDrawHUD");
    if (!s) return;
    DrawItem it = Item(DrawItem::Kind::HostHud);
    it.text = v.name;
    it.x = hps ? hps->CX : s->d->width / 2;
    it.y = hps ? hps->CY : s->d->height / 2;
    it.width = hps ? hps->Markersize : s->d->height / kHudMarkerDivisor;
    s->d->items.push_back(it);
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
    return d;
}

namespace {

// Whether a class overrides a callback is read from its table of virtual functions, as
// GCC and Clang lay it out (the Itanium C++ ABI): the object begins with a pointer to
// the table, one slot per virtual function, the base class's slots first and in
// declaration order. A probe class that overrides the callback alone differs from its
// base in exactly that slot; an object overrides it when its slot differs from the base's.
static_assert(sizeof(void*) == sizeof(void (*)()), "table slots are function pointers");

/// The table of virtual functions of a polymorphic object.
const void* const* VirtualTable(const void* object) {
    const void* const* table = nullptr;
    std::memcpy(&table, object, sizeof table);
    return table;
}

/// True when object's class has its own version of the one callback that Probe
/// overrides in Base.
template <class Base, class Probe>
bool Overrides(const Base& object) {
    const Base base(nullptr);
    const Probe probe;
    const void* const* b = VirtualTable(&base);
    const void* const* p = VirtualTable(&probe);
    std::size_t slot = 0;
    while (b[slot] == p[slot]) ++slot;  // Probe differs in one slot, so this ends there
    return VirtualTable(&object)[slot] != b[slot];
}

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
    if (!Overrides<VESSEL2, DeviceContextHudProbe>(callbacks)) return false;
    if (callbacks.Version() < 2) return true;
    return !Overrides<VESSEL3, SketchpadHudProbe>(static_cast<const VESSEL3&>(callbacks));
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
    DrawItem it = hostsim::Item(DrawItem::Kind::TextColor);
    it.color = color;
    s->d->items.push_back(it);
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
    DrawItem it = hostsim::Item(DrawItem::Kind::Text);
    it.x = x;
    it.y = y;
    it.color = s->text;
    it.text.assign(text, std::size_t(n));
    s->d->items.push_back(it);
    return 1;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    TraceCall(nullptr, [&] { return hostsim::text::Format("CreatePen(%d %d ", style, width) + Hex(color) + ")"; });
    hostsim::Gdi& g = TheGdi();
    hostsim::PenRec p;
    p.style = style;
    p.width = width;
    p.color = color;
    std::uintptr_t token = g.Token();
    if (g.order.empty()) {
        p.number = -(++g.loosePens);
    } else {
        std::uintptr_t key = g.order.back();
        hostsim::SurfaceRec& s = g.surfaces[key];
        p.surface = key;
        p.number = s.nextPen++;
        ++s.d->pensMade;
        DrawItem it = hostsim::Item(DrawItem::Kind::PenCreate);
        it.pen = p.number;
        it.style = style;
        it.width = width;
        it.color = color;
        s.d->items.push_back(it);
    }
    g.pens[token] = p;
    return hostsim::AsHandle<HPEN>(token);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    TraceCall(nullptr, [] { return std::string("SelectObject()"); });
    hostsim::Gdi& g = TheGdi();
    hostsim::SurfaceRec* s = g.Surface(hdc, "SelectObject");
    if (!s) return nullptr;
    auto key = reinterpret_cast<std::uintptr_t>(obj);
    auto font = g.fonts.find(key);
    if (font != g.fonts.end()) {
        HGDIOBJ prev = hostsim::AsHandle(s->font);
        s->font = key;
        DrawItem it = hostsim::Item(DrawItem::Kind::DefaultFont);
        it.font = font->second;
        s->d->items.push_back(it);
        return prev;
    }
    auto pen = g.pens.find(key);
    if (pen == g.pens.end()) {
        g.Fault(s->d, "SelectObject: not a drawing object");
        return nullptr;
    }
    if (pen->second.deleted) {
        g.Fault(s->d, "SelectObject: " + hostsim::PenName(pen->second.number) + " was deleted");
        return nullptr;
    }
    if (pen->second.stock && key != s->ownPen) {
        g.Fault(s->d, "SelectObject: the own pen of another surface");
        return nullptr;
    }
    HGDIOBJ prev = hostsim::AsHandle(s->pen);
    s->pen = key;
    DrawItem it = hostsim::Item(DrawItem::Kind::PenSelect);
    it.pen = pen->second.number;
    s->d->items.push_back(it);
    return prev;
}

BOOL DeleteObject(HGDIOBJ obj) {
    TraceCall(nullptr, [] { return std::string("DeleteObject()"); });
    hostsim::Gdi& g = TheGdi();
    auto key = reinterpret_cast<std::uintptr_t>(obj);
    auto pen = g.pens.find(key);
    if (pen == g.pens.end()) {
        g.Fault(nullptr, g.fonts.count(key) ? "DeleteObject: a font of the host" : "DeleteObject: not a pen");
        return 0;
    }
    hostsim::PenRec& p = pen->second;
    const std::string name = hostsim::PenName(p.number);
    if (p.stock) {
        g.Fault(nullptr, "DeleteObject: the surface's own pen");
        return 0;
    }
    if (p.deleted) {
        g.Fault(nullptr, "DeleteObject: " + name + " was already deleted");
        return 0;
    }
    if (g.Selected(key)) {
        g.Fault(nullptr, "DeleteObject: " + name + " is still selected");
        return 0;
    }
    p.deleted = true;
    auto made = g.surfaces.find(p.surface);
    if (made != g.surfaces.end()) ++made->second.d->pensDeleted;
    if (hostsim::Drawing* d = g.Current()) {
        DrawItem it = hostsim::Item(DrawItem::Kind::PenDelete);
        it.pen = p.number;
        d->items.push_back(it);
    }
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
    DrawItem it = hostsim::Item(DrawItem::Kind::MoveTo);
    it.x = x;
    it.y = y;
    s->d->items.push_back(it);
    return 1;
}

BOOL LineTo(HDC hdc, int x, int y) {
    TraceCall(nullptr, [&] { return hostsim::text::Format("LineTo(%d %d)", x, y); });
    hostsim::Gdi& g = TheGdi();
    hostsim::SurfaceRec* s = g.Surface(hdc, "LineTo");
    if (!s) return 0;
    const hostsim::PenRec& p = g.pens[s->pen];
    DrawItem it = hostsim::Item(DrawItem::Kind::Line);
    it.x0 = int(s->cx);
    it.y0 = int(s->cy);
    it.x = x;
    it.y = y;
    it.color = p.color;
    it.width = p.width;
    it.style = p.style;
    it.pen = p.number;
    s->d->items.push_back(it);
    s->cx = x;
    s->cy = y;
    return 1;
}

// --- the Sketchpad base: the host's graphics client implements every call -------------

oapi::Sketchpad::Sketchpad(SURFHANDLE s) : surf(s) {}
oapi::Sketchpad::~Sketchpad() = default;
DWORD oapi::Sketchpad::SetTextColor(DWORD) { return 0; }
bool oapi::Sketchpad::Text(int, int, const char*, int) { return false; }
