// recorder_test.cpp - the host's shadow geometry and a turning vessel's attitude, the
// two host rules the demo's power record and its once-per-orbit truss rest on.
#include <cmath>

#include <gtest/gtest.h>

#include "hostsim/tools/record.h"
#include "hostsim/host/world.h"

namespace {

constexpr double kAU = 1.495978707e11;  // m

TEST(SunlitFraction, FullSunPenumbraAndUmbraAlongALineBehindTheEarth) {
    hostsim::World& w = hostsim::TheWorld();
    w.PlaceEarth(_V(0, 0, 0));
    w.PlaceSun(_V(kAU, 0, 0));
    const double r = 6771010.0;  // m from the Earth's centre
    // Angle beyond the Earth's limb at which the Sun's disc is half covered: the discs' centres
    // are then exactly the Earth's apparent radius apart.
    const double limb = std::asin(w.Earth().radius / r);
    struct Case {
        const char* name;
        double angle;  // from the anti-Sun direction, rad
        double lo, hi;
    } cases[] = {
        {"day side", PI / 2, 1.0, 1.0},
        {"midnight", 0.0, 0.0, 0.0},
        {"on the shadow's edge", limb, 0.45, 0.55},
        {"just inside the umbra", limb - 0.006, 0.0, 0.0},
        {"just outside the penumbra", limb + 0.006, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        const VECTOR3 pos = _V(-r * std::cos(c.angle), r * std::sin(c.angle), 0);
        const double f = hostsim::SunlitFraction(w, pos);
        EXPECT_GE(f, c.lo) << c.name;
        EXPECT_LE(f, c.hi) << c.name;
    }
    EXPECT_EQ(hostsim::SunlitFraction(w, _V(1000, 0, 0)), 0.0) << "inside the Earth";
}

TEST(Spin, AVesselTurningOncePerPeriodComesBackToItsAttitude) {
    hostsim::World& w = hostsim::TheWorld();
    w.Clear();
    hostsim::HostFolders folders;
    folders.root = TEST_DATA_DIR;
    w.SetFolders(folders);
    w.PlaceSun(w.Sun().pos);
    const hostsim::Vessel& v = w.CreateVessel("S", "PlainVessel");
    w.PlaceVessel(v, v.pos, hostsim::RotationFromEuler(_V(51.6, 0, 0)));
    const MATRIX3 start = v.rot;
    w.SetSpin(v, _V(0, 0, 2 * PI / 1000.0));  // one turn in 1000 s about the vessel's z axis
    for (int i = 0; i < 200; ++i) w.Frame(1.25);
    const VECTOR3 z = mul(v.rot, _V(0, 0, 1)), zStart = mul(start, _V(0, 0, 1));
    const VECTOR3 x = mul(v.rot, _V(1, 0, 0)), xStart = mul(start, _V(1, 0, 0));
    EXPECT_LT(length(z - zStart), 1e-12) << "the spin axis stays put";
    EXPECT_NEAR(dotp(x, xStart), std::cos(2 * PI / 4), 1e-9) << "a quarter turn after 250 s";
    for (int i = 0; i < 600; ++i) w.Frame(1.25);
    EXPECT_LT(length(mul(v.rot, _V(1, 0, 0)) - xStart), 1e-9) << "a whole turn after 1000 s";
    w.Clear();
}

}  // namespace
