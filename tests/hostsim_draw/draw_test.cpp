// draw_test.cpp - the recording of GDI calls on a drawing surface: texts, colours, pens
// and lines, pens that outlive a drawing, foreign surfaces, and the SVG picture; the
// Sketchpad of a HUD and which HUD callback the host calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "hostsim/host/draw.h"

namespace hostsim {
namespace {

using Kind = DrawItem::Kind;

std::vector<Kind> Kinds(const Drawing& d) {
    std::vector<Kind> out;
    for (const DrawItem& it : d.items) out.push_back(it.kind);
    return out;
}

TEST(Drawing, PenThatOutlivesTheDrawingIsReported) {
    Drawing d;
    HDC hdc = BeginDrawing(d);
    HPEN kept = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HPEN leaked = CreatePen(PS_SOLID, 2, RGB(4, 5, 6));
    HPEN other = CreatePen(PS_SOLID, 1, RGB(7, 8, 9));
    HGDIOBJ own = SelectObject(hdc, kept);
    SelectObject(hdc, own);
    EXPECT_TRUE(DeleteObject(kept));
    EXPECT_TRUE(DeleteObject(other));
    EndDrawing(d);
    EXPECT_EQ(d.pensMade, 3);
    EXPECT_EQ(d.pensDeleted, 2);
    EXPECT_EQ(d.leakedPens, std::vector<int>{2});
    EXPECT_TRUE(d.faults.empty());
    EXPECT_TRUE(DeleteObject(leaked));  // a leaked pen is still a live object
}

TEST(Drawing, PenRulesAndLineColours) {
    Drawing d;
    HDC hdc = BeginDrawing(d);
    HPEN red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HGDIOBJ own = SelectObject(hdc, red);
    ASSERT_NE(own, nullptr);
    MoveToEx(hdc, 1, 2, nullptr);
    LineTo(hdc, 10, 20);
    EXPECT_FALSE(DeleteObject(red));  // still selected: refused
    EXPECT_EQ(SelectObject(hdc, own), red);
    POINT old{0, 0};
    MoveToEx(hdc, 5, 5, &old);
    EXPECT_EQ(old.x, 10);
    EXPECT_EQ(old.y, 20);
    LineTo(hdc, 6, 7);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(red));  // twice
    EXPECT_EQ(SelectObject(hdc, red), nullptr);  // deleted
    EXPECT_FALSE(DeleteObject(own));  // the surface's own pen
    EndDrawing(d);

    EXPECT_EQ(d.LineLines(), (std::vector<std::string>{"1 2 10 20 #ff0000", "5 5 6 7 #00ff00"}));
    EXPECT_EQ(d.faults.size(), 4u);
    EXPECT_TRUE(d.leakedPens.empty());
    EXPECT_EQ(Kinds(d), (std::vector<Kind>{Kind::PenCreate, Kind::PenSelect, Kind::MoveTo, Kind::Line,
                                           Kind::PenSelect, Kind::MoveTo, Kind::Line, Kind::PenDelete}));
}

TEST(Drawing, PenStillSelectedAtTheEndIsAFaultAndALeak) {
    Drawing d;
    HDC hdc = BeginDrawing(d);
    SelectObject(hdc, CreatePen(PS_SOLID, 1, 0));
    EndDrawing(d);
    EXPECT_EQ(d.leakedPens, std::vector<int>{1});
    ASSERT_EQ(d.faults.size(), 1u);
    EXPECT_NE(d.faults[0].find("still selected"), std::string::npos);
}

/// Draws n texts long enough to need storage of their own, a line in a pen made and
/// deleted on the way, and one fault.
void DrawSome(HDC hdc, int n) {
    for (int i = 0; i < n; ++i) {
        const std::string text = "a text of some length, number " + std::to_string(i);
        TextOutA(hdc, i, 2 * i, text.c_str(), int(text.size()));
    }
    HPEN pen = CreatePen(PS_SOLID, n, RGB(n, 0, 0));
    HGDIOBJ own = SelectObject(hdc, pen);
    LineTo(hdc, n, n);
    SelectObject(hdc, own);
    DeleteObject(pen);
    TextOutA(hdc, 0, 0, nullptr, 1);
}

/// A whole record of a drawing, for comparing two.
std::vector<std::string> Record(const Drawing& d) {
    std::vector<std::string> out = d.TextLines();
    for (const std::string& l : d.LineLines()) out.push_back(l);
    for (const std::string& f : d.faults) out.push_back("fault " + f);
    for (int p : d.leakedPens) out.push_back("leaked " + std::to_string(p));
    out.push_back(std::to_string(d.items.size()) + " items, pens " + std::to_string(d.pensMade) + " " +
                  std::to_string(d.pensDeleted));
    return out;
}

TEST(Drawing, ARedrawIntoTheSameDrawingRecordsWhatAFreshOneDoes) {
    // Larger, smaller, then larger again: each recording replaces the last one whole.
    Drawing reused;
    for (int n : {5, 2, 7, 7}) {
        Drawing fresh;
        DrawSome(BeginDrawing(fresh), n);
        EndDrawing(fresh);
        DrawSome(BeginDrawing(reused), n);
        EndDrawing(reused);
        EXPECT_EQ(Record(reused), Record(fresh)) << n;
        EXPECT_EQ(Kinds(reused), Kinds(fresh)) << n;
    }
}

TEST(Drawing, APenIsKnownAsDeletedAfterItsDrawingAndItsHandleIsNotMadeAgain) {
    Drawing first;
    HDC hdc = BeginDrawing(first);
    CreatePen(PS_SOLID, 1, 0);
    HPEN gone = CreatePen(PS_SOLID, 1, 0);  // pen 2
    EXPECT_TRUE(DeleteObject(gone));
    EndDrawing(first);

    Drawing d;
    hdc = BeginDrawing(d);
    std::vector<HPEN> made;
    for (int i = 0; i < 3; ++i) made.push_back(CreatePen(PS_SOLID, 1, 0));  // in the freed slots too
    for (HPEN p : made) EXPECT_NE(p, gone);
    EXPECT_EQ(SelectObject(hdc, gone), nullptr);
    EXPECT_FALSE(DeleteObject(gone));
    for (HPEN p : made) EXPECT_TRUE(DeleteObject(p));
    EndDrawing(d);
    EXPECT_EQ(d.faults, (std::vector<std::string>{"SelectObject: pen 2 was deleted",
                                                  "DeleteObject: pen 2 was already deleted"}));
    EXPECT_EQ(first.leakedPens, std::vector<int>{1});
}

TEST(Drawing, TextTakesExactlyNCharactersInTheCurrentColour) {
    Drawing d;
    HDC hdc = BeginDrawing(d);
    const char buf[] = {'A', 'B', 'C', 'D'};  // no terminator
    EXPECT_TRUE(TextOutA(hdc, 10, 20, buf, 3));
    EXPECT_EQ(SetTextColor(hdc, RGB(255, 0, 0)), RGB(0, 255, 0));  // the surface's own colour first
    EXPECT_TRUE(TextOutA(hdc, 1, 2, buf, 4));
    EXPECT_FALSE(TextOutA(hdc, 1, 2, buf, -1));
    EXPECT_FALSE(TextOutA(hdc, 1, 2, nullptr, 3));
    EndDrawing(d);
    EXPECT_EQ(d.TextLines(), (std::vector<std::string>{"10 20 #00ff00 ABC", "1 2 #ff0000 ABCD"}));
    EXPECT_EQ(d.faults.size(), 2u);
}

TEST(Drawing, ForeignAndEndedSurfacesAreRefused) {
    Drawing first;
    HDC old = BeginDrawing(first);
    EndDrawing(first);

    Drawing d;
    HDC hdc = BeginDrawing(d);
    int dummy = 0;
    HDC foreign = reinterpret_cast<HDC>(&dummy);  // a surface the host never handed out
    EXPECT_FALSE(TextOutA(old, 0, 0, "x", 1));
    EXPECT_FALSE(TextOutA(foreign, 0, 0, "x", 1));
    EXPECT_EQ(SelectObject(hdc, foreign), nullptr);  // not a drawing object
    EXPECT_FALSE(LineTo(nullptr, 1, 1));
    EXPECT_FALSE(DeleteObject(hdc));
    EndDrawing(d);
    EXPECT_TRUE(d.items.empty());
    ASSERT_EQ(d.faults.size(), 5u);
    EXPECT_NE(d.faults[0].find("ended"), std::string::npos);
    EXPECT_NE(d.faults[1].find("not a drawing surface"), std::string::npos);
    EXPECT_TRUE(first.items.empty());
}

TEST(Drawing, SvgEscapesTextAndShowsItsItems) {
    Drawing d;
    d.surface = Drawing::Surface::Display;
    d.width = d.height = 200;
    d.cw = 5;
    d.ch = 8;
    HDC hdc = BeginDrawing(d);
    DrawTitle(hdc, "T<1>");
    const std::string text = "a<b>&\"c'\x01\xe9";
    TextOutA(hdc, 5, 16, text.c_str(), int(text.size()));
    MoveToEx(hdc, 100, 0, nullptr);
    LineTo(hdc, 100, 200);
    EndDrawing(d);
    const std::string svg = d.ToSvg("caption & <more>");
    EXPECT_NE(svg.find(">a&lt;b&gt;&amp;&quot;c&apos;?&#xE9;</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">T&lt;1&gt;</text>"), std::string::npos);
    EXPECT_NE(svg.find(">caption &amp; &lt;more&gt;</text>"), std::string::npos);
    EXPECT_NE(svg.find("<line x1=\"100\" y1=\"0\" x2=\"100\" y2=\"200\""), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#000000\""), std::string::npos);
    EXPECT_EQ(svg.find("<b>"), std::string::npos);
}

/// The viewBox of an SVG picture: x, y, width, height.
std::vector<long> ViewBox(const std::string& svg) {
    const std::size_t at = svg.find("viewBox=\"");
    std::vector<long> out;
    if (at == std::string::npos) return out;
    const char* p = svg.c_str() + at + 9;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        out.push_back(std::strtol(p, &end, 10));
        p = end;
    }
    return out;
}

// A HUD picture is cut to what is drawn on it, a text line (14 pixels at 768) around it:
// a block of text in one corner fills the picture instead of a corner of it.
TEST(Drawing, AHudPictureShowsThePartItsItemsCover) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> texts;  // top left corners of 10-character texts
        std::vector<long> box;                   // x, y, width, height (caption strip included)
    } cases[] = {
        // 10 characters of 14 pixels: 84 pixels wide (0.6 of the size each), 14 high.
        {"one text", {{100, 200}}, {86, 186, 112, 42 + 24}},
        {"two texts", {{100, 200}, {300, 400}}, {86, 186, 312, 242 + 24}},
        // Near the corner the margin stops at the surface's edge.
        {"at the corner", {{4, 2}}, {0, 0, 102, 30 + 24}},
        {"nothing drawn", {}, {0, 0, 1024, 768 + 24}},
    };
    for (const Case& c : cases) {
        Drawing d;
        d.surface = Drawing::Surface::Hud;
        d.width = 1024;
        d.height = 768;
        HDC hdc = BeginDrawing(d);
        for (const auto& [x, y] : c.texts) TextOutA(hdc, x, y, "0123456789", 10);
        EndDrawing(d);
        const std::string svg = d.ToSvg("HUD");
        EXPECT_EQ(ViewBox(svg), c.box) << c.name;
        // The texts keep their places: the picture's box moves, not the drawing.
        for (const auto& [x, y] : c.texts)
            EXPECT_NE(svg.find("<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y + 11) + "\""),
                      std::string::npos)
                << c.name;
    }
}

TEST(Drawing, HudOfAPlainVesselHasTheHostsStandardItems) {
    World& w = TheWorld();
    w.Clear();
    hostsim::HostFolders folders;
    folders.root = TEST_DATA_DIR;
    w.SetFolders(folders);
    const Vessel& v = w.CreateVessel("Plain<&>", "PlainVessel");
    Drawing d = DrawHud(v, 1024, 768);
    ASSERT_EQ(d.items.size(), 1u);
    EXPECT_EQ(d.items[0].kind, Kind::HostHud);
    EXPECT_EQ(d.items[0].text, "Plain<&>");
    EXPECT_EQ(d.items[0].x, 512);
    EXPECT_EQ(d.items[0].y, 384);
    EXPECT_NE(d.ToSvg().find(">Plain&lt;&amp;&gt;</text>"), std::string::npos);
    w.Clear();
}

TEST(Drawing, TheSketchpadIsRecordedAsTheSurfacesGdiCalls) {
    Drawing d;
    HDC hdc = BeginDrawing(d);
    RecordingSketchpad skp(hdc);
    const char buf[] = {'A', 'B', 'C'};  // no terminator
    EXPECT_EQ(skp.SetTextColor(RGB(255, 0, 0)), RGB(0, 255, 0));  // the surface's own colour first
    EXPECT_TRUE(skp.Text(10, 20, buf, 2));
    EXPECT_EQ(SetTextColor(hdc, RGB(1, 2, 3)), RGB(255, 0, 0));  // one colour for both
    EXPECT_TRUE(skp.Text(1, 2, buf, 3));
    EXPECT_FALSE(skp.Text(1, 2, buf, -1));
    EXPECT_FALSE(skp.Text(1, 2, nullptr, 3));
    EndDrawing(d);
    EXPECT_FALSE(skp.Text(1, 2, buf, 1));  // the drawing has ended
    EXPECT_EQ(d.TextLines(), (std::vector<std::string>{"10 20 #ff0000 AB", "1 2 #010203 ABC"}));
    EXPECT_EQ(Kinds(d), (std::vector<Kind>{Kind::TextColor, Kind::Text, Kind::TextColor, Kind::Text}));
    EXPECT_EQ(d.faults.size(), 2u);
}

/// A world that loads the test modules and keeps every warning.
class HudCallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        World& w = TheWorld();
        w.Clear();
        w.SetFolders({TEST_DATA_DIR, TEST_MODULE_DIR, {}});
        w.SetWarnings([this](const std::string& line) { warnings.push_back(line); });
    }
    void TearDown() override {
        TheWorld().SetWarnings(nullptr);
        TheWorld().Clear();
    }
    /// The texts of the vessel's HUD as the host draws it, and whether it drew the host's items first.
    static std::vector<std::string> Hud(const Vessel& v, bool& hostItemsFirst) {
        const Drawing d = DrawHud(v, 1024, 768);
        hostItemsFirst = !d.items.empty() && d.items.front().kind == Kind::HostHud;
        return d.TextLines();
    }
    /// Answer of the vessel to a query code (key up, no key held).
    static int Query(const Vessel& v, DWORD code) {
        char kstate[256] = {};
        return v.callbacks()->clbkConsumeBufferedKey(code, false, kstate);
    }
    std::vector<std::string> warnings;
};

// The host calls a VESSEL3's Sketchpad callback and never the device-context one: a
// vessel that draws only through the device context shows the host's items alone, and
// hostsim warns once when it is made.
TEST_F(HudCallbackTest, OnlyTheSketchpadCallbackIsCalled) {
    struct Case {
        const char* cls;
        std::vector<std::string> texts;
        bool warned;
        int sketchpadCalls;
    };
    const Case cases[] = {
        {"GdiHud2", {}, true, 0},  // a VESSEL2
        {"GdiHud3", {}, true, 0},  // a VESSEL3 with only the old callback of its own
        {"GdiHudBoth", {"10 30 #00ff00 Sketchpad HUD"}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        warnings.clear();
        const Vessel& v = TheWorld().CreateVessel(std::string("V") + c.cls, c.cls);
        ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(warnings[0].rfind(v.name + ": its class draws its HUD only through clbkDrawHUD(int, const "
                                                 "HUDPAINTSPEC*, HDC), which the host never calls",
                                        0),
                      0u)
                << warnings[0];
        }
        for (int i = 0; i < 2; ++i) {
            bool hostItemsFirst = false;
            EXPECT_EQ(Hud(v, hostItemsFirst), c.texts);
            EXPECT_TRUE(hostItemsFirst);
        }
        EXPECT_EQ(Query(v, 101), 1);  // no device-context call
        EXPECT_EQ(Query(v, 102), c.sketchpadCalls + 1);
        EXPECT_EQ(warnings.size(), c.warned ? 1u : 0u);  // one warning, however often drawn
    }
}

// Vessels without a HUD of their own are no reason for a warning; the test vessel draws
// through the Sketchpad.
TEST_F(HudCallbackTest, NoWarningForVesselsWithoutAnOldHud) {
    TheWorld().CreateVessel("Plain", "PlainVessel");
    TheWorld().CreateVessel("Fake", "FakeArray");
    const Vessel& t = TheWorld().CreateVessel("T", "TestVessel");
    EXPECT_TRUE(warnings.empty());
    bool hostItemsFirst = false;
    EXPECT_EQ(Hud(t, hostItemsFirst).size(), 2u);
    EXPECT_TRUE(hostItemsFirst);
}

}  // namespace
}  // namespace hostsim
