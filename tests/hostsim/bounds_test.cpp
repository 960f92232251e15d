// bounds_test.cpp - the motion bounds: what the host refuses beyond them (world
// operations, scenario lines, attachment points, frames, saves), so that every value it
// computes stays finite and every scenario it saves loads back.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>

#include "core_world.h"

namespace {

using hostsim::MotionBounds;
using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kC = MotionBounds::kSpeed;
const double kFar = MotionBounds::kDistance;
const double kFastTurn = MotionBounds::kTurnRate * RAD;  // rad/s

class Bounds : public CoreWorld {
protected:
    void SetUp() override {
        CoreWorld::SetUp();
        path_ = "/tmp/core_bounds_" + std::to_string(getpid()) + ".scn";
    }
    void TearDown() override {
        std::remove(path_.c_str());
        CoreWorld::TearDown();
    }
    /// Writes a scenario file of one vessel block with the given lines.
    std::string Scenario(const std::string& lines) {
        std::ofstream(path_) << "BEGIN_SHIPS\nA:CoreHolder\n" << lines << "END\nEND_SHIPS\n";
        return path_;
    }
    std::string path_;
};

// Each operation that gives a vessel or a body a motion value refuses one beyond the
// bounds (or not finite) and changes nothing; the same operation just inside them is done.
TEST_F(Bounds, WorldOperationsRefuseValuesBeyondTheBounds) {
    const Vessel& a = world().CreateVessel("A", "CoreHolder");
    struct Case {
        const char* what;
        std::function<void()> beyond, inside;
        const char* message;
    } cases[] = {
        {"place", [&] { world().PlaceVessel(a, _V(kFar * 1.001, 0, 0)); }, [&] { world().PlaceVessel(a, _V(0, kFar, 0)); },
         "m from the Earth's centre is beyond 1e+15 m"},
        {"place NaN", [&] { world().PlaceVessel(a, _V(kNaN, 0, 0)); }, [&] { world().PlaceVessel(a, _V(0, 0, 0)); },
         "a position that is not finite"},
        {"place overflowing", [&] { world().PlaceVessel(a, _V(1e200, 1e200, 0)); },
         [&] { world().PlaceVessel(a, _V(6e14, 8e14, 0)); }, "1.41421e+200 m from the Earth's centre"},
        {"velocity", [&] { world().SetVelocity(a, _V(0, kC, 1e5)); }, [&] { world().SetVelocity(a, _V(0, kC, 0)); },
         "is above the speed of light, 299792458 m/s"},
        {"spin", [&] { world().SetSpin(a, _V(kFastTurn, 0, 1e-3)); }, [&] { world().SetSpin(a, _V(0, 0, kFastTurn)); },
         "deg/s is above 1e+06 deg/s"},
        {"circular orbit", [&] { world().SetCircularOrbit(a, 2e15, 0); }, [&] { world().SetCircularOrbit(a, 4e5, 51.6); },
         "beyond 1e+15 m"},
        {"circular orbit inside the centre", [&] { world().SetCircularOrbit(a, -7e6, 0); },
         [&] { world().SetCircularOrbit(a, -6e6, 0); }, "radius above 0"},
        {"sun", [&] { world().PlaceSun(_V(0, 0, -2e15)); }, [&] { world().PlaceSun(_V(0, 0, -1.496e11)); },
         "the Sun: 2e+15 m from the origin is beyond 1e+15 m"},
        {"earth", [&] { world().PlaceEarth(_V(kNaN, 0, 0)); }, [&] { world().PlaceEarth(_V(1e3, 0, 0)); },
         "the Earth: a position that is not finite"},
        {"earth away from its vessels", [&] { world().PlaceEarth(_V(-9e14, 0, 0)); },
         [&] { world().PlaceEarth(_V(0, 0, 0)); }, "would leave vessel A at 1.5e+15 m"},
        {"date", [&] { world().SetDate(kNaN); }, [&] { world().SetDate(60000.0); }, "finite"},
    };
    world().PlaceVessel(a, _V(6e14, 0, 0));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.inside();
        const VECTOR3 pos = a.pos, vel = a.vel, spin = a.spin, sun = world().Sun().pos, earth = world().Earth().pos;
        ExpectError(k.beyond, "", k.message);
        ExpectNear(a.pos, pos, 0.0, "position");
        ExpectNear(a.vel, vel, 0.0, "velocity");
        ExpectNear(a.spin, spin, 0.0, "spin");
        ExpectNear(world().Sun().pos, sun, 0.0, "the Sun");
        ExpectNear(world().Earth().pos, earth, 0.0, "the Earth");
        world().PlaceVessel(a, _V(6e14, 0, 0));
    }
}

// A scenario line beyond the bounds is refused with its file and line; a value at the
// bound loads.
TEST_F(Bounds, ScenarioLinesBeyondTheBoundsNameFileAndLine) {
    struct Case {
        const char* lines;
        int line;
        const char* message;
    } cases[] = {
        {"  RPOS 1e15 1e8 0\n", 3, "A: RPOS: 1e+15 m from the Earth's centre is beyond 1e+15 m"},
        {"  RPOS 0 0 0\n  RVEL 0 0 299792458.0001\n", 4, "A: RVEL: a speed of 2.99792e+08 m/s is above the speed of light"},
        {"  VROT 1000000 0 1\n", 3, "A: VROT: a turn rate of 1e+06 deg/s is above 1e+06 deg/s"},
        {"  RPOS 1e200 1e200 1e200\n", 3, "1.73205e+200 m"},
    };
    for (const auto& k : cases) {
        const std::string path = Scenario(k.lines);
        ExpectError([&] { world().LoadScenario(path); }, path + ":" + std::to_string(k.line) + ": ", k.message);
        EXPECT_EQ(world().VesselCount(), 0u) << k.lines;
    }
    world().LoadScenario(Scenario("  RPOS 1e15 0 0\n  RVEL 0 -299792458 0\n  VROT 0 0 -1000000\n  MOTION Pinned\n"));
    const Vessel& a = world().GetVessel("A");
    ExpectNear(a.pos, _V(1e15, 0, 0), 0.0);
    ExpectNear(a.vel, _V(0, -kC, 0), 0.0);
    EXPECT_NEAR(length(a.spin), kFastTurn, 1e-9);
}

// A frame step beyond the bound is refused before anything runs; a frame that would take
// a vessel beyond the bounds is refused after the pre-steps: nothing moves and the time
// stays, so the world never holds what could not be saved and loaded again.
TEST_F(Bounds, AFrameThatWouldLeaveTheBoundsIsRefusedAndMovesNothing) {
    const Vessel& a = world().CreateVessel("A", "CoreHolder");
    world().PlaceVessel(a, _V(kFar - 1e9, 0, 0));
    world().SetVelocity(a, _V(kC, 0, 0));
    world().SetMotion(a, hostsim::Motion::Drifting);
    ExpectError([&] { world().Frame(2e15); }, "", "a frame step of 2e+15 s is outside 0 to 1e+15 s");
    ExpectError([&] { world().Frame(-1.0); }, "", "a frame step of -1 s is outside");
    world().Frame(3.0);  // 0.9 Gm on: still inside
    EXPECT_EQ(world().SimTime(), 3.0);
    const VECTOR3 before = a.pos;
    ExpectError([&] { world().Frame(1.0); }, "", "a frame of 1 s would take vessel A beyond the motion bounds: ");
    ExpectNear(a.pos, before, 0.0, "nothing moved");
    EXPECT_EQ(world().SimTime(), 3.0) << "the time stays";

    // An orbit so fast that the two-body motion leaves the bounds within one long frame.
    world().PlaceVessel(a, _V(7e6, 0, 0));
    world().SetVelocity(a, _V(0, 0.9 * kC, 0));
    world().SetMotion(a, hostsim::Motion::Orbiting);
    ExpectError([&] { world().Frame(1e7); }, "", "would take vessel A beyond the motion bounds");
    ExpectNear(a.pos, _V(7e6, 0, 0), 0.0, "the orbit did not move");
}

// A refused frame leaves no new state behind: the next frame moves every vessel once,
// from where it stands, also one whose new state the refused frame had worked out
// before it met the vessel beyond the bounds.
TEST_F(Bounds, AFrameAfterARefusedOneMovesEachVesselOnceFromWhereItStands) {
    const Vessel& b = world().CreateVessel("B", "CoreHolder");  // moved before A is met
    const Vessel& a = world().CreateVessel("A", "CoreHolder");
    world().PlaceVessel(b, _V(7e6, 0, 0));
    world().SetVelocity(b, _V(0, 10, 0));
    world().SetMotion(b, hostsim::Motion::Drifting);
    world().PlaceVessel(a, _V(kFar - 1e9, 0, 0));
    world().SetVelocity(a, _V(kC, 0, 0));
    world().SetMotion(a, hostsim::Motion::Drifting);
    ExpectError([&] { world().Frame(10.0); }, "", "would take vessel A beyond the motion bounds");
    ExpectNear(b.pos, _V(7e6, 0, 0), 0.0, "B did not move either");
    world().SetVelocity(a, _V(0, 0, 0));
    world().Frame(1.0);
    ExpectNear(b.pos, _V(7e6, 10, 0), 0.0, "one frame's drift from where B stood");
    ExpectNear(a.pos, _V(kFar - 1e9, 0, 0), 0.0, "A stopped");
}

// A held vessel that its holder's point puts beyond the bounds (the holder just inside
// them): the world cannot be saved, so that no file it writes fails to load. (Its place
// stays finite: points lie within the bounds of their vessels.)
TEST_F(Bounds, AWorldHoldingAVesselBeyondTheBoundsIsNotSaved) {
    const Vessel& holder = world().CreateVessel("Holder", "CoreHolder");
    const Vessel& held = world().CreateVessel("Held", "CoreHolder");
    world().PlaceVessel(holder, _V(kFar - 1.0, 0, 0));
    ASSERT_TRUE(world().Attach(holder, holder.childPoints[1], held, held.parentPoints[0]));  // SIDE, 2 m along +x
    const std::string saved = "/tmp/core_bounds_save_" + std::to_string(getpid()) + ".scn";
    ExpectError([&] { world().SaveScenario(saved); }, "cannot write scenario " + saved + ": vessel Held: ",
                "m from the Earth's centre is beyond 1e+15 m");
    EXPECT_FALSE(std::ifstream(saved)) << "no file written";

    world().PlaceVessel(holder, _V(kFar - 10.0, 0, 0));  // room for the child: saved and loaded back
    world().SaveScenario(saved);
    world().LoadScenario(saved);
    std::remove(saved.c_str());
    EXPECT_EQ(world().GetVessel("Held").parent(), &world().GetVessel("Holder"));
}

// A module's attachment point that the host could not place a vessel at (a value not
// finite, a position beyond the bounds) is refused with a warning: no point is made, or
// the point stays where it was.
TEST_F(Bounds, AModulesPointBeyondTheBoundsIsRefusedWithAWarning) {
    std::vector<std::string> warnings;
    world().SetWarnings([&](const std::string& w) { warnings.push_back(w); });
    const Vessel& a = world().CreateVessel("A", "CoreBuoy");
    VESSEL& iface = *a.iface;
    EXPECT_EQ(iface.CreateAttachment(false, _V(kNaN, 0, 0), _V(0, 0, 1), _V(0, 1, 0), "BAD"), nullptr);
    EXPECT_EQ(iface.CreateAttachment(true, _V(0, 0, 0), _V(0, 0, 1), _V(0, kNaN, 0), "BAD"), nullptr);
    EXPECT_EQ(iface.AttachmentCount(false) + iface.AttachmentCount(true), 0u);
    ATTACHMENTHANDLE h = iface.CreateAttachment(false, _V(0, 0, kFar), _V(0, 0, 1), _V(0, 1, 0), "EDGE");
    ASSERT_NE(h, nullptr);
    iface.SetAttachmentParams(h, _V(0, 0, 1.5e15), _V(0, 0, 1), _V(0, 1, 0));
    iface.SetAttachmentParams(h, _V(0, 0, 1), _V(kNaN, 0, 1), _V(0, 1, 0));
    VECTOR3 pos, dir, rot;
    iface.GetAttachmentParams(h, pos, dir, rot);
    ExpectNear(pos, _V(0, 0, kFar), 0.0, "the point stays");
    ExpectNear(dir, _V(0, 0, 1), 0.0, "its direction too");
    ASSERT_EQ(warnings.size(), 4u);
    EXPECT_EQ(warnings[0], "A: CreateAttachment refused (no point made): a value that is not finite");
    EXPECT_EQ(warnings[2], "A: SetAttachmentParams refused (the point stays): 1.5e+15 m from the vessel's centre is "
                           "beyond 1e+15 m");
    world().SetWarnings(nullptr);
}

}  // namespace
