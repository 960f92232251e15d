// LifecycleTest.cpp - the P3/P4 plug-in as the host drives it: module entry points (every
// segment plug-in's vessels created and destroyed), the definition, the scenario lines it
// writes and reads back, and the animations put where the state says after loading and
// at post-creation.
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SegmentWorld.h"

using namespace hostsim;
using namespace segmenttest;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

const std::vector<std::string> kDefaultLines = {
    "  AUTOSUN 0",         "  DEPLOY 0",      "  P4ROT 0 0.0000", "  MOTORS 0 0.0000", "  SOLPAB 0 0.0000 0.0000",
    "  SOLPCD 0 0.0000 0.0000", "  RAD 0 0.0000", "  SOLPROT 0 0.0000 0 0.0000",
};

/// The names of the recorded definition calls, in order.
std::vector<std::string> CallNames(const Vessel& v) {
    std::vector<std::string> names;
    for (const DefinitionCall& c : v.definition) names.push_back(c.name);
    return names;
}

/// The animation states by id (AB mast, CD mast, SARJ, motors, AB blanket, CD
/// blanket, AB BGA, CD BGA, radiator).
std::vector<double> AnimStates(const Vessel& v) {
    std::vector<double> s;
    for (const Animation& a : v.animations) s.push_back(a.state);
    return s;
}

using LifecycleTest = SegmentWorld;

TEST_F(LifecycleTest, ExitWithNullDoesNothingAndSegmentsComeAndGo) {
    // Each segment module's vessels created and destroyed, with and without state: the
    // sanitizer build checks that every transform is deleted exactly once, as its own type.
    const struct {
        const char* cls;
        std::vector<std::string> lines;
    } cases[] = {
        {"kvt_trs34", {"DEPLOY 1", "MOTORS 3 0.5"}},
        {"kvt_trs6", {"DEPLOY 1", "MOTORS 3 0.5"}},
        {"kvt_trs5", {}},
    };
    for (const auto& c : cases) {
        TheWorld().LoadModule(c.cls).ovcExit(nullptr);
        for (int i = 0; i < 3; ++i) {
            const Vessel& bare = TheWorld().CreateVessel("Bare" + std::to_string(i), c.cls);
            const Vessel& used = TheWorld().CreateVessel("Used" + std::to_string(i), c.cls);
            used.callbacks()->clbkPostCreation();
            if (!c.lines.empty()) TheWorld().LoadVesselLines(used, c.lines);
            TheWorld().Frame(1.0);
            TheWorld().DeleteVessel(bare);
            TheWorld().DeleteVessel(used);
        }
        EXPECT_TRUE(TheWorld().VesselCount() == 0u) << c.cls;
    }
}

TEST_F(LifecycleTest, TheDefinitionInItsOrder) {
    const Vessel& v = P34("P34");
    std::vector<std::string> names = CallNames(v);
    const std::vector<std::string> expected = {
        "oapiRand",        "oapiRand",          "SetCW",    "SetRotDrag",       "GetFlightModel",
        "SetPitchMomentScale", "SetBankMomentScale", "SetTrimScale", "AddMesh", "SetMeshVisibilityMode",
        "SetPMI",          "SetCrossSections",  "SetSurfaceFrictionCoeff", "SetTouchdownPoints",
        "CreateAttachment", "AddReentryStream"};
    EXPECT_EQ(names, expected);
    const std::map<std::string, std::vector<double>> values = {
        {"SetCW", {0.3, 0.4, 0.6, 0.6}},
        {"SetRotDrag", {1, 1, 1}},
        {"SetPitchMomentScale", {0.001}},
        {"SetBankMomentScale", {0.001}},
        {"SetTrimScale", {0.1}},
        {"SetMeshVisibilityMode", {0, 3}},
        {"SetPMI", {9, 9, 2}},
        {"SetCrossSections", {26, 30, 10}},
        {"SetSurfaceFrictionCoeff", {0.5, 0.5}},
        {"SetTouchdownPoints", {0, -1, 9, -2, -1, -8, 2, -1, -8}},
        {"AddMesh", {}},  // no offset vector
        // flags, size, rate, velocity, spread, lifetime, growth, slow-down, emissive,
        // square root level map, level range, logarithmic atmosphere map, its range,
        // the default texture
        {"AddReentryStream", {0, 10, 40, 0, 0.001, 0.5, 4, 0.2, 0, 4, 0, 1, 2, 6e7, 5e15, 0}},
    };
    for (const DefinitionCall& c : v.definition) {
        const auto it = values.find(c.name);
        if (it != values.end()) {
            EXPECT_EQ(c.values, it->second) << c.name;
        }
        if (c.name == "oapiRand") {
            EXPECT_EQ(c.components, 407) << "the rig comes first";
        }
        if (c.name == "AddMesh") {
            EXPECT_EQ(c.text, "KVT_TRS/kvt_trs34");
        }
    }
    ASSERT_EQ(v.childPoints.size(), 1u);
    const AttachPoint& mp = *v.childPoints[0];
    EXPECT_EQ(mp.id, "MP");
    EXPECT_FALSE(mp.loose);
    EXPECT_LT(dist(mp.pos, {-1.46, -0.8, 4.051}), 1e-12);
    EXPECT_LT(dist(mp.dir, {0, 0, 1}), 1e-12);
    EXPECT_LT(dist(mp.rot, {0, 1, 0}), 1e-12);
}

TEST_F(LifecycleTest, FlightModelZeroLeavesTheMomentScales) {
    std::vector<std::string> names = CallNames(P34("Easy", 0));
    for (const std::string& n : names) {
        EXPECT_NE(n, "SetPitchMomentScale");
        EXPECT_NE(n, "SetBankMomentScale");
    }
}

TEST_F(LifecycleTest, ANewSegmentSavesTheDefaults) {
    const Vessel& v = P34("P34");
    EXPECT_EQ(StateLines(v), kDefaultLines);
    EXPECT_EQ(AnimStates(v), std::vector<double>(9, 0.0));
}

TEST_F(LifecycleTest, ABlockWithoutOurKeysKeepsTheDefaults) {
    const Vessel& v = P34("P34");
    TheWorld().LoadVesselLines(v, {"STATUS Orbiting Earth", "RPOS 7000000 0 0", "SOMETHING 1 2"});
    EXPECT_EQ(StateLines(v), kDefaultLines);
}

TEST_F(LifecycleTest, LoadingRestoresFourDecimalsAndSetsEveryAnimation) {
    const Vessel& v = P34("P34");
    TheWorld().LoadVesselLines(v, {"AUTOSUN 1", "DEPLOY 4", "P4ROT 2 0.123456", "MOTORS 1 1",
                                   "SOLPAB 3 0.44444 0.77777", "SOLPCD 2 0.5 0.70710678", "RAD 0 0.00004",
                                   "SOLPROT 1 0.99994 2 0.25"});
    const std::vector<std::string> saved = {
        "  AUTOSUN 1",  "  DEPLOY 4",   "  P4ROT 2 0.1235",  "  MOTORS 1 1.0000", "  SOLPAB 3 0.4444 0.7778",
        "  SOLPCD 2 0.5000 0.7071", "  RAD 0 0.0000", "  SOLPROT 1 0.9999 2 0.2500"};
    EXPECT_EQ(StateLines(v), saved);
    EXPECT_EQ(AnimStates(v), (std::vector<double>{0.77777, 0.70710678, 0.123456, 1.0, 0.44444, 0.5, 0.99994, 0.25,
                                                  0.00004}));

    // What was saved reads back to the same lines.
    const Vessel& again = P34("Again");
    std::vector<std::string> lines = TheWorld().SavedLines(v);
    TheWorld().LoadVesselLines(again, lines);
    EXPECT_EQ(StateLines(again), saved);
}

TEST_F(LifecycleTest, PostCreationPutsTheAnimationsWhereTheStateSays) {
    const Vessel& v = P34("P34");
    TheWorld().LoadVesselLines(v, {"SOLPROT 0 0.5 0 0.25", "RAD 1 1.0"});
    v.iface->SetAnimation(6, 0.0);
    v.iface->SetAnimation(8, 0.0);
    v.callbacks()->clbkPostCreation();
    EXPECT_EQ(AnimStates(v), (std::vector<double>{0, 0, 0, 0, 0, 0, 0.5, 0.25, 1.0}));
}

TEST_F(LifecycleTest, ANonFiniteNumberInAScenarioNeverReachesTheState) {
    const Vessel& v = P34("P34");
    TheWorld().LoadVesselLines(v, {"DEPLOY 3", "SOLPROT 0 nan 0 INF", "RAD 1 1", "MOTORS 1 1",
                                   "SOLPAB 1 1 1", "SOLPCD 1 1 1", "P4ROT 0 -Infinity"});
    std::vector<std::string> lines = StateLines(v);
    EXPECT_EQ(lines[2], "  P4ROT 0 0.0000");
    EXPECT_EQ(lines[7], "  SOLPROT 0 0.0000 0 0.0000");
    // So the stow is not stalled by gimbals that never reach 0.
    for (int i = 0; i < 400; ++i) TheWorld().Frame(1.0);
    EXPECT_EQ(StateLines(v)[1], "  DEPLOY 0");
}

// Finite but absurd states read from a scenario (nothing is range-checked on reading) are
// kept as read, and nothing the segment computes from them becomes infinite or NaN: the
// masts, the wings' power, the parent point that follows the SARJ, and the saved lines.
TEST_F(LifecycleTest, AbsurdFiniteStatesKeepEveryComputedValueFinite) {
    for (const char* cls : {"kvt_trs34", "kvt_trs6"}) {
        SCOPED_TRACE(cls);
        TheWorld().Clear();
        const Vessel& v = TheWorld().CreateVessel("Seg", cls);
        TheWorld().SetCircularOrbit(v, 400e3, 51.6);
        TheWorld().LoadVesselLines(v, {"DEPLOY 1", "SOLPCD 3 -1e308 0", "SOLPAB 1 1.7e308 0.5", "MOTORS 2 1e308",
                                       "RAD 3 -1.7e308", "P4ROT 0 1.7e308", "SOLPROT 0 -1.7e308 0 1e300"});
        v.callbacks()->clbkPostCreation();
        for (int i = 0; i < 5; ++i) TheWorld().Frame(600.0);
        for (const std::string& line : TheWorld().SavedLines(v)) {
            EXPECT_EQ(line.find("nan"), std::string::npos) << line;
            EXPECT_EQ(line.find("inf"), std::string::npos) << line;
        }
        for (const Animation& a : v.animations) EXPECT_TRUE(std::isfinite(a.state));
        for (const AttachPoint& p : v.points) {
            EXPECT_TRUE(std::isfinite(p.pos.x) && std::isfinite(p.pos.y) && std::isfinite(p.pos.z)) << p.id;
            EXPECT_TRUE(std::isfinite(p.rot.x) && std::isfinite(p.rot.y) && std::isfinite(p.rot.z)) << p.id;
        }
        char kstate[256] = {};
        EXPECT_GE(v.callbacks()->clbkConsumeBufferedKey(2300, false, kstate), 0);
        // Read as read where the state stays finite: the stopped CD gimbal keeps 1e300 turns.
        std::istringstream solprot(StateLines(v).back());
        std::string key;
        int abMotor = 0, cdMotor = 0;
        double ab = 0.0, cd = 0.0;
        solprot >> key >> abMotor >> ab >> cdMotor >> cd;
        EXPECT_EQ(key, "SOLPROT");
        EXPECT_EQ(ab, -1.7e308);
        EXPECT_EQ(cd, 1e300);
    }
}

}  // namespace
