// animation_test.cpp - evaluation of mesh-group transforms: state sub-ranges and parent
// chains (a group's own transform first, then its ancestors'), a null group list as the
// whole mesh, and the warning about a transform object handed to two components.
#include <string>
#include <vector>

#include "core_world.h"


namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

class Animations : public CoreWorld {
protected:
    const Vessel& v() { return *vessel_; }
    void SetUp() override {
        CoreWorld::SetUp();
        vessel_ = &world().CreateVessel("Rig", "PlainVessel");
    }
    VECTOR3 Where(UINT group, const VECTOR3& p = _V(0, 0, 0)) { return world().GroupTransformOf(v(), 0, group).apply(p); }
    const Vessel* vessel_ = nullptr;
};

TEST_F(Animations, ComponentRunsLinearlyOverItsSubRange) {
    UINT g0[] = {0}, g1[] = {1};
    MGROUP_TRANSLATE ramp(0, g0, 1, _V(0, 0, 10));
    MGROUP_TRANSLATE step(0, g1, 1, _V(0, 0, 10));
    UINT a = v().iface->CreateAnimation(0.0);
    ASSERT_NE(v().iface->AddAnimationComponent(a, 0.25, 0.75, &ramp), nullptr);
    ASSERT_NE(v().iface->AddAnimationComponent(a, 0.5, 0.5, &step), nullptr);
    struct Case {
        double state, ramp, step;  // expected z of each group
    } cases[] = {
        {0.0, 0.0, 0.0}, {0.25, 0.0, 0.0}, {0.375, 2.5, 0.0}, {0.4999, 4.998, 0.0},
        {0.5, 5.0, 10.0}, {0.75, 10.0, 10.0}, {1.0, 10.0, 10.0}, {1.5, 10.0, 10.0}, {-1.0, 0.0, 0.0},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(v().iface->SetAnimation(a, k.state));
        EXPECT_NEAR(Where(0).z, k.ramp, 1e-12) << "state " << k.state;
        EXPECT_NEAR(Where(1).z, k.step, 1e-12) << "state " << k.state;
    }
}

TEST_F(Animations, ChildTransformFirstThenEachAncestorOutward) {
    UINT gTurn[] = {10}, gSlide[] = {11}, gLift[] = {12};
    float quarter = static_cast<float>(PI / 2);
    MGROUP_ROTATE turn(0, gTurn, 1, _V(0, 0, 0), _V(0, 0, 1), quarter);
    MGROUP_TRANSLATE slide(0, gSlide, 1, _V(1, 0, 0));
    MGROUP_TRANSLATE lift(0, gLift, 1, _V(0, 0, 3));
    UINT joint = v().iface->CreateAnimation(0.0);
    UINT arm = v().iface->CreateAnimation(0.0);
    ANIMATIONCOMPONENT_HANDLE hTurn = v().iface->AddAnimationComponent(joint, 0, 1, &turn);
    ANIMATIONCOMPONENT_HANDLE hSlide = v().iface->AddAnimationComponent(arm, 0, 1, &slide, hTurn);
    ASSERT_NE(v().iface->AddAnimationComponent(arm, 0, 1, &lift, hSlide), nullptr);

    v().iface->SetAnimation(joint, 1.0);
    v().iface->SetAnimation(arm, 1.0);
    double c = std::cos(static_cast<double>(quarter)), s = std::sin(static_cast<double>(quarter));
    // Slide then turn: (1, 0, 0) turned a quarter about z. Turn then slide would give (1, 0, 0).
    ExpectNear(Where(11), _V(c, s, 0), 1e-12, "slide, then its parent's turn");
    // Lift, slide, then turn: a point (2, 0, 0) of the grandchild.
    ExpectNear(Where(12, _V(2, 0, 0)), _V(3 * c, 3 * s, 3), 1e-12, "three levels");
    ExpectNear(Where(10, _V(1, 0, 0)), _V(c, s, 0), 1e-12, "the parent alone");
    v().iface->SetAnimation(joint, 0.5);
    v().iface->SetAnimation(arm, 0.0);
    double h = static_cast<double>(quarter) / 2;
    ExpectNear(Where(12, _V(2, 0, 0)), _V(2 * std::cos(h), 2 * std::sin(h), 0), 1e-12, "half turn, arm home");

    std::vector<UINT> still = world().UnanimatedGroups(v(), 0, 12);
    EXPECT_EQ(still.size(), 10u);
    EXPECT_EQ(still.back(), 9u);
}

TEST_F(Animations, ForeignOrUnknownReferencesAreRefused) {
    const Vessel& other = world().CreateVessel("Other", "PlainVessel");
    UINT g[] = {0};
    MGROUP_TRANSLATE t(0, g, 1, _V(1, 0, 0));
    UINT mine = v().iface->CreateAnimation(0.0);
    UINT theirs = other.iface->CreateAnimation(0.0);
    ANIMATIONCOMPONENT_HANDLE foreign = other.iface->AddAnimationComponent(theirs, 0, 1, &t);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(v().iface->AddAnimationComponent(mine, 0, 1, &t, foreign), nullptr) << "parent of another vessel";
    EXPECT_EQ(v().iface->AddAnimationComponent(mine + 5, 0, 1, &t), nullptr) << "unknown animation";
    EXPECT_EQ(v().iface->AddAnimationComponent(mine, 0, 1, nullptr), nullptr) << "no transform";
    EXPECT_FALSE(v().iface->SetAnimation(mine + 5, 1.0));
    EXPECT_TRUE(v().components.empty());
}

// As in the host, a null group list moves every group of its mesh (its count is not
// looked at); a list of count 0 moves none.
TEST_F(Animations, ANullGroupListMovesTheWholeMeshAnEmptyListNothing) {
    UINT none[] = {7};
    MGROUP_TRANSLATE whole(0, nullptr, 3, _V(0, 0, 1));
    MGROUP_TRANSLATE empty(0, none, 0, _V(0, 5, 0));
    MGROUP_TRANSLATE otherMesh(1, nullptr, 0, _V(9, 0, 0));
    UINT a = v().iface->CreateAnimation(0.0);
    ASSERT_NE(v().iface->AddAnimationComponent(a, 0, 1, &whole), nullptr);
    ASSERT_NE(v().iface->AddAnimationComponent(a, 0, 1, &empty), nullptr);
    ASSERT_NE(v().iface->AddAnimationComponent(a, 0, 1, &otherMesh), nullptr);
    v().iface->SetAnimation(a, 1.0);
    for (UINT g : {0u, 7u, 405u}) ExpectNear(Where(g), _V(0, 0, 1), 1e-12, "mesh 0, every group");
    ExpectNear(world().GroupTransformOf(v(), 1, 3).apply(_V(0, 0, 0)), _V(9, 0, 0), 1e-12, "mesh 1");
    ExpectNear(world().GroupTransformOf(v(), 2, 3).apply(_V(0, 0, 0)), _V(0, 0, 0), 1e-12, "mesh 2");
    EXPECT_TRUE(world().UnanimatedGroups(v(), 0, 10).empty());
    EXPECT_EQ(world().UnanimatedGroups(v(), 2, 1), (std::vector<UINT>{0, 1}));
}

// The host rewrites a transform in place as its animation runs: a transform object that
// is already a component's, of this vessel or another, is taken, with one warning each time.
TEST_F(Animations, ATransformObjectOfTwoComponentsIsWarnedAbout) {
    std::vector<std::string> warnings;
    world().SetWarnings([&](const std::string& line) { warnings.push_back(line); });
    const Vessel& other = world().CreateVessel("Other", "PlainVessel");
    UINT g0[] = {0}, g1[] = {1};
    MGROUP_TRANSLATE shared(0, g0, 1, _V(1, 0, 0));
    MGROUP_TRANSLATE own(0, g1, 1, _V(1, 0, 0));
    UINT a = v().iface->CreateAnimation(0.0);
    UINT b = other.iface->CreateAnimation(0.0);
    ASSERT_NE(v().iface->AddAnimationComponent(a, 0, 1, &own), nullptr);
    ASSERT_NE(v().iface->AddAnimationComponent(a, 0, 1, &shared), nullptr);
    EXPECT_TRUE(warnings.empty());
    EXPECT_NE(v().iface->AddAnimationComponent(a, 0.5, 1, &shared), nullptr);
    EXPECT_NE(other.iface->AddAnimationComponent(b, 0, 1, &shared), nullptr);
    world().SetWarnings(nullptr);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].rfind("Rig: AddAnimationComponent: component 2 is handed the transform object of component 1 "
                                "of Rig (counted from 0)",
                                0),
              0u)
        << warnings[0];
    EXPECT_EQ(warnings[1].rfind("Other: AddAnimationComponent: component 0 is handed the transform object of "
                                "component 1 of Rig",
                                0),
              0u)
        << warnings[1];
    world().DeleteVessel(other);  // a vessel gone keeps no transform in use
    world().DeleteVessel(v());
    vessel_ = &world().CreateVessel("Again", "PlainVessel");
    world().SetWarnings([&](const std::string& line) { warnings.push_back(line); });
    EXPECT_NE(v().iface->AddAnimationComponent(v().iface->CreateAnimation(0.0), 0, 1, &shared), nullptr);
    world().SetWarnings(nullptr);
    EXPECT_EQ(warnings.size(), 2u);
}

TEST_F(Animations, ALocalVertexListMovesNoMeshGroup) {
    // With the local-vertex-list mesh index the group list is a list of points: no group
    // of any mesh is named by it, whatever its words would read as.
    VECTOR3 points[] = {_V(0, 0, 0), _V(1, 0, 0)};
    MGROUP_TRANSLATE local(hostsim::kLocalVertexList, reinterpret_cast<UINT*>(points), 2, _V(0, 0, 5));
    UINT a = v().iface->CreateAnimation(1.0);
    ASSERT_NE(v().iface->AddAnimationComponent(a, 0, 1, &local), nullptr);
    EXPECT_EQ(hostsim::ReachOf(local), hostsim::TransformReach::Nothing);
    ExpectNear(world().GroupTransformOf(v(), hostsim::kLocalVertexList, 0).apply(_V(0, 0, 0)), _V(0, 0, 0), 0,
               "group 0 of the point list's index");
}

}  // namespace
