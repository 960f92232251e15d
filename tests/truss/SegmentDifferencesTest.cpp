// SegmentDifferencesTest.cpp - the P6 and P5 plug-ins beside the P3/P4 plug-in, as
// the host loads them: the keys and queries each answers, the scenario line that P6
// hands to the host, P6 sun tracking, P6's fixed attachment point and its rig.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hostsim/host/draw.h"
#include "hostsim/host/world.h"

using namespace hostsim;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

// The P6 rig's animation ids, in creation order.
constexpr UINT kP6Motors = 2;
constexpr UINT kP6AbBga = 5;
constexpr UINT kP6CdBga = 6;
constexpr UINT kP6Radiator = 7;
constexpr UINT kP6Animations = 8;

class SegmentDifferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        World& w = TheWorld();
        w.Clear();
        w.SetFolders({TRUSS_SOURCE_DIR, TRUSS_MODULE_DIR, {}});
        w.SetTimeAcceleration(1.0);
        w.PlaceEarth(_V(0, 0, 0));
        w.PlaceSun(_V(1.496e11, 0, 0));
    }
    void TearDown() override {
        World& w = TheWorld();
        w.SetTrace(nullptr);
        w.SetWarnings(nullptr);
        w.SetTimeAcceleration(1.0);
        w.Clear();
    }

    /// A segment of one of the three plug-ins as the host creates it, pinned 400 km up.
    static const Vessel& Segment(const std::string& cls, const std::string& name) {
        const Vessel& v = TheWorld().CreateVessel(name, cls);
        TheWorld().PlaceVessel(v, _V(0, 6778000, 0));
        v.callbacks()->clbkPostCreation();
        return v;
    }
    /// clbkConsumeBufferedKey with the key state's byte of heldKey (if any) at 0x80.
    static int Key(const Vessel& v, DWORD code, bool down, int heldKey = -1) {
        char kstate[256] = {};
        if (heldKey >= 0) kstate[heldKey] = static_cast<char>(0x80);
        return v.callbacks()->clbkConsumeBufferedKey(code, down, kstate);
    }
};

/// Exactly the same vector.
bool Same(const VECTOR3& a, const VECTOR3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

struct Answers {
    DWORD code;
    int p34, p6, p5;
};

// Queries change nothing and answer alike whatever down and the key state: P6 has no
// SARJ query, P5 answers none.
TEST_F(SegmentDifferencesTest, QueriesOfTheThreeSegments) {
    const Vessel& p34 = Segment("kvt_trs34", "P34");
    const Vessel& p6 = Segment("kvt_trs6", "P6");
    const Vessel& p5 = Segment("kvt_trs5", "P5");
    const Answers cases[] = {
        {2300, 0, 0, 0}, {2301, 1, 1, 0}, {2302, 1, 1, 0}, {2303, 1, 0, 0},
        {2304, 1, 1, 0}, {2305, 1, 1, 0}, {2306, 1, 1, 0},
    };
    for (const Answers& c : cases) {
        SCOPED_TRACE(c.code);
        for (bool down : {false, true}) {
            for (int held : {-1, OAPI_KEY_LSHIFT, OAPI_KEY_RCONTROL, OAPI_KEY_LALT}) {
                EXPECT_EQ(Key(p34, c.code, down, held), c.p34);
                EXPECT_EQ(Key(p6, c.code, down, held), c.p6);
                EXPECT_EQ(Key(p5, c.code, down, held), c.p5);
            }
        }
    }
}

// Commands, each on fresh closed segments: P6 takes no SARJ key, P5 only N and M; and
// no segment takes a command released or with a shift, Ctrl or Alt key held.
TEST_F(SegmentDifferencesTest, CommandsOfTheThreeSegments) {
    const Answers cases[] = {
        {OAPI_KEY_G, 2, 2, 0},       {OAPI_KEY_K, 1, 1, 0},       {OAPI_KEY_N, 1, 1, 1},
        {OAPI_KEY_M, 1, 1, 1},       {OAPI_KEY_NUMPAD1, 1, 0, 0}, {OAPI_KEY_NUMPAD2, 1, 0, 0},
        {OAPI_KEY_NUMPAD3, 1, 0, 0}, {OAPI_KEY_NUMPAD4, 1, 1, 0}, {OAPI_KEY_NUMPAD5, 1, 1, 0},
        {OAPI_KEY_NUMPAD6, 1, 1, 0}, {OAPI_KEY_NUMPAD7, 1, 1, 0}, {OAPI_KEY_NUMPAD8, 1, 1, 0},
        {OAPI_KEY_NUMPAD9, 1, 1, 0}, {OAPI_KEY_P, 0, 0, 0},       {2307, 0, 0, 0},
    };
    for (const Answers& c : cases) {
        SCOPED_TRACE(c.code);
        TheWorld().Clear();
        const Vessel& p34 = Segment("kvt_trs34", "P34");
        const Vessel& p6 = Segment("kvt_trs6", "P6");
        const Vessel& p5 = Segment("kvt_trs5", "P5");
        for (const Vessel* v : {&p34, &p6, &p5}) {
            EXPECT_EQ(Key(*v, c.code, false), 0) << v->name << " up";
            for (int held : {OAPI_KEY_LSHIFT, OAPI_KEY_RSHIFT, OAPI_KEY_LCONTROL, OAPI_KEY_RCONTROL, OAPI_KEY_LALT,
                             OAPI_KEY_RALT})
                EXPECT_EQ(Key(*v, c.code, true, held), 0) << v->name << " with key " << held << " held";
        }
        EXPECT_EQ(Key(p34, c.code, true), c.p34);
        EXPECT_EQ(Key(p6, c.code, true), c.p6);
        EXPECT_EQ(Key(p5, c.code, true), c.p5);
    }
}

// Each segment is a VESSEL3 (interface version 2): the host draws its HUD through the
// Sketchpad callback, which answers true after the host's own items; none draws through
// the device context alone (no warning).
TEST_F(SegmentDifferencesTest, EachSegmentDrawsItsHudThroughTheSketchpad) {
    std::vector<std::string> warnings;
    TheWorld().SetWarnings([&](const std::string& line) { warnings.push_back(line); });
    const struct {
        const char* cls;
        std::size_t lines;
    } cases[] = {{"kvt_trs34", 10}, {"kvt_trs6", 9}, {"kvt_trs5", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        const Vessel& v = Segment(c.cls, std::string("S") + c.cls);
        ASSERT_EQ(v.iface->Version(), 2);
        Drawing d;
        HDC hdc = BeginDrawing(d);
        RecordingSketchpad skp(hdc);
        const HUDPAINTSPEC hps = HudPaintSpec(1024, 768);
        EXPECT_TRUE(static_cast<VESSEL3*>(v.callbacks())->clbkDrawHUD(1, &hps, &skp));
        EndDrawing(d);
        ASSERT_FALSE(d.items.empty());
        EXPECT_EQ(d.items.front().kind, DrawItem::Kind::HostHud);
        EXPECT_EQ(d.TextLines().size(), c.lines);
        EXPECT_EQ(DrawHud(v, 1024, 768).TextLines(), d.TextLines());
    }
    EXPECT_TRUE(warnings.empty());
}

// A P4ROT line is no P6 line: P6 hands it to the host's reader with the lines the host
// owns, where the P3/P4 segment takes it.
TEST_F(SegmentDifferencesTest, P6HandsTheSarjLineToTheHost) {
    const struct {
        const char* cls;
        std::vector<std::string> handedOver;
    } cases[] = {
        {"kvt_trs34", {"ParseScenarioLineEx(\"STATUS Orbiting Earth\")"}},
        {"kvt_trs6",
         {"ParseScenarioLineEx(\"P4ROT 2 0.25\")", "ParseScenarioLineEx(\"STATUS Orbiting Earth\")"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        TheWorld().Clear();
        const Vessel& v = Segment(c.cls, "S");
        std::vector<std::string> handedOver;
        TheWorld().SetTrace([&](const std::string& line) {  // "NAME: call"
            const std::size_t call = line.find("ParseScenarioLineEx");
            if (call != std::string::npos) handedOver.push_back(line.substr(call));
        });
        TheWorld().LoadVesselLines(v, {"P4ROT 2 0.25", "STATUS Orbiting Earth", "SOLPROT 1 0.5 2 0.25"});
        TheWorld().SetTrace(nullptr);
        EXPECT_EQ(handedOver, c.handedOver);
    }
}

// With time acceleration 10000 both gimbals are set straight onto psi = atan2(Lx, Lz),
// brought into 0 to 2 pi with the full-precision pi; Ly plays no part.
TEST_F(SegmentDifferencesTest, P6GimbalsAimAtTheSunByItsXAndZ) {
    const VECTOR3 sunDirections[] = {{1, 0, 0}, {1, 3, 1}, {0, -2, -1}, {-1, 0, -2}, {-0.3, 0.1, -1}};
    bool fullPiCounted = false;
    for (const VECTOR3& dir : sunDirections) {
        SCOPED_TRACE(::testing::Message() << "Sun along " << dir.x << " " << dir.y << " " << dir.z);
        World& w = TheWorld();
        w.Clear();
        const Vessel& p6 = Segment("kvt_trs6", "P6");
        w.LoadVesselLines(p6, {"AUTOSUN 1"});
        w.PlaceSun(p6.pos + dir * 1e11);
        w.SetTimeAcceleration(10000.0);
        w.Frame(0.0);

        VECTOR3 l;
        p6.iface->Global2Local(w.Sun().pos, l);
        double psi = std::atan2(l.x, l.z);
        if (psi < 0.0) psi += 2.0 * PI;
        const double expected = psi / (2.0 * PI);
        EXPECT_EQ(p6.animations.at(kP6AbBga).state, expected);
        EXPECT_EQ(p6.animations.at(kP6CdBga).state, expected);
        // The P3/P4 segment's rounded pi would land elsewhere for a Sun on the -x side.
        const double rounded = 3.14159265358979;
        double psiRounded = std::atan2(l.x, l.z);
        if (psiRounded < 0.0) psiRounded += 2.0 * rounded;
        if (psiRounded * 0.1591549430918955 != expected) fullPiCounted = true;
    }
    EXPECT_TRUE(fullPiCounted) << "no case tells the full pi from the rounded one";
}

// The P6 parent attachment point stands where an unturned P3/P4 segment's does and
// stays there through tracking, gimbal turns, a deployment and a stow, while the P3/P4
// segment's point follows the SARJ that the same lines turn.
TEST_F(SegmentDifferencesTest, P6ParentAttachmentPointNeverMoves) {
    World& w = TheWorld();
    const Vessel& p34 = Segment("kvt_trs34", "P34");
    const Vessel& p6 = Segment("kvt_trs6", "P6");
    const AttachPoint unturned = *p34.childPoints.at(0);
    const std::vector<std::string> lines = {"AUTOSUN 1", "DEPLOY 2", "P4ROT 1 0.25", "MOTORS 1 1",
                                            "SOLPAB 1 1 1", "SOLPCD 1 1 1", "RAD 1 1", "SOLPROT 1 0.1 2 0.2"};
    w.LoadVesselLines(p34, lines);
    w.LoadVesselLines(p6, lines);
    w.SetTimeAcceleration(100.0);
    auto expectUnmoved = [&](const char* when) {
        const AttachPoint& mp = *p6.childPoints.at(0);
        EXPECT_EQ(mp.id, "MP") << when;
        EXPECT_TRUE(Same(mp.pos, unturned.pos) && Same(mp.dir, unturned.dir) && Same(mp.rot, unturned.rot)) << when;
    };
    expectUnmoved("after loading");
    for (int i = 0; i < 50; ++i) w.Frame(1.0);
    expectUnmoved("tracking");
    EXPECT_FALSE(Same(p34.childPoints.at(0)->pos, unturned.pos)) << "the P3/P4 point follows its SARJ";
    ASSERT_EQ(Key(p6, OAPI_KEY_K, true), 1);
    ASSERT_EQ(Key(p6, OAPI_KEY_NUMPAD4, true), 1);
    for (int i = 0; i < 50; ++i) w.Frame(1.0);
    expectUnmoved("gimbal turning");
    ASSERT_EQ(Key(p6, OAPI_KEY_G, true), 4);  // stow
    for (int i = 0; i < 100 && Key(p6, 2301, false) != 1; ++i) w.Frame(10.0);
    EXPECT_EQ(Key(p6, 2301, false), 1) << "closed";
    expectUnmoved("stowed");
}

// The P6 rig: eight animations, 406 components, groups 8 and 9 in none. Nothing turns
// the whole structure: the arm linkages and radiator chains hang on the vessel itself,
// so each moves with its own animation alone, and groups 8 and 9 never move.
TEST_F(SegmentDifferencesTest, P6RigStartsAtTheVesselItself) {
    World& w = TheWorld();
    const Vessel& p6 = Segment("kvt_trs6", "P6");
    ASSERT_EQ(p6.animations.size(), kP6Animations);
    std::vector<std::size_t> counts;
    for (const Animation& a : p6.animations) counts.push_back(a.components.size());
    EXPECT_EQ(counts, (std::vector<std::size_t>{21, 21, 12, 167, 167, 1, 1, 16}));
    EXPECT_EQ(p6.components.size(), 406u);
    EXPECT_EQ(w.UnanimatedGroups(p6, 0, 405), (std::vector<UINT>{8, 9}));

    const struct {
        UINT group;
        UINT anim;
    } roots[] = {{26, kP6Motors}, {25, kP6Motors}, {19, kP6Motors}, {18, kP6Motors}, {0, kP6Radiator},
                 {17, kP6Radiator}};
    std::vector<UINT> parentless;
    for (const AnimComponent& c : p6.components)
        if (c.parent == nullptr) parentless.push_back(c.trans->grp[0]);
    EXPECT_EQ(parentless, (std::vector<UINT>{26, 25, 19, 18, 0, 17}));

    const VECTOR3 probe = _V(0.3, -7.0, 11.0);  // m, on none of the rig's axes
    auto moved = [&](UINT group) { return dist(w.GroupTransformOf(p6, 0, group).apply(probe), probe) > 1e-9; };
    for (UINT g = 0; g <= 405; ++g) EXPECT_FALSE(moved(g)) << "all states 0, group " << g;
    for (UINT a = 0; a < kP6Animations; ++a) {
        SCOPED_TRACE(::testing::Message() << "animation " << a << " at 0.9");
        for (UINT b = 0; b < kP6Animations; ++b) p6.iface->SetAnimation(b, b == a ? 0.9 : 0.0);
        for (const auto& r : roots) EXPECT_EQ(moved(r.group), r.anim == a) << "group " << r.group;
        EXPECT_FALSE(moved(8));
        EXPECT_FALSE(moved(9));
    }
}

}  // namespace
