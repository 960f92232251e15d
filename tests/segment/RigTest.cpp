// RigTest.cpp - the P3/P4 animation rig: its animations, components and groups as
// the real plug-in builds them, the same builder without the SARJ, and where the
// host puts mesh groups at the worked animation states.
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "SegmentWorld.h"
#include "TrussRig.h"

using namespace hostsim;
using namespace segmenttest;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

// Animation ids of the P3/P4 rig.
constexpr UINT kAbMast = 0, kCdMast = 1, kSarj = 2, kMotors = 3, kAbBlanket = 4, kCdBlanket = 5,
               kAbBga = 6, kCdBga = 7;
// Group numbers run from 0 to 405, 406 in all, so the loops over them use <= and not <.
constexpr UINT kMaxGroup = 405;

// These three points are the pivots of the expected turns. Rotation() keeps its pivot fixed, so a
// wrong coordinate here shows up as a shift of every group compared.
const VECTOR3 kSarjAt = {0.0182, 0.438665, -1.825};
const VECTOR3 kAbBgaAt = {-0.649, -1.560572, 4.691436};
const VECTOR3 kCdBgaAt = {0.65036, 1.6195, 4.689622};

/// Groups that the AB BGA carries (component 5 and everything below it).
std::vector<UINT> AbWingGroups() {
    // The list holds 191 groups: seven single pieces, the 20 mast bays 385 to 404, and the 164
    // blanket panels 33 to 196, which are two halves of 82 (33 to 114 and 115 to 196).
    std::vector<UINT> g = {363, 405, 27, 31, 28, 30, 32};
    for (UINT i = 385; i <= 404; ++i) g.push_back(i);
    for (UINT i = 33; i <= 196; ++i) g.push_back(i);
    return g;
}

/// Groups that the CD BGA carries (component 200 and everything below it).
std::vector<UINT> CdWingGroups() {
    // Same make-up as the AB list, with bays 364 to 383 and panels 197 to 360, so a check on one
    // wing can be repeated on the other.
    std::vector<UINT> g = {362, 384, 20, 23, 21, 22, 24};
    for (UINT i = 364; i <= 383; ++i) g.push_back(i);
    for (UINT i = 197; i <= 360; ++i) g.push_back(i);
    return g;
}

/// How many components name each group, and how many name none.
std::map<UINT, int> GroupUse(const Vessel& v, int& empty) {
    // Only groups that a component names get an entry. A caller that looks up a missing group with
    // [] inserts it with count 0, which changes the size of the map.
    std::map<UINT, int> use;
    empty = 0;
    for (const AnimComponent& c : v.components) {
        EXPECT_EQ(c.trans->mesh, 0u);
        EXPECT_LE(c.trans->ngrp, 1u);
        if (c.trans->ngrp == 0) ++empty;
        for (UINT i = 0; i < c.trans->ngrp; ++i) ++use[c.trans->grp[i]];
    }
    return use;
}

// The index in the result is the animation id, so this pins the order in which animations are
// created as well as their sizes.
std::vector<std::size_t> ComponentCounts(const Vessel& v) {
    std::vector<std::size_t> n;
    for (const Animation& a : v.animations) n.push_back(a.components.size());
    return n;
}

// Each test gets a fresh segment with the real plug-in's rig. A test sets animation states and
// compares the motion the host works out for a group with one composed by hand from Rotation,
// Translation and Then. States persist within a test, so a later check sees every animation set
// before it unless it is put back to 0.
class RigTest : public SegmentWorld {
protected:
    GroupTransform Where(UINT group) { return TheWorld().GroupTransformOf(*seg, 0, group); }
    void ExpectGroups(const std::vector<UINT>& groups, const GroupTransform& expected, const std::string& what) {
        for (UINT g : groups) ExpectSameMotion(Where(g), expected, what + ", group " + std::to_string(g));
    }
    // The base fixture clears the world, so the segment can only be created after it has run. The
    // world owns the vessel and seg just points at it.
    void SetUp() override {
        SegmentWorld::SetUp();
        seg = &P34("P34");
    }
    const Vessel* seg = nullptr;
};

TEST_F(RigTest, NineAnimationsWithTheirComponentsAt407) {
    // The counts add up to the 407 below: 21 + 21 + 1 + 12 + 167 + 167 + 1 + 1 + 16. Each mast has
    // 21 because its base piece comes before the 20 bays.
    EXPECT_EQ(ComponentCounts(*seg), (std::vector<std::size_t>{21, 21, 1, 12, 167, 167, 1, 1, 16}));
    EXPECT_EQ(seg->components.size(), 407u);
    for (const Animation& a : seg->animations) EXPECT_EQ(a.initial, 0.0);
}

// The order of adding is part of the rig: the blocks one after another, each in the
// order it lists (-1 for the two empty components).
TEST_F(RigTest, ComponentsComeInTheOrderOfTheBlocks) {
    // Entry n of this list is component n + 1 in the numbering the other tests use: 405 is the
    // sixth entry and so component 6, and group 18 comes out as component 198.
    std::vector<int> expected = {9, 26, 25, 29, 363, 405};
    auto run = [&](int first, int last) {
        for (int g = first; g <= last; ++g) expected.push_back(g);
    };
    run(385, 404);
    expected.push_back(27);
    run(33, 114);
    expected.insert(expected.end(), {31, 28});
    run(115, 196);
    expected.insert(expected.end(), {30, -1, 32, 19, 18, 361, 362, 384});
    run(364, 383);
    expected.push_back(20);
    run(197, 278);
    expected.insert(expected.end(), {23, 21});
    run(279, 360);
    expected.insert(expected.end(), {22, -1, 24});
    run(0, 7);
    expected.insert(expected.end(), {17, 16, 15, 14, 13, 12, 11, 10});
    std::vector<int> actual;
    // An empty component has no first group to read, so ngrp is tested before grp[0] and -1 stands
    // in.
    for (const AnimComponent& c : seg->components) actual.push_back(c.trans->ngrp ? int(c.trans->grp[0]) : -1);
    EXPECT_EQ(actual, expected);
}

// Mast ranges are computed in double precision: bay u over 0.9756 - 0.04878 u to
// 0.9756 - 0.04878 (u - 1), so the outermost bay begins a hair above 0.
TEST_F(RigTest, MastBayRangesInDoublePrecision) {
    // The base piece takes the top of the range, 0.9756 to 1, and bay 1 the stretch just below it,
    // 0.92682 to 0.9756. Bay 20 ends up at the bottom, from about 0 to 0.04878. Comparing with
    // EXPECT_EQ works because the expected values use the same double arithmetic; ranges rounded
    // to float would fail.
    for (int base : {5, 200}) {  // components 6 and 201, counted from 0
        const AnimComponent& b = seg->components[base];
        EXPECT_EQ(b.s0, 0.9756);
        EXPECT_EQ(b.s1, 1.0);
        for (int u = 1; u <= 20; ++u) {
            const AnimComponent& c = seg->components[base + u];
            EXPECT_EQ(c.s0, 0.9756 - 0.04878 * u) << "bay " << u;
            EXPECT_EQ(c.s1, 0.9756 - 0.04878 * (u - 1)) << "bay " << u;
            // Each bay hangs on the one before it, so the shifts add up along the mast and the
            // last bay travels furthest.
            EXPECT_EQ(c.parent, &seg->components[base + u - 1]) << "bay " << u;
        }
        EXPECT_GT(seg->components[base + 20].s0, 0.0);
    }
}

// The numbers fit together: 405 groups with one component each, plus two components without a
// group, give 407. A group named twice would be moved by two components.
TEST_F(RigTest, EveryGroupButEightInExactlyOneComponent) {
    int empty = 0;
    std::map<UINT, int> use = GroupUse(*seg, empty);
    EXPECT_EQ(empty, 2);
    for (UINT g = 0; g <= kMaxGroup; ++g) EXPECT_EQ(use[g], g == 8 ? 0 : 1) << "group " << g;
    EXPECT_EQ(use.size(), 406u);  // nothing beyond 405 (use[8] was added as 0 above)
}

TEST_F(RigTest, AllStatesZeroMoveNothing) {
    ExpectGroups(std::vector<UINT>{0, 9, 18, 29, 120, 404, 405}, GroupTransform{}, "all at 0");
    // This shows that the other groups stand still because their components are at rest, and not
    // because no component reaches them.
    EXPECT_EQ(TheWorld().UnanimatedGroups(*seg, 0, kMaxGroup), std::vector<UINT>{8});
    for (UINT g = 0; g <= kMaxGroup; ++g) {
        const GroupTransform t = Where(g);
        EXPECT_LT(dist(t.apply({1, 2, 3}), {1, 2, 3}), 1e-12) << "group " << g;
    }
}

// One unit of state is a full turn, so 0.25 is 90 degrees about z. All other animations are at 0,
// which leaves the SARJ turn as the whole motion of each group it carries.
TEST_F(RigTest, TheSarjTurnsEverythingButGroupEight) {
    SetAnim(*seg, kSarj, 0.25);
    const GroupTransform quarter = Rotation(90.0, {0, 0, 1}, kSarjAt);
    for (UINT g = 0; g <= kMaxGroup; ++g) {
        if (g == 8) continue;
        ExpectSameMotion(Where(g), quarter, "SARJ 0.25, group " + std::to_string(g));
    }
    ExpectSameMotion(Where(8), GroupTransform{}, "SARJ 0.25, group 8");
}

TEST_F(RigTest, TheMotorsSwingTheCdWingFirst) {
    // The arm turns 115 degrees one way on its own pivot and is carried 115 degrees the other way
    // by the link below it. The turns cancel, so the wing keeps its orientation and only shifts,
    // by about 2.23 along y and 0.04 along z. The inner turn goes first in Then().
    const GroupTransform r198 = Rotation(115.0, {-1, 0, 0}, {0, 0.97276, 3.998551});
    const GroupTransform cdArm = Then(Rotation(115.0, {1, 0, 0}, {0, -0.154175, 4.690571}), r198);

    SetAnim(*seg, kMotors, 0.25);
    ExpectSameMotion(Where(19), Rotation(115.0, {-1, 0, 0}, {0, 0.399882, 3.998551}), "motors 0.25, group 19");
    ExpectSameMotion(Where(18), r198, "motors 0.25, group 18");
    ExpectGroups(CdWingGroups(), cdArm, "motors 0.25, CD wing");  // boxes still closed
    ExpectGroups(AbWingGroups(), GroupTransform{}, "motors 0.25, AB wing");
    ExpectGroups({25, 26, 29}, GroupTransform{}, "motors 0.25, AB arm");

    SetAnim(*seg, kMotors, 0.5);
    // The two halves open 90 degrees in opposite senses about the same y axis, and the arm then
    // carries them. By 0.5 the CD side is finished while the AB side has not begun.
    const GroupTransform box1 = Then(Rotation(90.0, {0, -1, 0}, kCdBgaAt), cdArm);
    const GroupTransform box2 = Then(Rotation(90.0, {0, 1, 0}, kCdBgaAt), cdArm);
    ExpectGroups({20, 197, 250, 278, 23}, box1, "motors 0.5, CD first half");
    ExpectGroups({21, 279, 360, 22}, box2, "motors 0.5, CD second half");
    // The tip piece turns back against its half's box turn.
    ExpectSameMotion(Where(24), cdArm, "motors 0.5, CD tip piece");
    ExpectGroups(AbWingGroups(), GroupTransform{}, "motors 0.5, AB wing");

    SetAnim(*seg, kMotors, 1.0);
    // The AB arm mirrors the CD arm: its opposite turns cancel too, leaving a shift of about -2.24
    // along y. The AB side is compared at its end state only.
    const GroupTransform abArm = Then(Rotation(-115.0, {1, 0, 0}, {-1.245457, 0.425581, 4.690571}),
                                      Rotation(115.0, {1, 0, 0}, {-1.245437, -0.70742, 3.998551}));
    ExpectSameMotion(Where(26), Rotation(115.0, {1, 0, 0}, {-1.245437, -0.134542, 3.998551}), "motors 1, group 26");
    ExpectGroups({29, 363, 405, 404}, abArm, "motors 1, AB arm linkage");
    ExpectGroups({27, 33, 31}, Then(Rotation(90.0, {0, 1, 0}, kAbBgaAt), abArm), "motors 1, AB first half");
    ExpectGroups({28, 115, 30}, Then(Rotation(90.0, {0, -1, 0}, kAbBgaAt), abArm), "motors 1, AB second half");
    ExpectSameMotion(Where(32), abArm, "motors 1, AB tip piece");
    // A component whose range has ended holds its final turn, so driving the motors on to 1 must
    // not disturb the CD wing.
    ExpectSameMotion(Where(20), box1, "motors 1, CD first box stays turned");
    ExpectSameMotion(Where(24), cdArm, "motors 1, CD tip piece");
}

TEST_F(RigTest, TheAbMastExtendsOutermostBayFirst) {
    // This state is the upper end of bay 20's range, so that bay has made its full 2 m move and no
    // other has started.
    SetAnim(*seg, kAbMast, 0.04878);
    ExpectSameMotion(Where(404), Translation({0, -2, 0}), "AB mast 0.04878, bay 20");
    for (UINT g = 385; g <= 403; ++g)
        ExpectSameMotion(Where(g), GroupTransform{}, "AB mast 0.04878, group " + std::to_string(g));
    ExpectSameMotion(Where(405), GroupTransform{}, "AB mast 0.04878, base");

    SetAnim(*seg, kAbMast, 1.0);
    // Bay 20 carries its own 2 m, the 2 m of each of the 19 bays before it and the 1 m of the
    // base: 20 * 2 + 1 = 41. Bay 1 has just its own move and the base's, 2 + 1 = 3.
    ExpectSameMotion(Where(404), Translation({0, -41, 0}), "AB mast 1, bay 20");
    ExpectSameMotion(Where(385), Translation({0, -3, 0}), "AB mast 1, bay 1");
    ExpectSameMotion(Where(405), Translation({0, -1, 0}), "AB mast 1, base");
    ExpectGroups({384, 364, 383}, GroupTransform{}, "AB mast 1, CD mast");

    // The AB mast stays at 1 here; the CD mast runs the opposite way along y and does not depend
    // on it.
    SetAnim(*seg, kCdMast, 1.0);
    ExpectSameMotion(Where(383), Translation({0, 41, 0}), "CD mast 1, bay 20");
    ExpectSameMotion(Where(384), Translation({0, 1, 0}), "CD mast 1, base");
}

TEST_F(RigTest, UnfoldedBlanketHalvesLieFlat82PanelsLong) {
    SetAnim(*seg, kAbBlanket, 1.0);
    ExpectSameMotion(Where(33), Rotation(90.0, {0, 0, -1}, {-1.19137, -1.210363, 3.7567}), "AB panel 0");
    ExpectSameMotion(Where(115), Rotation(90.0, {0, 0, 1}, {-0.112372, -1.210363, 3.7567}), "AB 2nd half panel 0");
    // Unfolded, the hinge lines of a half stand in one straight line along the mast,
    // 0.5 m apart: 82 panels, 41 m.
    struct Half {
        UINT firstGroup;
        double xEven, xOdd;
    };
    // Folded, the hinges zigzag between two x values 0.5 apart and step 0.001 along y per panel.
    for (const Half& h : {Half{33, -1.19137, -0.69137}, Half{115, -0.112372, -0.612372}}) {
        VECTOR3 before{};
        for (UINT i = 0; i < 82; ++i) {
            const VECTOR3 hinge = {i % 2 == 0 ? h.xEven : h.xOdd, -(1.210363 + 0.001 * i), 3.7567};
            // The hinge is given where it lies when folded, and the panel's full motion carries it
            // to its unfolded place.
            const VECTOR3 at = Where(h.firstGroup + i).apply(hinge);
            if (i > 0) {
                EXPECT_NEAR(at.y - before.y, -0.5, 1e-5) << "group " << h.firstGroup + i;
                // The 0.001 step between folded panels turns into x when they unfold. In the first
                // half, hinge 1 lies (0.5, -0.001) from hinge 0, and a quarter turn about -z makes
                // that (-0.001, -0.5). The x tolerance has to let this through.
                EXPECT_NEAR(at.x, before.x, 0.0011) << "group " << h.firstGroup + i;
                EXPECT_NEAR(at.z, 3.7567, 1e-9) << "group " << h.firstGroup + i;
            }
            before = at;
        }
    }
    // The end pieces turn 90 degrees on the last panel.
    ExpectSameMotion(Where(31), Then(Rotation(90.0, {0, 0, -1}, {-1.19137, -1.292363, 3.75677}), Where(114)),
                     "AB first end piece");
    ExpectSameMotion(Where(30), Then(Rotation(90.0, {0, 0, 1}, {-0.112372, -1.292363, 3.75677}), Where(196)),
                     "AB second end piece");
    ExpectGroups(CdWingGroups(), GroupTransform{}, "AB blanket 1, CD wing");
}

// Both sides of the comparison come from the host. The state 0.3 matters because the two pieces
// must also move as one while the blanket is partly unfolded.
TEST_F(RigTest, TheTipPieceFollowsTheEndOfTheSecondHalf) {
    for (double s : {0.3, 1.0}) {
        SetAnim(*seg, kAbBlanket, s);
        SetAnim(*seg, kCdBlanket, s);
        ExpectSameMotion(Where(32), Where(30), "AB tip at blanket " + std::to_string(s));
        ExpectSameMotion(Where(24), Where(22), "CD tip at blanket " + std::to_string(s));
    }
}

// The host animates a null group list as the whole mesh: the two empty components
// (195 and 390) name an empty list of their own, so that at full blanket states, where
// they are fully applied, they move nothing: only the wing of each blanket moves.
TEST_F(RigTest, TheEmptyComponentsMoveNothingUnderTheWholeMeshRule) {
    for (int no : {195, 390}) {
        // Component numbers count from 1 and the container from 0, hence the subtraction.
        const MGROUP_TRANSFORM* t = seg->components[static_cast<std::size_t>(no - 1)].trans;
        ASSERT_NE(t->grp, nullptr) << "component " << no;
        EXPECT_EQ(t->ngrp, 0u) << "component " << no;
    }
    EXPECT_EQ(TheWorld().UnanimatedGroups(*seg, 0, kMaxGroup), std::vector<UINT>{8});
    SetAnim(*seg, kAbBlanket, 1.0);
    ExpectGroups(CdWingGroups(), GroupTransform{}, "AB blanket 1, CD wing");
    ExpectGroups({0, 8, 9, 17, 25, 26, 29, 363, 404, 405, 27, 28}, GroupTransform{}, "AB blanket 1, off the blankets");
    // The AB blanket goes back to 0 first; otherwise its own panels would be displaced and the AB
    // wing check below could not show what the CD blanket does.
    SetAnim(*seg, kAbBlanket, 0.0);
    SetAnim(*seg, kCdBlanket, 1.0);
    ExpectGroups(AbWingGroups(), GroupTransform{}, "CD blanket 1, AB wing");
    ExpectGroups({0, 8, 9, 17, 18, 19, 361, 362, 383, 384, 20, 21}, GroupTransform{}, "CD blanket 1, off the blankets");
}

TEST_F(RigTest, TheAbGimbalTurnsItsWingOnly) {
    SetAnim(*seg, kAbBga, 0.5);
    ExpectGroups(AbWingGroups(), Rotation(180.0, {0, 1, 0}, kAbBgaAt), "AB BGA 0.5");
    ExpectGroups(CdWingGroups(), GroupTransform{}, "AB BGA 0.5, CD wing");
    ExpectGroups({25, 26, 29, 0, 10, 9}, GroupTransform{}, "AB BGA 0.5, arm and radiator");

    // Resetting the AB gimbal lets the same wing serve as the part that must stand still while the
    // CD gimbal turns.
    SetAnim(*seg, kAbBga, 0.0);
    SetAnim(*seg, kCdBga, 0.25);
    ExpectGroups(CdWingGroups(), Rotation(90.0, {0, 1, 0}, kCdBgaAt), "CD BGA 0.25");
    ExpectGroups(AbWingGroups(), GroupTransform{}, "CD BGA 0.25, AB wing");
}

TEST_F(RigTest, TheRadiatorChainsFoldOutFromTheSarj) {
    // Animation 8 is the radiator, the last one created. In each chain the next panel folds back
    // 165 degrees against the 90 degrees it inherits, for a net turn of 75 degrees, and the two
    // chains mirror each other. The numbers in the labels are component numbers, not groups.
    SetAnim(*seg, 8, 1.0);
    const GroupTransform first = Rotation(90.0, {0, 0, -1}, {1.43527, 0.55088, 2.9281});
    ExpectSameMotion(Where(0), first, "radiator panel 392");
    ExpectSameMotion(Where(1), Then(Rotation(165.0, {0, 0, 1}, {1.48078, 1.25162, 2.9364}), first), "393");
    const GroupTransform second = Rotation(90.0, {0, 0, 1}, {1.4938, 0.086, 2.9595});
    ExpectSameMotion(Where(17), second, "radiator panel 400");
    ExpectSameMotion(Where(16), Then(Rotation(-165.0, {0, 0, 1}, {1.5188, -0.41499, 2.9594}), second), "401");
    SetAnim(*seg, kSarj, 0.5);
    // The SARJ is the outermost step: the panel swings on its own hinge first, and the half turn
    // then applies to the result.
    ExpectSameMotion(Where(17), Then(second, Rotation(180.0, {0, 0, 1}, kSarjAt)), "radiator on the SARJ");
}

// The builder without the SARJ, on a vessel without a module: the P6 rig.
TEST_F(SegmentWorld, WithoutTheSarjTheRigHasEightAnimationsAnd406Components) {
    const Vessel& v = Plain("NoSarj");
    ArrayState s;
    RigTransforms transforms;
    BuildTrussRig(*v.iface, s, false, transforms);

    EXPECT_EQ(ComponentCounts(v), (std::vector<std::size_t>{21, 21, 12, 167, 167, 1, 1, 16}));
    EXPECT_EQ(v.components.size(), 406u);
    EXPECT_EQ(transforms.Count(), 406u);
    const UINT ids[] = {s.abMastAnim, s.cdMastAnim, s.motorsAnim, s.abBlanketAnim,
                        s.cdBlanketAnim, s.abBgaAnim, s.cdBgaAnim, s.radAnim};
    // The ids stay consecutive without the SARJ, so every animation after the masts is one lower
    // than in the constants at the top: motors is 2 here, not 3. That is why this test addresses
    // animations through the stored ids.
    for (UINT i = 0; i < 8; ++i) EXPECT_EQ(ids[i], i);

    int empty = 0;
    std::map<UINT, int> use = GroupUse(v, empty);
    // Group 9 is unused as well, because the SARJ component was the one that named it. The 404
    // groups left and the two empty components make up the 406.
    for (UINT g = 0; g <= kMaxGroup; ++g) EXPECT_EQ(use[g], g == 8 || g == 9 ? 0 : 1) << "group " << g;

    // What hung on the SARJ component starts at the vessel itself: the two arm
    // linkages and the two radiator chains.
    std::multiset<UINT> roots;
    for (const AnimComponent& c : v.components)
        if (c.parent == nullptr) roots.insert(c.trans->grp[0]);
    EXPECT_EQ(roots, (std::multiset<UINT>{26, 25, 19, 18, 0, 17}));

    v.iface->SetAnimation(s.motorsAnim, 0.25);
    ExpectSameMotion(TheWorld().GroupTransformOf(v, 0, 18), Rotation(115.0, {-1, 0, 0}, {0, 0.97276, 3.998551}),
                     "no SARJ, motors 0.25");
    TheWorld().DeleteVessel(v);  // before the transforms it points at go
}

TEST_F(SegmentWorld, WithTheSarjTheBuilderStoresTheNineIdsInCreationOrder) {
    const Vessel& v = Plain("WithSarj");
    ArrayState s;
    RigTransforms transforms;
    BuildTrussRig(*v.iface, s, true, transforms);
    const UINT ids[] = {s.abMastAnim,    s.cdMastAnim, s.sarjAnim,  s.motorsAnim, s.abBlanketAnim,
                        s.cdBlanketAnim, s.abBgaAnim,  s.cdBgaAnim, s.radAnim};
    for (UINT i = 0; i < 9; ++i) EXPECT_EQ(ids[i], i);
    EXPECT_EQ(transforms.Count(), 407u);
    // The transforms are local and go when this body ends, before TearDown clears the world, so
    // the vessel that points at them has to be deleted here.
    TheWorld().DeleteVessel(v);
}

}  // namespace
