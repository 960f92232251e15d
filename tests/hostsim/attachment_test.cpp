// attachment_test.cpp - the host's attachment geometry and rules on plain holder vessels.
#include "core_world.h"
#include "hostsim/testing/holders.h"

using hostsim::AttachPoint;
using hostsim::Motion;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

/// A point of a vessel as the tests name it: the host's record, and its handle for the
/// calls of the host's vessel interface.
struct Point {
    const AttachPoint* record;
    operator const AttachPoint*() const { return record; }
    operator ATTACHMENTHANDLE() const { return hostsim::HandleOf(*record); }
    const AttachPoint* operator->() const { return record; }
};

class Attachments : public CoreWorld {
protected:
    const Vessel& Make(const char* name) { return world().CreateVessel(name, "CoreHolder"); }
    // CoreHolder points: child points TOP (0) and SIDE (1), to-parent point BASE (0).
    static Point Top(const Vessel& v) { return {v.childPoints[0]}; }
    static Point Side(const Vessel& v) { return {v.childPoints[1]}; }
    static Point Base(const Vessel& v) { return {v.parentPoints[0]}; }
    static OBJHANDLE Status(const Vessel& v, Point p) { return v.iface->GetAttachmentStatus(p); }
    static OBJHANDLE H(const Vessel& v) { return hostsim::HandleOf(v); }

    // The child's point lies on the parent's, directions opposite, rotation vectors parallel.
    static void ExpectJoined(const Vessel& parent, Point pp, const Vessel& child, Point cp) {
        ExpectNear(child.toGlobal(cp->pos), parent.toGlobal(pp->pos), 1e-9, "points coincide");
        ExpectNear(mul(child.rot, unit(cp->dir)), -mul(parent.rot, unit(pp->dir)), 1e-12, "directions opposite");
        ExpectNear(mul(child.rot, unit(cp->rot)), mul(parent.rot, unit(pp->rot)), 1e-12, "rotations parallel");
    }
};

TEST_F(Attachments, ChildIsPlacedOnTheParentPointAndFollowsIt) {
    const Vessel& p = Make("Parent");
    const Vessel& c = Make("Child");
    world().PlaceVessel(p, _V(7e6, 100, -20), hostsim::RotationFromEuler(_V(10, -35, 120)));
    ASSERT_TRUE(p.iface->AttachChild(H(c), Top(p), Base(c)));
    ExpectJoined(p, Top(p), c, Base(c));

    // The parent moves its point: the child follows at once, for each new pose.
    struct Pose {
        VECTOR3 pos, dir, rot;
    } poses[] = {
        {_V(0, 0, 7), _V(0, 0, 1), _V(0, 1, 0)},
        {_V(1, 2, 3), _V(0, 1, 0), _V(0, 0, -1)},
        {_V(-4, 0.5, 2), unit(_V(1, 1, 0)), _V(0, 0, 1)},
    };
    for (const Pose& pose : poses) {
        p.iface->SetAttachmentParams(Top(p), pose.pos, pose.dir, pose.rot);
        ExpectJoined(p, Top(p), c, Base(c));
    }

    // The parent moves and turns: the child follows in the next frame, and its own
    // child (a tree) too.
    const Vessel& g = Make("Grandchild");
    ASSERT_TRUE(c.iface->AttachChild(H(g), Side(c), Base(g)));
    world().PlaceVessel(p, p.pos, hostsim::RotationFromEuler(_V(0, 90, 45)));
    world().SetVelocity(p, _V(3, 0, 0));
    world().SetMotion(p, Motion::Drifting);
    world().Frame(2.0);
    EXPECT_NEAR(p.pos.x, 7e6 + 6.0, 1e-6);
    ExpectJoined(p, Top(p), c, Base(c));
    ExpectJoined(c, Side(c), g, Base(g));
    ExpectNear(g.vel, p.vel, 0.0, "children share the parent's velocity");
}

TEST_F(Attachments, APostStepReleaseLetsGoOfTheChildWhereTheFrameTookIt) {
    // The frame places its children once, after the post-steps; a post-step that lets
    // go of a child first has the children placed, so the child stays where the
    // holder's motion took it in that frame, not where the frame began.
    const Vessel& t = world().CreateVessel("T", "TestVessel");
    const Vessel& c = Make("Child");
    world().PlaceVessel(t, _V(7e6, 0, 0));
    world().SetVelocity(t, _V(0, 7500, 0));
    world().SetMotion(t, Motion::Drifting);
    const Point mm{t.childPoints[0]};
    ASSERT_TRUE(t.iface->AttachChild(H(c), mm, Base(c)));
    char kstate[256] = {};
    ASSERT_EQ(t.callbacks()->clbkConsumeBufferedKey(OAPI_KEY_M, true, kstate), 1);
    world().Frame(10.0);
    EXPECT_EQ(Status(t, mm), nullptr);
    ExpectJoined(t, mm, c, Base(c));
    ExpectNear(c.vel, t.vel, 0.0, "the holder's velocity");
    world().Frame(10.0);
    EXPECT_NEAR(dist(c.pos, t.pos), 7.0, 1e-6) << "then it drifts on beside it";
}

TEST_F(Attachments, AHoldersAttitudeIsTheHostsAROT) {
    // A holder at AROT 0 0 90: 1 m along its +x lies 1 m along global -y, and the child
    // at SIDE (2 m along +x, facing +x) lies below it, its BASE (5 m behind its centre)
    // on the point and its +z facing away: its centre 7 m along -y.
    const Vessel& h = Make("Holder");
    const Vessel& c = Make("Child");
    world().PlaceVessel(h, _V(7e6, 0, 0), hostsim::RotationFromEuler(_V(0, 0, 90)));
    VECTOR3 g;
    h.iface->Local2Global(_V(1, 0, 0), g);
    ExpectNear(g, _V(7e6, -1, 0), 1e-9, "1 m along +x");
    ASSERT_TRUE(h.iface->AttachChild(H(c), Side(h), Base(c)));
    ExpectNear(c.toGlobal(Base(c)->pos), _V(7e6, -2, 0), 1e-9, "the child's point");
    ExpectNear(c.pos, _V(7e6, -7, 0), 1e-9, "the child's centre");
}

TEST_F(Attachments, AChildReleasedFromATurningHolderTakesItsTurnAlong) {
    // The holder turns at 0.01 rad/s about its +y: TOP, 5 m ahead of it along +z, moves at
    // R (r x w) = (-0.05, 0, 0) m/s, which the child takes when it is let go, with the
    // ejection speed along the point's direction, and it keeps turning at the same rate
    // (about its own x axis, which lies along the holder's y).
    struct Case {
        double vel;
        VECTOR3 expected;
    } cases[] = {{0.0, _V(-0.05, 0, 0)}, {0.2, _V(-0.05, 0, 0.2)}};
    for (const Case& k : cases) {
        world().Clear();
        const Vessel& h = Make("Holder");
        const Vessel& c = Make("Child");
        world().PlaceVessel(h, _V(7e6, 0, 0));
        world().SetSpin(h, _V(0, 0.01, 0));
        ASSERT_TRUE(h.iface->AttachChild(H(c), Top(h), Base(c)));
        ExpectNear(c.angularVelocity(), _V(0.01, 0, 0), 1e-15, "turning with the holder");
        ASSERT_TRUE(h.iface->DetachChild(Top(h), k.vel));
        ExpectNear(c.vel, k.expected, 1e-12, "released");
        EXPECT_EQ(c.motion, Motion::Drifting);
        ExpectNear(c.spin, _V(0.01, 0, 0), 1e-15, "still turning");
        const VECTOR3 where = c.pos;
        world().Frame(10.0);
        ExpectNear(c.pos, where + k.expected * 10.0, 1e-9, "drifting off");
        // Both turned by 0.1 rad about the same global axis, +y.
        ExpectNear(mul(c.rot, _V(0, 0, 1)), _V(-std::sin(0.1), 0, std::cos(0.1)), 1e-12, "the child's +z");
        ExpectNear(mul(h.rot, _V(0, 0, 1)), _V(-std::sin(0.1), 0, std::cos(0.1)), 1e-12, "the holder's +z");
    }
}

TEST_F(Attachments, AttachRules) {
    const Vessel& a = Make("A");
    const Vessel& b = Make("B");
    const Vessel& c = Make("C");
    const Vessel& d = Make("D");
    ASSERT_TRUE(a.iface->AttachChild(H(b), Top(a), Base(b)));

    EXPECT_FALSE(b.iface->AttachChild(H(a), Top(b), Base(a))) << "a loop is refused";
    EXPECT_FALSE(a.iface->AttachChild(H(a), Side(a), Base(a))) << "a vessel cannot hold itself";
    EXPECT_FALSE(a.iface->AttachChild(H(c), Top(a), Base(c))) << "an occupied point is refused";
    EXPECT_EQ(Status(a, Top(a)), H(b)) << "and keeps its child";
    EXPECT_EQ(Status(c, Base(c)), nullptr);

    EXPECT_TRUE(a.iface->AttachChild(H(b), Top(a), Base(b))) << "re-attach at the same point";
    EXPECT_EQ(Status(b, Base(b)), H(a));

    EXPECT_TRUE(d.iface->AttachChild(H(b), Side(d), Base(b))) << "re-attach elsewhere";
    EXPECT_EQ(Status(a, Top(a)), nullptr) << "the old parent let go";
    EXPECT_EQ(Status(d, Side(d)), H(b));
    EXPECT_EQ(Status(b, Base(b)), H(d));
    ExpectJoined(d, Side(d), b, Base(b));

    EXPECT_FALSE(a.iface->DetachChild(Top(a), 0.0)) << "nothing attached";
    // Handles that are not the vessel's own, of the wrong kind, or null, are refused.
    EXPECT_FALSE(a.iface->AttachChild(H(c), Top(d), Base(c)));
    EXPECT_FALSE(a.iface->AttachChild(H(c), Base(a), Base(c)));
    EXPECT_FALSE(a.iface->AttachChild(H(c), Side(a), Top(c)));
    EXPECT_FALSE(a.iface->AttachChild(nullptr, Side(a), Base(c)));
    EXPECT_FALSE(a.iface->DetachChild(Side(d), 0.0));
    EXPECT_EQ(Status(a, Top(d)), nullptr);
    EXPECT_EQ(a.iface->GetAttachmentId(nullptr), nullptr);
    // Another vessel's point: nothing is read from it or written to it.
    VECTOR3 x = _V(1, 2, 3), y = x, z = x;
    a.iface->GetAttachmentParams(Top(d), x, y, z);
    EXPECT_EQ(x.x + y.y + z.z, 6.0) << "the vectors stay as they were";
    const VECTOR3 before = Top(d)->pos;
    a.iface->SetAttachmentParams(Top(d), _V(9, 9, 9), _V(0, 1, 0), _V(1, 0, 0));
    EXPECT_EQ(Top(d)->pos.x, before.x);
    EXPECT_EQ(Top(d)->pos.z, before.z);
    EXPECT_EQ(a.iface->GetAttachmentHandle(true, 1), nullptr);

    // A loop through a grandchild: D holds B, B holds C; C may not hold D.
    ASSERT_TRUE(b.iface->AttachChild(H(c), Top(b), Base(c)));
    EXPECT_FALSE(c.iface->AttachChild(H(d), Top(c), Base(d))) << "a vessel below its grandchild is refused";
    EXPECT_EQ(Status(d, Base(d)), nullptr);
    EXPECT_EQ(Status(c, Top(c)), nullptr);
}

TEST_F(Attachments, DetachKeepsPlaceAddsSpeedAndTakesTheRootsMotion) {
    struct Case {
        const char* name;
        Motion rootMotion;
        VECTOR3 rootVel;
        double vel;
        Motion expected;
    } cases[] = {
        {"pinned root, no speed", Motion::Pinned, _V(0, 0, 0), 0.0, Motion::Pinned},
        {"pinned root, pushed off", Motion::Pinned, _V(0, 0, 0), 0.5, Motion::Drifting},
        {"drifting root", Motion::Drifting, _V(1, 2, 3), 0.0, Motion::Drifting},
        {"orbiting root", Motion::Orbiting, _V(0, 7600, 0), 0.2, Motion::Orbiting},
    };
    for (const Case& k : cases) {
        world().Clear();
        const Vessel& root = Make("Root");
        const Vessel& mid = Make("Mid");
        const Vessel& leaf = Make("Leaf");
        world().PlaceVessel(root, _V(6.8e6, 0, 0), hostsim::RotationFromEuler(_V(0, 0, 90)));
        world().SetVelocity(root, k.rootVel);
        world().SetMotion(root, k.rootMotion);
        ASSERT_TRUE(root.iface->AttachChild(H(mid), Top(root), Base(mid)));
        ASSERT_TRUE(mid.iface->AttachChild(H(leaf), Top(mid), Base(leaf)));
        VECTOR3 where = leaf.pos;
        VECTOR3 dirGlobal = mul(mid.rot, unit(Top(mid)->dir));
        ASSERT_TRUE(mid.iface->DetachChild(Top(mid), k.vel)) << k.name;
        ExpectNear(leaf.pos, where, 0.0, k.name);
        ExpectNear(leaf.vel, mid.vel + dirGlobal * k.vel, 1e-12, k.name);
        EXPECT_EQ(leaf.motion, k.expected) << k.name;
        EXPECT_EQ(Status(leaf, Base(leaf)), nullptr) << k.name;
    }
}

TEST_F(Attachments, ForcedHolderIsReportedWhileNothingMoves) {
    const Vessel& seg = Make("Segment");
    const Vessel& child = Make("Child");
    const Vessel& arm = Make("Arm");
    ASSERT_TRUE(seg.iface->AttachChild(H(child), Top(seg), Base(child)));
    VECTOR3 where = child.pos;
    ASSERT_TRUE(hostsim::testing::ForceHolder(child, Base(child), &arm));
    EXPECT_EQ(Status(child, Base(child)), H(arm));
    EXPECT_EQ(Status(seg, Top(seg)), H(child)) << "the real link stays";
    ExpectNear(child.pos, where, 0.0);
    EXPECT_FALSE(hostsim::testing::ForceHolder(child, Top(child), &arm)) << "only to-parent points";
    hostsim::testing::ClearForcedHolders();
    EXPECT_EQ(Status(child, Base(child)), H(seg));
}

TEST_F(Attachments, DeletingAVesselLetsGoOfItsChildrenAndItsHandleGoesStale) {
    const Vessel& p = Make("P");
    const Vessel& c = Make("C");
    ASSERT_TRUE(p.iface->AttachChild(H(c), Top(p), Base(c)));
    OBJHANDLE old = H(p);
    world().DeleteVessel(p);
    EXPECT_EQ(Status(c, Base(c)), nullptr);
    const Vessel& fresh = Make("Q");
    EXPECT_NE(H(fresh), old);
    EXPECT_EQ(oapiGetVesselInterface(old), nullptr);
    EXPECT_EQ(oapiGetVesselByIndex(0), H(c)) << "later vessels move up";
}

}  // namespace
