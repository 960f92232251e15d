// HudTest.cpp - the HUD block of an array segment: the host's HUD first, the line
// heights at 768 and 384 pixels, every hint colour in the states that set it, the
// deploy hints of both segments and the power lines.
#include <string>

#include "MechanismKit.h"
#include "hostsim/host/draw.h"

namespace mechtest {
namespace {

// Sets the state of an array segment built on a plain vessel, draws its HUD into a recording and
// compares colour and text line by line. Line finds a text by its height on a 768-pixel HUD, where
// reference heights apply unscaled, and In builds the expected string in the same form. The state
// is read afresh at each drawing, so a test may change it and draw again with the same array.
class HudTest : public MechanismTest {
protected:
    void SetUp() override {
        MechanismTest::SetUp();
        v = &Plain("rig");
    }
    /// "#rrggbb text" of the line at reference height k (HUD height 768), or "".
    static std::string Line(ArraySegment& a, int k) {
        // A found line reads like "10 148 #rrggbb text", and cutting at the # drops the position.
        // The empty case is returned as it is, since find would give npos there and substr would
        // throw.
        const std::string l = LineAt(ArrayHudTexts(a, 768), k);
        return l.empty() ? l : l.substr(l.find('#'));
    }
    const hostsim::Vessel* v = nullptr;
};

std::string In(COLORREF c, const std::string& text) { return hostsim::ColorHex(c) + " " + text; }

const char* const kSunLine = "K = Sun Tracking On/Off";
const char* const kSarjLine = "NumPad 1,2,3 = Rotate SARJ Left/Stop/Right";
const char* const kAbLine = "NumPad 4,5,6 = Rotate AB BGA Left/Stop/Right";
const char* const kCdLine = "NumPad 7,8,9 = Rotate CD BGA Left/Stop/Right";

TEST_F(HudTest, LinesStandAtTheirScaledHeightsAfterTheHostsHud) {
    TestArray a(*v, kP34Traits);
    // Scaling is integer arithmetic that multiplies first: 148 at HUD height 1000 gives 148000 /
    // 768 = 192, with the fraction dropped.
    const int heights[] = {148, 164, 180, 196, 212, 228, 244, 292, 308, 324};
    for (int h : {768, 384, 1000}) {
        SCOPED_TRACE(h);
        const hostsim::Drawing d = ArrayHud(a, h);
        ASSERT_FALSE(d.items.empty());
        EXPECT_EQ(d.items.front().kind, hostsim::DrawItem::Kind::HostHud);
        std::vector<int> ys;
        for (const hostsim::DrawItem& i : d.items) {
            if (i.kind != hostsim::DrawItem::Kind::Text) continue;
            EXPECT_EQ(i.x, 10);
            ys.push_back(i.y);
        }
        // Ends the test on a wrong count, since the loop below indexes heights by the size of ys.
        ASSERT_EQ(ys.size(), std::size(heights));
        for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_EQ(ys[i], heights[i] * h / 768);
    }
}

/// A state and the colours of the sun-tracking, SARJ, AB and CD lines.
struct ColourCase {
    const char* what;
    int deploy;
    int autoSun;
    MotorCommand sarj, ab, cd;
    COLORREF sun, sarjLine, abLine, cdLine;
};

// Tracking turns the sun line yellow, even while paused, and the three motor lines red, even with
// motors running. Without it the sun line is green when open and red when closed or closing. A
// gimbal line is yellow for a running motor when open, but red while closing although the motor is
// left at Plus. The SARJ line is yellow when turning and green when stopped, closed or open alike.
TEST_F(HudTest, HintColoursFollowTheState) {
    const ColourCase cases[] = {
        {"closed", Closed, 0, Stop, Stop, Stop, kRed, kGreen, kRed, kRed},
        {"closed, SARJ turning", Closed, 0, Plus, Stop, Stop, kRed, kYellow, kRed, kRed},
        {"open, AB turning", Open, 0, Stop, Minus, Stop, kGreen, kGreen, kYellow, kGreen},
        {"open, CD turning", Open, 0, Stop, Stop, Plus, kGreen, kGreen, kGreen, kYellow},
        {"open, tracking", Open, 1, Plus, Minus, Stop, kYellow, kRed, kRed, kRed},
        {"opening paused, tracking", OpeningPaused, 1, Stop, Stop, Stop, kYellow, kRed, kRed, kRed},
        {"closing, gimbal motor left running", Closing, 0, Stop, Plus, Stop, kRed, kGreen, kRed, kRed},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestArray a(*v, kP34Traits);
        ArrayState& s = a.S();
        s.deploy = static_cast<DeployState>(c.deploy);
        s.autoSun = c.autoSun;
        s.sarjMotor = c.sarj;
        s.abBgaMotor = c.ab;
        s.cdBgaMotor = c.cd;
        EXPECT_EQ(Line(a, 148), In(kWhite, "Controls:"));
        EXPECT_EQ(Line(a, 180), In(c.sun, kSunLine));
        EXPECT_EQ(Line(a, 196), In(c.sarjLine, kSarjLine));
        EXPECT_EQ(Line(a, 212), In(c.abLine, kAbLine));
        EXPECT_EQ(Line(a, 228), In(c.cdLine, kCdLine));
        EXPECT_EQ(Line(a, 244), In(kGreen, "N = Grapple Parent Attachment Point"));
        EXPECT_EQ(Line(a, 292), In(kWhite, "Power Output:"));
    }
}

TEST_F(HudTest, DeployHintsOfBothSegments) {
    const struct {
        int deploy;
        const char* p34;
        const char* p6;
    } cases[] = {
        {Closed, "G = Deploy Solar Panels", "G = Deploy Solar Panels"},
        {Opening, "G = Pause Solar Panels Deploy", "G = Pause Solar Panels Deploy"},
        {Open, "G = Stow Solar Panels", "G = Stow Solar Panels"},
        {Closing, "G = Pause Solar Panels stow", "G = Pause Solar Panels Stow"},
        {OpeningPaused, "G = Continue Solar Panels Deploy", "G = Continue Solar Panels Deploy"},
        {ClosingPaused, "G = Continue Solar Panels Stow", "G = Continue Solar Panels Stow"},
        {6, "", ""},
        {-1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deploy);
        TestArray p34(*v, kP34Traits), p6(*v, kP6Traits);
        p34.S().deploy = p6.S().deploy = static_cast<DeployState>(c.deploy);
        // An empty expected text means that no line stands at this height, for which Line returns
        // an empty string too.
        EXPECT_EQ(Line(p34, 164), *c.p34 ? In(kGreen, c.p34) : "");
        EXPECT_EQ(Line(p6, 164), *c.p6 ? In(kGreen, c.p6) : "");
        EXPECT_EQ(Line(p34, 180).empty(), false);  // the rest of the block is drawn as usual
    }
}

TEST_F(HudTest, P6HasNoSarjLine) {
    TestArray a(*v, kP6Traits);
    a.S().deploy = Open;
    EXPECT_EQ(Line(a, 196), "");
    EXPECT_EQ(Line(a, 212), In(kGreen, kAbLine));
    // One line fewer than the ten of P3/P4. The AB line stays at 212, so the gap at 196 is not
    // closed up.
    EXPECT_EQ(ArrayHudTexts(a, 768).size(), 9u);
}

TEST_F(HudTest, PowerLinesPrintTheWingPowersInKilowatts) {
    TestArray a(*v, kP34Traits);
    EXPECT_EQ(Line(a, 308), In(kGreen, "AB Panels:  0.000 kW"));
    EXPECT_EQ(Line(a, 324), In(kGreen, "CD Panels:  0.000 kW"));
    // The state is already in kilowatts and is printed without conversion, rounded to three
    // decimals: 29.65351 gives 29.654.
    a.S().abPower = 29.65351;
    a.S().cdPower = 1234.5;
    EXPECT_EQ(Line(a, 308), In(kGreen, "AB Panels:  29.654 kW"));
    EXPECT_EQ(Line(a, 324), In(kGreen, "CD Panels:  1234.500 kW"));
}

}  // namespace
}  // namespace mechtest
