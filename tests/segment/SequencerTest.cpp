// SequencerTest.cpp - the deployment sequencer's fine rules: stage toggling, the
// hand-over's tests in order, motion with completion one step late, masts that
// follow their blankets only while the wing moves, pauses and odd stage values.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "ArrayState.h"
#include "SegmentWorld.h"

using namespace hostsim;
using namespace segmenttest;

namespace {

class SequencerTest : public SegmentWorld {
protected:
    void SetUp() override {
        SegmentWorld::SetUp();
        v = Plain("Plain").iface;
    }
    /// One frame's share of the sequencer: hand-over, then motion.
    void Frame(double dt = 1.0) {
        StepDeploymentSequence(s);
        MoveStages(s, *v, dt);
    }
    ArrayState s;
    const VESSEL* v = nullptr;
};

TEST_F(SequencerTest, ToggleStageDeploysFromStowedOrStowingAndStowsAnythingElse) {
    const struct {
        int from, to;
    } cases[] = {{Stowed, Deploying}, {Stowing, Deploying}, {Deployed, Stowing},
                 {Deploying, Stowing}, {-1, Stowing},       {7, Stowing}};
    for (const auto& c : cases) {
        StageState stage = static_cast<StageState>(c.from);
        ToggleStage(stage);
        EXPECT_EQ(stage, c.to) << "from " << c.from;
    }
}

TEST_F(SequencerTest, CompletionIsRegisteredOneStepAfterTheEndValue) {
    s.deploy = Opening;
    s.motorsStage = Deploying;
    s.motors = 0.99;
    MoveStages(s, *v, 1.0);
    EXPECT_EQ(s.motors, 1.0);  // clamped, not 1.01
    EXPECT_EQ(s.motorsStage, Deploying);
    MoveStages(s, *v, 1.0);
    EXPECT_EQ(s.motorsStage, Deployed);
    EXPECT_EQ(s.motors, 1.0);

    s.radStage = Stowing;
    s.rad = 0.01;
    MoveStages(s, *v, 1.0);
    EXPECT_EQ(s.rad, 0.0);
    EXPECT_EQ(s.radStage, Stowing);
    MoveStages(s, *v, 1.0);
    EXPECT_EQ(s.radStage, Stowed);
}

TEST_F(SequencerTest, RatesPerSecondAndTheClampsUnderTimeAcceleration) {
    s.motorsStage = s.abStage = s.cdStage = s.radStage = Deploying;
    MoveStages(s, *v, 2.0);
    EXPECT_DOUBLE_EQ(s.motors, 0.04);
    EXPECT_DOUBLE_EQ(s.abBlanket, 0.02);
    EXPECT_DOUBLE_EQ(s.cdBlanket, 0.02);
    EXPECT_DOUBLE_EQ(s.rad, 0.04);
    MoveStages(s, *v, 1000.0);
    EXPECT_EQ(s.motors, 1.0);
    EXPECT_EQ(s.abBlanket, 1.0);
    EXPECT_EQ(s.cdMast, 1.0);
    s.motorsStage = s.abStage = s.cdStage = s.radStage = Stowing;
    MoveStages(s, *v, 1000.0);
    EXPECT_EQ(s.motors, 0.0);
    EXPECT_EQ(s.cdBlanket, 0.0);
    EXPECT_EQ(s.rad, 0.0);
}

TEST_F(SequencerTest, TheEndsOfTheSequenceSetTheDeploymentStateFromAnyValueBelowFour) {
    for (int deploy : std::initializer_list<int>{-1, Closed, Opening, Open, Closing}) {
        s = ArrayState{};
        s.deploy = static_cast<DeployState>(deploy);
        s.radStage = Deploying;
        s.rad = 1.0;
        MoveStages(s, *v, 1.0);
        EXPECT_EQ(s.deploy, Open) << deploy;

        s = ArrayState{};
        s.deploy = static_cast<DeployState>(deploy);
        s.motorsStage = Stowing;
        MoveStages(s, *v, 1.0);
        EXPECT_EQ(s.deploy, Closed) << deploy;
    }
    // The other two ends change only their stage.
    s = ArrayState{};
    s.deploy = Opening;
    s.motorsStage = Deploying;
    s.motors = 1.0;
    s.radStage = Stowing;
    MoveStages(s, *v, 1.0);
    EXPECT_EQ(s.motorsStage, Deployed);
    EXPECT_EQ(s.radStage, Stowed);
    EXPECT_EQ(s.deploy, Opening);
}

TEST_F(SequencerTest, PausesAndStatesAboveFiveFreezeEveryStage) {
    for (int deploy : std::initializer_list<int>{OpeningPaused, ClosingPaused, 6}) {
        s = ArrayState{};
        s.deploy = static_cast<DeployState>(deploy);
        s.motorsStage = Deploying;
        s.motors = 1.0;  // would complete
        s.abStage = Deploying;
        s.abBlanket = 0.5;
        s.abMast = 0.2;
        s.radStage = Stowing;
        s.rad = 0.5;
        MoveStages(s, *v, 1.0);
        EXPECT_EQ(s.motorsStage, Deploying) << deploy;
        EXPECT_EQ(s.abBlanket, 0.5) << deploy;
        EXPECT_EQ(s.abMast, 0.2) << deploy;
        EXPECT_EQ(s.rad, 0.5) << deploy;
        StepDeploymentSequence(s);
        EXPECT_EQ(s.cdStage, Stowed) << deploy;
    }
}

TEST_F(SequencerTest, MastsFollowTheirBlanketOnlyWhileTheWingMoves) {
    s.deploy = Opening;
    s.abStage = Deploying;
    s.abBlanket = 0.5;
    s.abMast = 0.0;
    s.cdStage = Deployed;  // at rest: keeps a mast state that does not fit its blanket
    s.cdBlanket = 1.0;
    s.cdMast = 0.3;
    MoveStages(s, *v, 1.0);
    EXPECT_DOUBLE_EQ(s.abMast, std::sin(0.51 * PI / 2.0));
    EXPECT_EQ(s.cdMast, 0.3);

    // In the step that registers completion the wing is at rest: its mast stays.
    s.abStage = Stowing;
    s.abBlanket = 0.0;
    s.abMast = 0.25;
    MoveStages(s, *v, 1.0);
    EXPECT_EQ(s.abStage, Stowed);
    EXPECT_EQ(s.abMast, 0.25);
}

// A blanket state of any size from a scenario (SOLPCD 3 -1e308 0) gives a finite mast
// state; within the sine's period the mast is sin(blanket x pi/2) to the last bit.
TEST_F(SequencerTest, AMastFollowsABlanketStateOfAnySizeFinitely) {
    s.deploy = Opening;
    for (double blanket : {-1e308, 1.7e308, -5.8e307, 1e17, -3.9, 0.0, 0.25, 0.5, 0.99, 1.0, 2.5, 3.999}) {
        SCOPED_TRACE(blanket);
        s.cdStage = blanket < 1.0 ? Deploying : Stowing;  // moving: x + d or x - d
        s.cdBlanket = blanket;
        MoveStages(s, *v, 0.5);
        EXPECT_TRUE(std::isfinite(s.cdMast));
        EXPECT_GE(s.cdMast, -1.0);
        EXPECT_LE(s.cdMast, 1.0);
        if (std::fabs(s.cdBlanket) < 4.0) {
            EXPECT_EQ(s.cdMast, std::sin(s.cdBlanket * PI / 2.0));
        }
    }
}

TEST_F(SequencerTest, StageValuesOutOfRange) {
    s.deploy = Opening;
    s.abStage = static_cast<StageState>(9);  // moves like Deploying
    s.cdStage = static_cast<StageState>(-1);  // never moves, never handed over
    s.cdBlanket = 0.5;
    s.motorsStage = Deployed;
    MoveStages(s, *v, 1.0);
    EXPECT_DOUBLE_EQ(s.abBlanket, 0.01);
    EXPECT_EQ(s.cdBlanket, 0.5);
    StepDeploymentSequence(s);
    EXPECT_EQ(s.cdStage, -1);
    EXPECT_EQ(s.abStage, 9);
}

// One hand-over: the deployment state, both gimbals, and the stages (motors, CD
// wing, AB wing, radiator) before and after. Each test of the step sees what the
// tests before it assigned, so a stage started in this call starts no other.
struct HandOver {
    int deploy;
    double abBga, cdBga;
    int before[4], after[4];
};

const HandOver kHandOvers[] = {
    // Opening: motors, then CD, then AB, then the radiator.
    {Opening, 0, 0, {Deployed, Stowed, Stowed, Stowed}, {Deployed, Deploying, Stowed, Stowed}},
    {Opening, 0, 0, {Deployed, Deployed, Stowed, Stowed}, {Deployed, Deployed, Deploying, Stowed}},
    {Opening, 0, 0, {Deployed, Deployed, Deployed, Stowed}, {Deployed, Deployed, Deployed, Deploying}},
    {Opening, 0, 0, {Deploying, Stowed, Stowed, Stowed}, {Deploying, Stowed, Stowed, Stowed}},
    // Closing: the radiator waits for both gimbals at exactly 0, then CD, AB, motors.
    {Closing, 1e-12, 0, {Deployed, Deployed, Deployed, Deployed}, {Deployed, Deployed, Deployed, Deployed}},
    {Closing, 0, 0.5, {Deployed, Deployed, Deployed, Deployed}, {Deployed, Deployed, Deployed, Deployed}},
    {Closing, 0, 0, {Deployed, Deployed, Deployed, Deployed}, {Deployed, Deployed, Deployed, Stowing}},
    {Closing, 0.5, 0.5, {Deployed, Deployed, Deployed, Stowed}, {Deployed, Stowing, Deployed, Stowed}},
    {Closing, 0, 0, {Deployed, Stowed, Deployed, Stowed}, {Deployed, Stowed, Stowing, Stowed}},
    {Closing, 0, 0, {Deployed, Stowed, Stowed, Stowed}, {Stowing, Stowed, Stowed, Stowed}},
    // Any other deployment state hands nothing over.
    {Closed, 0, 0, {Deployed, Deployed, Deployed, Stowed}, {Deployed, Deployed, Deployed, Stowed}},
    {Open, 0, 0, {Deployed, Stowed, Stowed, Deployed}, {Deployed, Stowed, Stowed, Deployed}},
    {OpeningPaused, 0, 0, {Deployed, Stowed, Stowed, Stowed}, {Deployed, Stowed, Stowed, Stowed}},
    {ClosingPaused, 0, 0, {Deployed, Deployed, Deployed, Deployed}, {Deployed, Deployed, Deployed, Deployed}},
    {-2, 0, 0, {Deployed, Stowed, Stowed, Stowed}, {Deployed, Stowed, Stowed, Stowed}},
    {8, 0, 0, {Deployed, Deployed, Deployed, Deployed}, {Deployed, Deployed, Deployed, Deployed}},
};

TEST_F(SequencerTest, HandOverStartsOnlyTheNextStage) {
    for (const HandOver& h : kHandOvers) {
        s = ArrayState{};
        s.deploy = static_cast<DeployState>(h.deploy);
        s.abBga = h.abBga;
        s.cdBga = h.cdBga;
        StageState* stages[] = {&s.motorsStage, &s.cdStage, &s.abStage, &s.radStage};
        for (int i = 0; i < 4; ++i) *stages[i] = static_cast<StageState>(h.before[i]);
        StepDeploymentSequence(s);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(*stages[i], h.after[i]) << "deploy " << h.deploy << ", stage " << i << " of a case from "
                                              << h.before[0] << h.before[1] << h.before[2] << h.before[3];
    }
}

TEST_F(SequencerTest, OpeningWithTheMotorsStowedMakesNoProgress) {
    s.deploy = Opening;
    for (int i = 0; i < 400; ++i) Frame();
    EXPECT_EQ(s.motorsStage, Stowed);
    EXPECT_EQ(s.cdStage, Stowed);
    EXPECT_EQ(s.motors, 0.0);
}

TEST_F(SequencerTest, AFullDeploymentAndStowMoveOneStageAtATime) {
    s.deploy = Opening;
    s.motorsStage = Deploying;
    std::vector<int> order;  // which stage moved, each time the moving one changes
    int frames = 0;
    auto run = [&](DeployState until) {
        while (s.deploy != until && frames < 2000) {
            const double before[] = {s.motors, s.cdBlanket, s.abBlanket, s.rad};
            Frame();
            ++frames;
            const double after[] = {s.motors, s.cdBlanket, s.abBlanket, s.rad};
            int moving = 0, which = -1;
            for (int i = 0; i < 4; ++i) {
                if (after[i] != before[i]) {
                    ++moving;
                    which = i;
                }
            }
            ASSERT_LE(moving, 1) << "frame " << frames;
            if (which >= 0 && (order.empty() || order.back() != which)) order.push_back(which);
        }
    };
    run(Open);
    EXPECT_EQ(frames, 304);  // 300 s of motion and four frames of hand-over
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));  // motors, CD, AB, radiator

    s.deploy = Closing;
    order.clear();
    frames = 0;
    run(Closed);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 0}));  // radiator, CD, AB, motors
    EXPECT_EQ(s.motorsStage, Stowed);
    EXPECT_EQ(s.abMast, 0.0);
    EXPECT_EQ(s.cdMast, 0.0);
}

}  // namespace
