// draw_test.cpp - the recording of GDI calls on a drawing surface: texts, colours, pens
// and lines, pens that outlive a drawing, foreign surfaces, and the SVG picture.
#include <gtest/gtest.h>

#include <string>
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

}  // namespace
}  // namespace hostsim
