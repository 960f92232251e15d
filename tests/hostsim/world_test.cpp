// world_test.cpp - the world: two-body motion, attitude angles, the Sun, random numbers,
// handles and the host's object functions.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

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

TEST(Kepler, TheSolverStopsAtAnExactRootAndConvergesOtherwise) {
    struct Case {
        const char* name;
        double (*f)(double);
        double (*slope)(double);
        double lo, hi, x0;
        double root;
        bool exact;    // the root is met exactly
        int maxSteps;  // steps it may take
    } cases[] = {
        // A Newton step lands on the root exactly: the next value is 0 and the solver stops
        // there, rather than take it for the bracket's edge and halve its way back.
        {"exact root in one step", [](double x) { return x - 3.0; }, [](double) { return 1.0; }, 0.0, 8.0, 1.0, 3.0, true, 2},
        {"exact root at the start", [](double x) { return 2.0 * x - 1.0; }, [](double) { return 2.0; }, 0.0, 4.0, 0.5,
         0.5, true, 1},
        {"cubic", [](double x) { return x * x * x + x - 10.0; }, [](double x) { return 3.0 * x * x + 1.0; }, 0.0, 5.0,
         4.0, 2.0, false, 10},
        // Far from the root the tangent leaves the bracket: bisection takes over.
        {"steep", [](double x) { return std::atan(x - 1.0); }, [](double x) { return 1.0 / (1.0 + (x - 1.0) * (x - 1.0)); },
         -20.0, 30.0, 25.0, 1.0, false, 40},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const hostsim::RootFound r = hostsim::SolveIncreasing(
            [&](double x) { return hostsim::ValueSlope{k.f(x), k.slope(x)}; }, k.lo, k.hi, k.x0);
        if (k.exact) EXPECT_EQ(r.x, k.root);  // given back as it was met
        else EXPECT_NEAR(r.x, k.root, 1e-12);
        EXPECT_LE(r.steps, k.maxSteps);
    }
}

TEST(Attitude, AnglesAreReadAndWrittenAsTheHostDoes) {
    // AROT a b c is Mx(a) My(b) Mz(c), each the transpose of the ordinary rotation: a holder
    // at AROT 0 0 90 has its +x along global -y.
    struct Case {
        VECTOR3 arot, local, global;
    } cases[] = {
        {_V(0, 0, 90), _V(1, 0, 0), _V(0, -1, 0)},
        {_V(90, 0, 0), _V(0, 1, 0), _V(0, 0, -1)},
        {_V(0, 90, 0), _V(0, 0, 1), _V(-1, 0, 0)},
        {_V(90, 0, 90), _V(1, 0, 0), _V(0, 0, 1)},  // z first, then x
    };
    for (const Case& k : cases) ExpectNear(mul(hostsim::RotationFromEuler(k.arot), k.local), k.global, 1e-12);
    const MATRIX3 r = hostsim::RotationFromEuler(_V(10, 20, 30));
    EXPECT_NEAR(r.m13, -std::sin(20 * RAD), 1e-15);
    EXPECT_NEAR(r.m12, std::cos(20 * RAD) * std::sin(30 * RAD), 1e-15);
    EXPECT_NEAR(r.m23, std::sin(10 * RAD) * std::cos(20 * RAD), 1e-15);

    // Written back as (atan2(m23, m33), -asin(m13), atan2(m12, m11)): the angles read, or
    // for b beyond 90 degrees the same attitude by other angles.
    struct Back {
        VECTOR3 arot, written;
    } backs[] = {
        {_V(10, 20, 30), _V(10, 20, 30)},
        {_V(-170, 89.5, 179), _V(-170, 89.5, 179)},
        {_V(45, -60, -120), _V(45, -60, -120)},
        {_V(0, 120, 0), _V(180, 60, 180)},
    };
    for (const Back& k : backs) ExpectNear(hostsim::EulerFromRotation(hostsim::RotationFromEuler(k.arot)), k.written, 1e-9);
}

TEST(Attitude, ATurnAboutAnAxisIsTheHostsOwnSense) {
    // M(x, a) = Mx(a), and so on: the transpose of the ordinary (animation) rotation.
    const MATRIX3 mx = hostsim::TurnAbout(_V(2, 0, 0), 0.3);
    const MATRIX3 arot = hostsim::RotationFromEuler(_V(0.3 * DEG, 0, 0));
    ExpectNear(mul(mx, _V(1, 2, 3)), mul(arot, _V(1, 2, 3)), 1e-12);
    // 60 degrees about +y takes +z to (-sin 60, 0, cos 60).
    ExpectNear(mul(hostsim::TurnAbout(_V(0, 1, 0), 60 * RAD), _V(0, 0, 1)), _V(-std::sqrt(0.75), 0, 0.5), 1e-12);
    ExpectNear(mul(hostsim::TurnAbout(_V(0, 0, 0), 1.0), _V(1, 2, 3)), _V(1, 2, 3), 0.0, "no axis: no turn");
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

TEST_F(WorldTest, SunFollowsTheDateInJ2000EclipticAxes) {
    // The ecliptic is the x-z plane (+y its north pole); longitude runs from +x to +z.
    // At MJD 51544.5 (J2000.0) the Sun stands at about (0.181, 0, -0.983) from the Earth.
    world().SetDate(51544.5);
    ExpectNear(unit(world().Sun().pos), _V(0.181, 0, -0.983), 0.002, "J2000.0");
    world().SetDate(51623.5);  // 2000-03-20: near the vernal equinox direction
    EXPECT_GT(unit(world().Sun().pos).x, 0.999);
    EXPECT_NEAR(length(world().Sun().pos), 1.496e11, 0.02e11);
    world().SetDate(51716.5);  // 2000-06-21: near the June solstice, +z
    EXPECT_GT(unit(world().Sun().pos).z, 0.999);
    // Fixed axes, not those of the date: after one sidereal year (365.25636 days) the Sun
    // stands where it stood, to within 0.003 degree (the equinox of the date would have
    // moved it by 0.014 degree).
    world().SetDate(58000.0);
    const VECTOR3 before = unit(world().Sun().pos);
    world().SetDate(58000.0 + 365.25636);
    EXPECT_LT(std::acos(std::min(1.0, dotp(before, unit(world().Sun().pos)))) * DEG, 0.003);

    world().PlaceSun(_V(0, 0, 1e11));
    world().Frame(1.0);
    ExpectNear(world().Sun().pos, _V(0, 0, 1e11), 0.0);
    world().SetDate(51716.5);  // the Sun follows the date again
    world().Frame(1.0);
    EXPECT_GT(unit(world().Sun().pos).z, 0.999);
}

TEST_F(WorldTest, CircularOrbitIsInclinedToTheEquator) {
    const Vessel& v = world().CreateVessel("V", "CoreHolder");
    world().SetCircularOrbit(v, 400e3, 51.6);
    ExpectNear(v.pos, _V(6771010.0, 0, 0), 1e-6, "at the ascending node, toward the vernal equinox");
    // The orbit's pole (r x v in the host's left-handed axes points against it) is 51.6
    // degrees from the equator's, (0, cos e, sin e) with e = 23.4393 degrees.
    const VECTOR3 pole = unit(-crossp(v.pos, v.vel));
    const VECTOR3 equator = _V(0, std::cos(23.4392911 * RAD), std::sin(23.4392911 * RAD));
    EXPECT_NEAR(std::acos(dotp(pole, equator)) * DEG, 51.6, 1e-9);
    EXPECT_GT(v.vel.z, 0.0) << "eastward";
    EXPECT_NEAR(length(v.vel), std::sqrt(kMu / 6771010.0), 1e-9);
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

TEST_F(WorldTest, BodiesAreFoundByWholeNameWhateverTheirLength) {
    // Short names (up to seven characters) and long ones, both ways round, case ignored;
    // a prefix, a longer name or one with a blank more finds no body.
    struct Case {
        const char* sun;
        const char* earth;
        const char* query;
        int found;  // 1 the Sun, 2 the Earth, 0 nothing
    } cases[] = {
        {"Sol", "Terra-Firma", "SOL", 1},          {"Sol", "Terra-Firma", "sol ", 0},
        {"Sol", "Terra-Firma", "So", 0},           {"Sol", "Terra-Firma", "terra-FIRMA", 2},
        {"Sol", "Terra-Firma", "Terra", 0},        {"SevenCh", "EightChr", "sevench", 1},
        {"SevenCh", "EightChr", "SevenChr", 0},    {"SevenCh", "EightChr", "eightCHR", 2},
        {"SevenCh", "EightChr", "EightCh", 0},     {"SevenCh", "EightChr", "", 0},
        {"Sun", "Earth", "EARTH", 2},              {"Sun", "Earth", "Earth2", 0},
    };
    for (const Case& c : cases) {
        world().NameBodies(c.sun, c.earth);
        const OBJHANDLE want = c.found == 1   ? hostsim::HandleOf(world().Sun())
                               : c.found == 2 ? hostsim::HandleOf(world().Earth())
                                              : nullptr;
        EXPECT_EQ(Lookup(oapiGetObjectByName, c.query), want) << c.sun << " / " << c.earth << ": \"" << c.query << "\"";
    }
    world().NameBodies("Sun", "Earth");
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

TEST_F(WorldTest, AHandleIsATokenThatNamesNothingOnceItsVesselIsGone) {
    // A handle is not the record's address, and a deleted vessel's handle is never given
    // again: not to the vessels made in its place (its name, its freed slot), nor after
    // the world is cleared. The lookups by name follow.
    const Vessel& first = world().CreateVessel("Alpha", "CoreHolder");
    const OBJHANDLE stale = hostsim::HandleOf(first);
    EXPECT_NE(stale, static_cast<const void*>(&first));
    world().DeleteVessel(first);
    std::set<OBJHANDLE> given{stale, hostsim::HandleOf(world().Sun()), hostsim::HandleOf(world().Earth())};
    for (int i = 0; i < 100; ++i) {
        const Vessel& v = world().CreateVessel("Alpha", "CoreHolder");
        const OBJHANDLE h = hostsim::HandleOf(v);
        EXPECT_TRUE(given.insert(h).second) << "handle given twice, vessel " << i;
        EXPECT_EQ(world().Resolve(h), &v);
        EXPECT_EQ(oapiGetVesselInterface(h), v.iface) << "a slot used again gives its new vessel's interface";
        EXPECT_EQ(oapiGetVesselByIndex(0), h);
        EXPECT_EQ(oapiGetVesselByIndex(1), nullptr);
        EXPECT_EQ(Lookup(oapiGetVesselByName, "ALPHA"), h);
        EXPECT_EQ(world().Resolve(stale), nullptr);
        EXPECT_EQ(oapiGetVesselInterface(stale), nullptr);
        if (i % 3 == 0) world().Clear();
        else world().DeleteVessel(v);
        EXPECT_EQ(world().Resolve(h), nullptr);
        EXPECT_EQ(Lookup(oapiGetObjectByName, "alpha"), nullptr);
    }
    EXPECT_EQ(world().Resolve(hostsim::HandleOf(world().Sun())), &world().Sun());
    EXPECT_EQ(world().ResolveVessel(hostsim::HandleOf(world().Earth())), nullptr);
}

// Vessel records lie one after another in the order the vessels are made (a frame's
// passes over them then read memory in order); a deleted vessel's place is the next
// one's, and a cleared world's first vessel takes the first place again.
TEST_F(WorldTest, VesselRecordsLieInCreationOrderAndAFreedPlaceIsTakenAgain) {
    std::vector<const Vessel*> made;
    for (int i = 0; i < 100; ++i) made.push_back(&world().CreateVessel("V" + std::to_string(i), "PlainVessel"));
    const auto at = [](const Vessel* v) { return reinterpret_cast<std::uintptr_t>(v); };
    const std::uintptr_t step = at(made[1]) - at(made[0]);
    EXPECT_GE(step, sizeof(Vessel));
    EXPECT_EQ(at(made[0]) % 64, 0u) << "each record begins a cache line";
    for (std::size_t i = 1; i < made.size(); ++i) EXPECT_EQ(at(made[i]) - at(made[i - 1]), step) << i;
    world().DeleteVessel(*made[50]);
    world().DeleteVessel(*made[20]);
    EXPECT_EQ(&world().CreateVessel("Again", "PlainVessel"), made[20]) << "the lowest free place";
    EXPECT_EQ(&world().CreateVessel("Later", "PlainVessel"), made[50]);
    EXPECT_EQ(at(&world().CreateVessel("Last", "PlainVessel")), at(made[99]) + step);
    world().Clear();
    EXPECT_EQ(&world().CreateVessel("First", "PlainVessel"), made[0]);
}

}  // namespace
