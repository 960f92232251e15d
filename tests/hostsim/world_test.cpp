// world_test.cpp - the world: two-body motion, attitude angles, the Sun, random numbers,
// handles and the host's object functions.
#include <cstring>

#include "core_world.h"

using hostsim::Motion;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

constexpr double kMu = 3.986004418e14;  // m^3/s^2

double Energy(const VECTOR3& r, const VECTOR3& v) { return dotp(v, v) / 2 - kMu / length(r); }

TEST(Kepler, OneLongStepAgreesWithManyShortOnesAndKeepsTheOrbit) {
    struct Case {
        const char* name;
        VECTOR3 r, v;
    } cases[] = {
        {"circular", _V(6.771e6, 0, 0), _V(0, std::sqrt(kMu / 6.771e6), 0)},
        {"eccentric, inclined", _V(7.0e6, 0, 0), _V(0, 8500, 3000)},
        {"escaping", _V(7.0e6, 0, 0), _V(0, 12000, 0)},
    };
    for (const Case& k : cases) {
        VECTOR3 r1 = k.r, v1 = k.v, r2 = k.r, v2 = k.v;
        hostsim::PropagateKepler(r1, v1, kMu, 20000.0);
        for (int i = 0; i < 2000; ++i) hostsim::PropagateKepler(r2, v2, kMu, 10.0);
        EXPECT_LT(dist(r1, r2), 0.01) << k.name;
        EXPECT_NEAR(Energy(r1, v1), Energy(k.r, k.v), 1e-6 * std::fabs(Energy(k.r, k.v))) << k.name;
        ExpectNear(crossp(r1, v1), crossp(k.r, k.v), 1e-6 * length(crossp(k.r, k.v)), k.name);
    }
    // Many orbits in one step: 1000.5 periods of a circular orbit put it opposite its start.
    double a = 6.771e6;
    double period = 2 * PI * std::sqrt(a * a * a / kMu);
    VECTOR3 r = _V(a, 0, 0), v = _V(0, std::sqrt(kMu / a), 0);
    hostsim::PropagateKepler(r, v, kMu, 1000.5 * period);
    ExpectNear(r, _V(-a, 0, 0), 1e-2, "after 1000.5 periods");
}

TEST(Attitude, AnglesRoundTrip) {
    const VECTOR3 cases[] = {_V(0, 0, 0), _V(10, 20, 30), _V(-170, 89.5, 179), _V(45, -60, -120), _V(0, 90, 30)};
    for (const VECTOR3& a : cases) {
        MATRIX3 r = hostsim::RotationFromEuler(a);
        MATRIX3 back = hostsim::RotationFromEuler(hostsim::EulerFromRotation(r));
        ExpectNear(mul(back, _V(1, 2, 3)), mul(r, _V(1, 2, 3)), 1e-9);
    }
    // The convention: x angle first, then y, then z, each about the global axis.
    ExpectNear(mul(hostsim::RotationFromEuler(_V(90, 0, 0)), _V(0, 1, 0)), _V(0, 0, 1), 1e-12);
    ExpectNear(mul(hostsim::RotationFromEuler(_V(90, 0, 90)), _V(0, 1, 0)), _V(0, 0, 1), 1e-12);
    ExpectNear(mul(hostsim::RotationFromEuler(_V(0, 0, 90)), _V(1, 0, 0)), _V(0, 1, 0), 1e-12);
}

class WorldTest : public CoreWorld {};

TEST_F(WorldTest, FrameMovesEachKindOfVesselAndAdvancesTime) {
    const Vessel& pinned = world().CreateVessel("Pinned", "CoreHolder");
    const Vessel& drifting = world().CreateVessel("Drifting", "CoreHolder");
    const Vessel& orbiting = world().CreateVessel("Orbiting", "CoreHolder");
    world().PlaceVessel(pinned, _V(7e6, 0, 0));
    world().SetVelocity(pinned, _V(0, 100, 0));
    world().SetVelocity(drifting, _V(0, 100, 0));
    world().SetMotion(drifting, Motion::Drifting);
    world().SetCircularOrbit(orbiting, 400e3, 51.6);
    double mjd0 = world().Mjd();
    world().Frame(30.0);
    ExpectNear(pinned.pos, _V(7e6, 0, 0), 0.0);
    ExpectNear(drifting.pos, _V(0, 3000, 0), 1e-9);
    EXPECT_NEAR(length(orbiting.pos), 6371010.0 + 400e3, 1e-3);
    EXPECT_DOUBLE_EQ(world().SimTime(), 30.0);
    EXPECT_NEAR(world().Mjd(), mjd0 + 30.0 / 86400.0, 1e-9);
}

TEST_F(WorldTest, SunFollowsTheDateUnlessPlaced) {
    // Near the March equinox the Sun stands close to the vernal equinox direction (+x);
    // near the June solstice close to +y.
    world().SetDate(51623.5);  // 2000-03-20
    EXPECT_GT(unit(world().Sun().pos).x, 0.999);
    EXPECT_NEAR(length(world().Sun().pos), 1.496e11, 0.02e11);
    world().PlaceSun(_V(0, 0, 1e11));
    world().Frame(1.0);
    ExpectNear(world().Sun().pos, _V(0, 0, 1e11), 0.0);
    world().SetDate(51716.5);  // 2000-06-21: the Sun follows the date again
    world().Frame(1.0);
    EXPECT_GT(unit(world().Sun().pos).y, 0.999);
}

TEST_F(WorldTest, RandomNumbersAreTheHostsCLibrarysAndQueuedFirst) {
    // rand() / RAND_MAX of the host's C library: x = x * 214013 + 2531011, value bits 16
    // to 30. From seed 1, its first values are C's familiar 41, 18467, 6334.
    world().Seed(1);
    for (int v : {41, 18467, 6334}) EXPECT_EQ(oapiRand(), v / 32767.0);
    // The host seeds it with 12345; a seed is taken as an unsigned int (its low 32 bits).
    world().Seed(12345);
    EXPECT_EQ(oapiRand(), 7584 / 32767.0);
    world().Seed(12345 + (std::uint64_t{1} << 32));
    EXPECT_EQ(oapiRand(), 7584 / 32767.0);
    // Both ends of [0, 1] come up.
    world().Seed(4028364353u);
    EXPECT_EQ(oapiRand(), 1.0);
    world().Seed(2708534849u);
    EXPECT_EQ(oapiRand(), 0.0);

    world().Seed(7);
    double a = oapiRand(), b = oapiRand();
    world().Seed(7);
    world().QueueRand({0.5, 0.125});
    EXPECT_EQ(oapiRand(), 0.5);
    EXPECT_EQ(oapiRand(), 0.125);
    EXPECT_EQ(oapiRand(), a);
    EXPECT_EQ(oapiRand(), b);
}

/// A lookup by name as a module makes it: the name in a writable buffer of the caller's
/// (the host's form), which the host must leave as it was.
OBJHANDLE Lookup(OBJHANDLE (*find)(char*), const std::string& name) {
    std::string text = name;
    OBJHANDLE found = find(text.data());
    EXPECT_EQ(text, name) << "the host wrote into the name it was given";
    return found;
}

TEST_F(WorldTest, TheSunAndThePlanetsAreFoundBeforeTheVessels) {
    // A vessel named "Sun" never takes the Sun's place in oapiGetObjectByName; the
    // vessel lookup still finds it (case ignored in both).
    const Vessel& sun = world().CreateVessel("Sun", "CoreHolder");
    const Vessel& earth = world().CreateVessel("EARTH", "CoreHolder");
    EXPECT_EQ(Lookup(oapiGetObjectByName, "Sun"), hostsim::HandleOf(world().Sun()));
    EXPECT_EQ(Lookup(oapiGetObjectByName, "earth"), hostsim::HandleOf(world().Earth()));
    EXPECT_EQ(Lookup(oapiGetVesselByName, "sun"), hostsim::HandleOf(sun));
    EXPECT_EQ(Lookup(oapiGetVesselByName, "Earth"), hostsim::HandleOf(earth));
}

TEST_F(WorldTest, ObjectFunctionsRefuseBadHandlesAndBoundNames) {
    const Vessel& v = world().CreateVessel("Station-Alpha", "CoreHolder");
    EXPECT_EQ(Lookup(oapiGetVesselByName, "station-ALPHA"), hostsim::HandleOf(v));
    EXPECT_EQ(Lookup(oapiGetVesselByName, "Station"), nullptr);
    EXPECT_EQ(Lookup(oapiGetObjectByName, "sun"), hostsim::HandleOf(world().Sun()));
    EXPECT_EQ(Lookup(oapiGetObjectByName, "Station-alpha"), hostsim::HandleOf(v));
    EXPECT_EQ(oapiGetVesselByIndex(-1), nullptr);
    EXPECT_EQ(oapiGetVesselByIndex(1), nullptr);
    EXPECT_DOUBLE_EQ(oapiGetSize(Lookup(oapiGetObjectByName, "Earth")), 6371010.0);
    EXPECT_DOUBLE_EQ(oapiGetSize(hostsim::HandleOf(v)), 4.0);

    struct Case {
        int n;
        const char* expected;  // null: the buffer is untouched
    } cases[] = {{0, nullptr}, {-3, nullptr}, {1, ""}, {8, "Station"}, {14, "Station-Alpha"}, {64, "Station-Alpha"}};
    for (const Case& k : cases) {
        char buf[80];
        std::memset(buf, '#', sizeof buf);
        oapiGetObjectName(hostsim::HandleOf(v), buf, k.n);
        if (!k.expected) {
            EXPECT_EQ(buf[0], '#') << k.n;
        } else {
            EXPECT_STREQ(buf, k.expected) << k.n;
        }
        if (k.n > 0) {
            EXPECT_EQ(buf[k.n], '#') << "nothing written past n = " << k.n;
        }
    }

    OBJHANDLE stale = hostsim::HandleOf(v);
    world().DeleteVessel(v);
    char buf[8] = "x";
    oapiGetObjectName(stale, buf, sizeof buf);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(oapiGetVesselInterface(stale), nullptr);
    EXPECT_EQ(oapiGetSize(stale), 0.0);
    EXPECT_EQ(oapiGetVesselInterface(nullptr), nullptr);
}

}  // namespace
