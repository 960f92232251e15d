// JointsTest.cpp - the joint drives: wrap-around through the seam, the gimbals' return
// to zero during a stow, and the parent attachment point that follows the SARJ.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ArrayScenario.h"
#include "MechanismKit.h"

namespace mechtest {
namespace {

using JointsTest = RigTest;

struct DriveCase {
    double start;
    MotorCommand motor;
    double dt;  // s
    double expected;
};

TEST_F(JointsTest, EveryJointTurnsUnderItsMotorThroughTheSeam) {
    const DriveCase cases[] = {
        {0.9995, Plus, 1.0, 0.9995 + 0.002 - 1.0},  // on through 1 to just past 0
        {0.001, Minus, 1.0, 0.001 - 0.002 + 1.0},   // back through 0 to just below 1
        {0.5, Plus, 250.0, 1.0},                    // exactly 1 stays 1 (the same place as 0)
        {0.3, Minus, 10.0, 0.28},
        {0.3, Stop, 10.0, 0.3},
        {0.3, static_cast<MotorCommand>(7), 10.0, 0.3},  // an unknown command is no command
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.start);
        s.abBga = s.cdBga = s.sarj = c.start;
        s.abBgaMotor = s.cdBgaMotor = s.sarjMotor = c.motor;
        for (UINT id : {s.abBgaAnim, s.cdBgaAnim, s.sarjAnim}) v->iface->SetAnimation(id, -1.0);
        DriveJoints(s, kP34Traits, *v->iface, c.dt);
        const bool moved = c.motor == Plus || c.motor == Minus;
        for (auto [state, anim] : {std::pair{s.abBga, s.abBgaAnim}, {s.cdBga, s.cdBgaAnim}, {s.sarj, s.sarjAnim}}) {
            EXPECT_NEAR(state, c.expected, 1e-12);
            EXPECT_EQ(Anim(anim), moved ? state : -1.0);
        }
    }
}

// A frame that turns a joint more than once (1,500 s at a time acceleration of 1e5 is an
// ordinary host frame) still leaves its state within 0..1: whole turns come off or on.
TEST_F(JointsTest, AStepOfMoreThanOneTurnIsBroughtBackByWholeTurns) {
    const DriveCase cases[] = {
        {0.0, Plus, 1500.0, 0.0},       // three turns on
        {0.25, Plus, 1500.0, 0.25},
        {0.25, Minus, 1500.0, 0.25},    // three turns back
        {0.1, Plus, 1e6, 0.1},          // 2,000 turns
        {0.75, Minus, 2625.0, 0.5},     // 5.25 turns back
        {0.3, Plus, 1e300, 0.0},        // a step beyond any whole number of turns
        {0.3, Minus, 1e300, 0.0},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.motor << " " << c.dt);
        s.abBga = s.cdBga = s.sarj = c.start;
        s.abBgaMotor = s.cdBgaMotor = s.sarjMotor = c.motor;
        DriveJoints(s, kP34Traits, *v->iface, c.dt);
        for (auto [state, anim] : {std::pair{s.abBga, s.abBgaAnim}, {s.cdBga, s.cdBgaAnim}, {s.sarj, s.sarjAnim}}) {
            EXPECT_NEAR(state, c.expected, 1e-9);
            EXPECT_GE(state, 0.0);
            EXPECT_LE(state, 1.0);
            EXPECT_EQ(Anim(anim), state);
        }
    }
}

/// The bits of a double, so that a comparison tells 0 from -0 and every last bit.
std::uint64_t Bits(double x) {
    std::uint64_t b = 0;
    std::memcpy(&b, &x, sizeof b);
    return b;
}

// Where one turn suffices, the drive is the single subtraction or addition it always was,
// to the last bit: states and steps over the whole turn and either side of the seam.
TEST_F(JointsTest, WhereOneTurnSufficesTheWrapIsTheSingleTurnBitForBit) {
    std::uint64_t x = 12345;  // a fixed linear congruential sequence of cases
    auto next = [&x] {
        x = x * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(x >> 11) / 9007199254740992.0;  // 0 <= value < 1
    };
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        const double start = i == 0 ? 1.0 : i == 1 ? 0.0 : i % 10 == 0 ? 1.0 - next() * 1e-12 : next();
        const double r = (i % 3 == 0 ? 1e-6 : 1.0) * next();  // turns of one step, below one turn
        for (MotorCommand motor : {Plus, Minus}) {
            double expected = motor == Plus ? start + r : start - r;  // the single turn off or on
            if (expected > 1.0) expected -= 1.0;
            if (expected < 0.0) expected += 1.0;
            s.abBga = start;
            s.abBgaMotor = motor;
            DriveJoints(s, kP6Traits, *v->iface, r / 0.002);
            const double stepped = motor == Plus ? start + 0.002 * (r / 0.002) : start - 0.002 * (r / 0.002);
            double single = stepped;  // the same step as the drive computes it, then one turn
            if (single > 1.0) single -= 1.0;
            if (single < 0.0) single += 1.0;
            ASSERT_EQ(Bits(s.abBga), Bits(single)) << start << " " << r << " " << motor;
            EXPECT_NEAR(single, expected, 1e-15);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 40000);
}

TEST_F(JointsTest, WithoutSarjOnlyTheGimbalsTurn) {
    s.abBgaMotor = s.cdBgaMotor = s.sarjMotor = Plus;
    DriveJoints(s, kP6Traits, *v->iface, 10.0);
    EXPECT_NEAR(s.abBga, 0.02, 1e-12);
    EXPECT_NEAR(s.cdBga, 0.02, 1e-12);
    EXPECT_EQ(s.sarj, 0.0);
}

struct ReturnCase {
    double start;
    int direction;  // +1 upward, -1 downward, 0 at exactly 0 after the first step
};

TEST_F(JointsTest, GimbalsReturnTheShorterWayToExactlyZero) {
    const ReturnCase cases[] = {
        {0.75, +1}, {0.25, -1}, {0.0, 0}, {0.999, +1}, {0.001, -1},
        {0.5, +1},    // exactly a half turn: upward
        {-0.01, +1},  // below 0: from its place within the turn, the shorter way
        {-0.75, -1}, {-2.3, +1},
        {-1e300, 0},  // no place within the turn but 0
        {1.3, 0},     // above 1: exactly 0 in the first step
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.start);
        s.abBga = s.cdBga = c.start;
        ReturnGimbalsToZero(s, *v->iface, 1.0);
        double turned = s.abBga - c.start;  // the first step's turn, within half a turn
        turned -= std::round(turned);
        if (c.direction != 0) {
            EXPECT_EQ(turned > 0.0 ? 1 : -1, c.direction);
        } else {
            EXPECT_EQ(s.abBga, 0.0);
        }
        int steps = 1;
        while (s.abBga != 0.0 && steps < 300) {
            ReturnGimbalsToZero(s, *v->iface, 1.0);
            ++steps;
        }
        EXPECT_EQ(s.abBga, 0.0);
        EXPECT_EQ(s.cdBga, 0.0);
        EXPECT_LE(steps, 251);  // at most half a turn at 0.002 turn/s
        ReturnGimbalsToZero(s, *v->iface, 1.0);
        EXPECT_EQ(s.abBga, 0.0);
        EXPECT_EQ(Anim(s.abBgaAnim), 0.0);
    }
}

TEST_F(JointsTest, ReturnLeavesTheMotorsAndTheSarjAlone) {
    s.abBga = 0.25;
    s.sarj = 0.25;
    s.abBgaMotor = Plus;
    ReturnGimbalsToZero(s, *v->iface, 1.0);
    EXPECT_EQ(s.abBgaMotor, Plus);
    EXPECT_EQ(s.sarj, 0.25);
}

struct AttachmentCase {
    double sarj;
    VECTOR3 pos, rot;
};

TEST_F(JointsTest, ParentAttachmentFollowsTheSarj) {
    ATTACHMENTHANDLE mp = v->iface->CreateAttachment(false, _V(-1.46, -0.8, 4.051), _V(0, 0, 1), _V(0, 1, 0), "MP");
    const AttachmentCase cases[] = {
        {0.0, {-1.46, -0.8, 4.051}, {0, 1, 0}},
        {0.25, {1.256865, -1.039535, 4.051}, {-1, 0, 0}},
        {0.5, {1.4964, 1.67733, 4.051}, {0, -1, 0}},
        {1.0, {-1.46, -0.8, 4.051}, {0, 1, 0}},
    };
    for (const AttachmentCase& c : cases) {
        SCOPED_TRACE(c.sarj);
        s.sarj = c.sarj;
        UpdateParentAttachment(s, kP34Traits, *v->iface, mp);
        VECTOR3 pos, dir, rot;
        v->iface->GetAttachmentParams(mp, pos, dir, rot);
        EXPECT_NEAR(pos.x, c.pos.x, 1e-6);
        EXPECT_NEAR(pos.y, c.pos.y, 1e-6);
        EXPECT_EQ(pos.z, c.pos.z);
        EXPECT_EQ(dir.x, 0.0);
        EXPECT_EQ(dir.y, 0.0);
        EXPECT_EQ(dir.z, 1.0);
        EXPECT_NEAR(rot.x, c.rot.x, 1e-12);
        EXPECT_NEAR(rot.y, c.rot.y, 1e-12);
        EXPECT_EQ(rot.z, 0.0);
    }
}

TEST_F(JointsTest, WithoutSarjTheParentAttachmentStays) {
    ATTACHMENTHANDLE mp = v->iface->CreateAttachment(false, _V(-1.46, -0.8, 4.051), _V(0, 0, 1), _V(0, 1, 0), "MP");
    s.sarj = 0.25;
    UpdateParentAttachment(s, kP6Traits, *v->iface, mp);
    VECTOR3 pos, dir, rot;
    v->iface->GetAttachmentParams(mp, pos, dir, rot);
    EXPECT_EQ(pos.x, -1.46);
    EXPECT_EQ(rot.y, 1.0);
}

TEST_F(MechanismTest, JointsTurnWhilePausedAndStowingGimbalsComeHome) {
    const hostsim::Vessel& rig = Plain("rig");
    for (const char* deploy : {"DEPLOY 4", "DEPLOY 5", "DEPLOY 3"}) {
        SCOPED_TRACE(deploy);
        TestArray seg(rig, kP34Traits);
        for (const char* line : {deploy, "SOLPCD 1 1 1", "SOLPROT 1 0.1 2 0.7", "P4ROT 2 0.1"})
            ReadStateLine(seg.S(), kP34Traits.hasSarj, line);
        seg.clbkPreStep(0.0, 1.0, 51544.5);  // one frame of 1 s
        seg.clbkPostStep(1.0, 1.0, 51544.5);
        const ArrayState& s = seg.State();
        const bool closing = std::string(deploy) == "DEPLOY 3";  // the return to zero adds its own turn
        EXPECT_NEAR(s.abBga, closing ? 0.1 : 0.102, 1e-12);
        EXPECT_NEAR(s.cdBga, closing ? 0.7 : 0.698, 1e-12);
        EXPECT_NEAR(s.sarj, 0.098, 1e-12);
    }
}

}  // namespace
}  // namespace mechtest
