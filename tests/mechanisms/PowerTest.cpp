// PowerTest.cpp - the array power output: the Sun's angle, the rear face, the Earth's
// shadow and its soft edge, reflected light, deployed wings, finite results in odd
// places, the rounding of the power value and the wandering power factors.
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "ArrayStateBits.h"
#include "MechanismKit.h"

namespace mechtest {
namespace {

constexpr double kSunDistance = 1.496e11;  // m
constexpr double kDirect = 29.6832;        // kW
constexpr double kReflected = 10.3891;     // kW
constexpr double kShadowRadius = 6376010;  // m
constexpr double kFactor = 0.999;

class PowerTest : public RigTest {
protected:
    void SetUp() override {
        RigTest::SetUp();
        s.abStage = s.cdStage = Deployed;
        s.abFactor = s.cdFactor = kFactor;
    }
    /// The vessel at pos, the Sun straight along +x from it.
    void Place(const VECTOR3& pos) {
        hostsim::TheWorld().PlaceVessel(*v, pos);
        hostsim::TheWorld().PlaceSun(pos + _V(kSunDistance, 0, 0));
    }
    double Power(double abBga, const ArrayTraits& t = kP34Traits) {
        s.abBga = abBga;
        UpdateWingPower(s, t, *v->iface);
        return s.abPower;
    }
};

/// A place, a gimbal state (the Sun lies along +x of an unturned vessel) and the power.
struct PowerCase {
    const char* what;
    VECTOR3 pos;
    double abBga;
    double expected;  // kW
};

TEST_F(PowerTest, WingPowerFollowsSunAngleShadowAndAlbedo) {
    const double edgeAngle = std::asin(kShadowRadius / 7e6);  // apparent radius of the shadowing sphere
    auto around = [](double angle) { return _V(-7e6 * std::cos(angle), -7e6 * std::sin(angle), 0); };
    const PowerCase cases[] = {
        {"square to the Sun over the night side", {-1e6, 7e6, 0}, 0.25, kDirect * kFactor},
        {"edge-on", {-1e6, 7e6, 0}, 0.0, 0.0},
        {"rear face square to the Sun", {-1e6, 7e6, 0}, 0.75, 0.3 * kDirect * kFactor},
        {"rear face 60 degrees off", {-1e6, 7e6, 0}, 330.0 / 360.0, 0.3 * 0.5 * kDirect * kFactor},
        {"deep in the shadow", {-7e6, 0, 0}, 0.25, 0.0},
        {"shadow's inner edge", around(edgeAngle - 0.0045), 0.25, 0.0},
        {"half-lit edge", around(edgeAngle), 0.25, 0.5 * kDirect * kFactor},
        {"shadow's outer edge", around(edgeAngle + 0.0045), 0.25, kDirect * kFactor},
        {"below the Sun: reflected light on the rear face", {7e6, 0, 0}, 0.25,
         (kDirect + kReflected * 0.3) * kFactor},
        {"below the Sun, facing the Earth", {7e6, 0, 0}, 0.75, (0.3 * kDirect + kReflected) * kFactor},
    };
    for (const PowerCase& c : cases) {
        SCOPED_TRACE(c.what);
        Place(c.pos);
        EXPECT_NEAR(Power(c.abBga), c.expected, 1e-9);
        EXPECT_NEAR(Power(c.abBga, kP6Traits), c.expected, 1e-9);
    }
}

TEST_F(PowerTest, SarjTurnsTheWingNormal) {
    hostsim::TheWorld().PlaceVessel(*v, _V(7e6, -1e6, 0));
    hostsim::TheWorld().PlaceSun(v->pos + _V(0, kSunDistance, 0));  // Sun along +y, over the night side
    s.sarj = 0.25;
    EXPECT_NEAR(Power(0.25), kDirect * kFactor, 1e-9);
    EXPECT_NEAR(Power(0.25, kP6Traits), 0.0, 1e-9);  // no SARJ: the normal stays in x-z
}

TEST_F(PowerTest, OnlyDeployedWingsDeliver) {
    Place(_V(-1e6, 7e6, 0));
    s.cdBga = 0.25;
    s.abStage = Deploying;
    Power(0.25);
    EXPECT_EQ(s.abPower, 0.0);
    EXPECT_NEAR(s.cdPower, kDirect * kFactor, 1e-9);
    s.cdStage = Stowing;
    Power(0.25);
    UpdatePowerValue(s);
    EXPECT_EQ(s.abPower, 0.0);
    EXPECT_EQ(s.cdPower, 0.0);
    EXPECT_EQ(s.powerValue, 0);
}

TEST_F(PowerTest, NearlyInLineWithSunAndEarthThePowerStaysFinite) {
    // Here the cosine of the angle between the Sun and the Earth, as computed, is just below -1.
    hostsim::TheWorld().PlaceSun(_V(141749972006.1066, -467338879.08548087, 603652733.9929671));
    hostsim::TheWorld().PlaceVessel(*v, _V(7468391.155348985, -24622.71774531534, 31804.695801005808));
    const VECTOR3 q = v->pos - hostsim::TheWorld().Sun().pos;
    ASSERT_LT(dotp(q, v->pos) / (length(q) * length(v->pos)), -1.0);
    Power(0.25);
    EXPECT_TRUE(std::isfinite(s.abPower));
    EXPECT_GT(s.abPower, (kDirect + 0.3 * kReflected - 0.01) * kFactor);  // full sunlight below the Sun
    UpdatePowerValue(s);
    EXPECT_GT(s.powerValue, 0);
}

TEST_F(PowerTest, OddPlacesGiveFinitePower) {
    struct OddCase {
        const char* what;
        VECTOR3 vessel, sun;
        double expected;
    };
    const OddCase cases[] = {
        {"at the Sun's centre", {-1e6, 7e6, 0}, {-1e6, 7e6, 0}, 0.0},
        {"at the Earth's centre", {0, 0, 0}, {kSunDistance, 0, 0}, 0.0},
        {"inside the shadowing sphere", {6e6, 0, 0}, {kSunDistance, 0, 0}, 0.0},
    };
    for (const OddCase& c : cases) {
        SCOPED_TRACE(c.what);
        hostsim::TheWorld().PlaceVessel(*v, c.vessel);
        hostsim::TheWorld().PlaceSun(c.sun);
        for (double bga : {0.0, 0.25, 0.5, 0.75}) {
            EXPECT_EQ(Power(bga), c.expected);
            UpdatePowerValue(s);
            EXPECT_EQ(s.powerValue, 0);
        }
    }
}

TEST_F(PowerTest, WithoutSunOrEarthNoPower) {
    Place(_V(-1e6, 7e6, 0));
    const struct {
        const char* sun;
        const char* earth;
    } names[] = {{"Elsewhere", "Earth"}, {"Sun", "Elsewhere"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.sun);
        hostsim::TheWorld().NameBodies(n.sun, n.earth);
        EXPECT_EQ(Power(0.25), 0.0);
        EXPECT_EQ(s.cdPower, 0.0);
    }
    hostsim::TheWorld().NameBodies("Sun", "Earth");
}

/// A frame of an array segment run through its callbacks, and the same frame run as
/// the free steps in the callbacks' order, each reading the host afresh.
struct FrameCase {
    const char* what;
    const ArrayTraits* traits;
    double accel;          // time acceleration: 10000 snaps every joint onto its target
    double sarj, ab, cd;   // joint states at the start
    int autoSun;
    double step;           // s
    bool skipPreStep;      // the post-step alone (the host moved the vessel since the pre-step)
};

TEST_F(PowerTest, AFramePowersTheWingsFromTheSunOfItsStartAndTheJointsAsTheyStand) {
    // Sun tracking reads the Sun's place in the pre-step and the power uses it in the
    // post-step: a frame must give what reading it twice gives, the power from the joints
    // as the post-step leaves them (snapped or driven), never from the targets. Between
    // frames the vessel turns, so a place kept from an earlier frame would show.
    const FrameCase cases[] = {
        {"P3/P4, tracking snaps every joint", &kP34Traits, 10000, 0.3, 0.6, 0.9, 1, 0.05, false},
        {"P3/P4, tracking drives the joints", &kP34Traits, 1, 0.3, 0.6, 0.9, 1, 0.05, false},
        {"P3/P4, tracking off", &kP34Traits, 1, 0.3, 0.6, 0.9, 0, 0.05, false},
        {"P6, tracking snaps", &kP6Traits, 10000, 0.0, 0.2, 0.4, 1, 0.05, false},
        {"P3/P4, frames of no time", &kP34Traits, 10000, 0.3, 0.6, 0.9, 1, 0.0, false},
        {"P3/P4, a post-step alone", &kP34Traits, 10000, 0.3, 0.6, 0.9, 1, 0.05, true},
    };
    hostsim::World& w = hostsim::TheWorld();
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        w.SetTimeAcceleration(c.accel);
        TestArray seg(*v, *c.traits);
        ArrayState& a = seg.S();
        a.abStage = a.cdStage = a.motorsStage = a.radStage = Deployed;
        a.deploy = Open;
        a.autoSun = c.autoSun;
        a.sarj = c.sarj;
        a.abBga = c.ab;
        a.cdBga = c.cd;
        a.abBgaAnim = s.abBgaAnim;
        a.cdBgaAnim = s.cdBgaAnim;
        a.sarjAnim = s.sarjAnim;
        a.abFactor = a.cdFactor = kFactor;
        a.abFactorTarget = a.cdFactorTarget = 0.5;  // far off: no target drawn in these frames
        a.abTargetFlag = a.cdTargetFlag = 1;
        double t = 100.0;
        for (int frame = 0; frame < 20; ++frame) {
            w.PlaceVessel(*v, _V(7e6, 1e5 * frame, 0), hostsim::RotationFromEuler(_V(7.0 * frame, 3.0 * frame, 11.0 * frame)));
            ArrayState expected = a;
            if (!c.skipPreStep) {
                if (expected.autoSun == 1) TrackSun(expected, *c.traits, *v->iface);
                StepDeploymentSequence(expected);
                seg.clbkPreStep(t, c.step, 51544.5);
            }
            MoveStages(expected, *v->iface, c.step);
            DriveJoints(expected, *c.traits, *v->iface, c.step);
            UpdateWingPower(expected, *c.traits, *v->iface);
            DriftPowerFactors(expected);
            UpdatePowerValue(expected);
            seg.clbkPostStep(t + c.step, c.step, 51544.5);
            t += c.step;
            ASSERT_GT(a.abPower, 0.0) << frame;
            EXPECT_EQ(FirstDifference(a, expected), "") << "frame " << frame;
        }
    }
    w.SetTimeAcceleration(1.0);
}

TEST_F(PowerTest, PowerValueRoundsToTheNearestWatt) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double ab, cd;  // kW
        int expected;   // W
    } cases[] = {
        {2.0625, 0.0, 2063}, {2.062, 0.0, 2062}, {1.0, 1.0625, 2063}, {0.0004999, 0.0, 0}, {0.0, 0.0, 0},
        {59.3664, 59.3664, 118733}, {1e12, 0.0, INT_MAX}, {std::nan(""), 1.0, 0}, {inf, 0.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ab);
        s.abPower = c.ab;
        s.cdPower = c.cd;
        UpdatePowerValue(s);
        EXPECT_EQ(s.powerValue, c.expected);
    }
}

TEST_F(PowerTest, AFactorStepsTowardItsTargetAndDrawsANewOneOnceAtOrPastIt) {
    constexpr double kStep = 0.0000002;
    const struct {
        double factor, target;
        double expected;
        int flag;
    } cases[] = {
        {0.999, 0.999, 0.999 - kStep, 0},  // at the target: down, and so past it
        {0.9995, 0.999, 0.9995 - kStep, 1},
        {0.9985, 0.999, 0.9985 + kStep, 1},
        {0.9989999, 0.999, 0.9989999 + kStep, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        s.abFactor = s.cdFactor = c.factor;
        s.abFactorTarget = s.cdFactorTarget = c.target;
        s.abTargetFlag = s.cdTargetFlag = 1;
        DriftPowerFactors(s);
        EXPECT_EQ(s.abFactor, c.expected);
        EXPECT_EQ(s.cdFactor, c.expected);
        EXPECT_EQ(s.abTargetFlag, c.flag);
        EXPECT_EQ(s.cdTargetFlag, c.flag);
        EXPECT_EQ(s.abFactorTarget, c.target);
    }
}

TEST_F(PowerTest, PowerFactorsAreDrawnOnceEachAndStayWithinTheirBounds) {
    hostsim::World& w = hostsim::TheWorld();
    w.QueueRand({0.25, 0.75});
    const int before = w.RandCalls();
    DrawPowerFactors(s);
    EXPECT_EQ(w.RandCalls() - before, 2);
    EXPECT_DOUBLE_EQ(s.abFactor, 0.9995);
    EXPECT_DOUBLE_EQ(s.cdFactor, 0.9985);
    EXPECT_EQ(s.abTargetFlag, 0);
    EXPECT_EQ(s.cdTargetFlag, 0);

    w.QueueRand({0.0, 1.0});  // the first targets: 1 and 0.998, the bounds themselves
    double lowest = 1.0, highest = 0.0;
    int targets = 0;
    for (int frame = 0; frame < 2000000; ++frame) {
        targets += (s.abTargetFlag == 0) + (s.cdTargetFlag == 0);
        DriftPowerFactors(s);
        lowest = std::min({lowest, s.abFactor, s.cdFactor});
        highest = std::max({highest, s.abFactor, s.cdFactor});
    }
    EXPECT_GE(lowest, 0.998 - 0.0000002);
    EXPECT_LE(highest, 1.0 + 0.0000002);
    EXPECT_GT(targets, 100);  // the factors wander: new targets keep being drawn
}

}  // namespace
}  // namespace mechtest
