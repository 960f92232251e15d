// GrappleTest.cpp - grapple, release and hand-over release at the parent attachment
// point of a P3/P4 segment of the real module: search and capture distances, ids,
// the first match, freeing from a third holder, a child already held, and the "GS"
// point hand-over.
#include "MechanismKit.h"
#include "hostsim/testing/holders.h"

namespace mechtest {
namespace {

/// Where the segment stands so that its parent attachment point lies at the origin.
const VECTOR3 kSegmentPos = {1.46, 0.8, -4.051};

// Presses the grapple and release keys of a real P3/P4 segment, or runs a frame, and reads the
// outcome from the simulator's attachment links as well as from the key's answer. SetUp puts a new
// segment into the world that the base fixture has just emptied, with its point at the origin, so
// a candidate's position is also its offset from that point. Held follows the link from the
// segment's first child point, while HeldChild makes that link directly for tests that start with
// a child in place.
class GrappleTest : public MechanismTest {
protected:
    void SetUp() override {
        MechanismTest::SetUp();
        seg = &P34("p34", kSegmentPos);
    }
    const hostsim::Vessel* Held() const { return seg->childPoints.at(0)->mate ? seg->childPoints[0]->mate->owner : nullptr; }
    /// Attaches a child at the segment's point the way a scenario would.
    const hostsim::Vessel& HeldChild(const std::string& className) {
        const hostsim::Vessel& c = Plain("child", _V(0, 0, 0), className);
        // A failed attach is recorded but does not end the test, because ASSERT macros cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(hostsim::TheWorld().Attach(*seg, seg->childPoints.at(0), c, c.parentPoints.at(0)));
        return c;
    }
    const hostsim::Vessel* seg = nullptr;
};

// Two distances must hold, both strictly: the candidate's centre nearer than its size plus 10 m,
// and its point nearer than 0.3 m. MechFar is refused at 15 m and taken at 14.9 m, which puts its
// size at 5 m. The id must begin with a capital MM, so MMINBD passes and a single M does not.
TEST_F(GrappleTest, CandidatesAreTakenByDistanceAndId) {
    const struct {
        const char* what;
        const char* className;
        VECTOR3 pos;
        bool taken;
    } cases[] = {
        {"point on the parent attachment point", "MechCandidate", {0, 0, 0}, true},
        {"point 0.29 m away", "MechCandidate", {0.29, 0, 0}, true},
        {"point exactly 0.3 m away", "MechCandidate", {0.3, 0, 0}, false},
        {"centre exactly size + 10 m away", "MechFar", {0, 0, -15}, false},
        {"centre just inside size + 10 m", "MechFar", {0, 0, -14.9}, true},
        {"id in lower case", "MechId_mm", {0, 0, 0}, false},
        {"id of the single letter M", "MechId_M", {0, 0, 0}, false},
        {"id MM with more characters", "MechId_MMINBD", {0, 0, 0}, true},
        {"id of another kind", "MechId_GSX", {0, 0, 0}, false},
        {"no id", "MechNoId", {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const hostsim::Vessel& cand = Plain("cand", c.pos, c.className);
        // The answer is 1 with or without a capture, so the links and query 2306 (2 held, 1 free)
        // tell the cases apart.
        EXPECT_EQ(Key(*seg, OAPI_KEY_N), 1);
        EXPECT_EQ(Held(), c.taken ? &cand : nullptr);
        EXPECT_EQ(cand.parent(), c.taken ? seg : nullptr);
        EXPECT_EQ(Key(*seg, 2306, false), c.taken ? 2 : 1);
        // Frees the segment's point and removes the candidate, so that the next case is decided by
        // its own candidate.
        hostsim::TheWorld().DeleteVessel(cand);
    }
}

// Both points are within 0.3 m, yet the one 0.2 m off wins over the one at 0, because the first
// match is taken and not the nearest.
TEST_F(GrappleTest, TheLowerVesselIndexWinsOverACloserPoint) {
    const hostsim::Vessel& first = Plain("first", _V(0.2, 0, 0), "MechCandidate");
    const hostsim::Vessel& second = Plain("second", _V(0, 0, 0), "MechCandidate");
    Key(*seg, OAPI_KEY_N);
    EXPECT_EQ(Held(), &first);
    EXPECT_EQ(second.parent(), nullptr);
}

TEST_F(GrappleTest, ACandidateHeldElsewhereIsFreedFirst) {
    const hostsim::Vessel& holder = Plain("holder", _V(0.1, 0, 0), "MechHolder");
    // This place is about 8.7 m from the segment's point, beyond capture; attaching to the holder
    // is what brings the candidate near.
    const hostsim::Vessel& cand = Plain("cand", _V(5, 5, 5), "MechCandidate");
    ASSERT_TRUE(hostsim::TheWorld().Attach(holder, holder.childPoints.at(0), cand, cand.parentPoints.at(0)));
    Key(*seg, OAPI_KEY_N);
    EXPECT_EQ(holder.childPoints[0]->mate, nullptr);
    EXPECT_EQ(cand.parent(), seg);
}

TEST_F(GrappleTest, TheFirstMatchingPointOfAVesselIsTaken) {
    const hostsim::Vessel& cand = Plain("cand", _V(0, 0, 0), "MechTwoMm");  // "MMA" 0.2 m off, "MMB" on the point
    Key(*seg, OAPI_KEY_N);
    EXPECT_EQ(seg->childPoints.at(0)->mate, cand.parentPoints.at(0));
}

TEST_F(GrappleTest, AChildAlreadyHeldGoesStraightToAttachChildAgain) {
    const hostsim::Vessel& child = HeldChild("MechCandidate");
    std::vector<std::string> calls;  // the segment never lets go of it on the way
    hostsim::TheWorld().SetTrace([&calls](const std::string& line) {
        if (line.find("AttachChild") != std::string::npos || line.find("DetachChild") != std::string::npos)
            calls.push_back(line.substr(0, line.find(" ->")));
    });
    EXPECT_EQ(Key(*seg, OAPI_KEY_N), 1);
    // The trace holds a reference to calls, so it is taken off before that vector goes out of
    // scope.
    hostsim::TheWorld().SetTrace(nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"p34: AttachChild(child)"});
    EXPECT_EQ(child.parent(), seg);
}

TEST_F(GrappleTest, ReleaseLetsGoOfWhateverIsHeld) {
    EXPECT_EQ(Key(*seg, OAPI_KEY_M), 1);  // nothing held: nothing changes
    EXPECT_EQ(Held(), nullptr);
    const hostsim::Vessel& child = HeldChild("MechCandidate");
    const VECTOR3 before = child.pos;
    EXPECT_EQ(Key(*seg, OAPI_KEY_M), 1);
    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_EQ(child.pos.x, before.x);
    EXPECT_EQ(Key(*seg, 2306, false), 1);
}

// The release comes from the frame step, not from a key. HeldChild uses the child's point 0, so
// forced points 1 and 2 are other points of the same child. With MechTwoGs a report on point 2
// releases nothing, while one on point 1 does.
TEST_F(GrappleTest, HandOverReleaseWatchesTheFirstGsPointOnly) {
    const struct {
        const char* what;
        const char* className;
        int forcedPoint;  // to-parent point reported held by the arm, -1 none
        bool released;
    } cases[] = {
        {"GS point free", "MechHandOver", -1, false},
        {"GS point held by the arm", "MechHandOver", 1, true},
        {"no GS point, its MM point reported held", "MechCandidate", 0, false},
        {"second GS point held", "MechTwoGs", 2, false},
        {"first GS point held", "MechTwoGs", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const hostsim::Vessel& arm = Plain("arm", _V(50, 0, 0), "MechHolder");
        const hostsim::Vessel& child = HeldChild(c.className);
        if (c.forcedPoint >= 0) {
            ASSERT_TRUE(hostsim::testing::ForceHolder(child, child.parentPoints.at(c.forcedPoint), &arm));
        }
        hostsim::TheWorld().Frame(0.1);
        EXPECT_EQ(Held(), c.released ? nullptr : &child);
        hostsim::testing::ClearForcedHolders();
        hostsim::TheWorld().DeleteVessel(child);
        hostsim::TheWorld().DeleteVessel(arm);
    }
}

}  // namespace
}  // namespace mechtest
