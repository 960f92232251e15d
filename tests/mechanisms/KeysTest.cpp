// KeysTest.cpp - the query codes and command keys of an array segment with either
// segment's traits: queries whatever down and the key state, refused commands, the
// deploy and sun tracking sequences, the gimbal guard, the SARJ keys and the answers
// at the largest int.
#include <climits>

#include "MechanismKit.h"

namespace mechtest {
namespace {

// Sends codes straight to the key callback of an array segment and checks both the answer and the
// state left behind. Codes 2300 to 2307 are queries, which report whatever the key state; the OAPI
// keys are commands, which need a press with no modifier held. Many answers are a state plus 1,
// and a refused command can give the same answer as an accepted one, so the tests look at the
// fields as well. The arrays of a test share one vessel, whose counters run on between them.
class KeysTest : public MechanismTest {
protected:
    void SetUp() override {
        MechanismTest::SetUp();
        v = &Plain("rig");
    }
    static int Press(TestArray& a, DWORD key, bool down = true, int held = -1) {
        char kstate[256] = {};
        // The high bit, 0x80, marks a key as down in the host's key state; with held at -1 no key
        // is down.
        if (held >= 0) kstate[held] = static_cast<char>(0x80);
        return a.clbkConsumeBufferedKey(key, down, kstate);
    }
    const hostsim::Vessel* v = nullptr;
};

/// The keys whose holding makes a command the host's: both shift, Ctrl and Alt keys.
constexpr int kHostModifiers[] = {OAPI_KEY_LSHIFT,   OAPI_KEY_RSHIFT, OAPI_KEY_LCONTROL,
                                  OAPI_KEY_RCONTROL, OAPI_KEY_LALT,   OAPI_KEY_RALT};

struct TraitsCase {
    const char* name;
    ArrayTraits traits;
};
const TraitsCase kBothTraits[] = {{"P3/P4", kP34Traits}, {"P6", kP6Traits}};

TEST_F(KeysTest, QueriesAnswerAlikeWhateverDownAndTheKeyState) {
    for (const TraitsCase& t : kBothTraits) {
        SCOPED_TRACE(t.name);
        TestArray a(*v, t.traits);
        ArrayState& s = a.S();
        s.powerValue = 41234;
        s.deploy = Open;
        s.autoSun = 1;
        s.sarjMotor = Minus;
        s.abBgaMotor = Plus;
        s.cdBgaMotor = Minus;
        // Query 2300 gives the power value as it is. Queries 2301 to 2305 give a state plus 1, so
        // Open (2) and Minus (2) both answer 3; without a SARJ, 2303 answers 0. Query 2306 answers
        // 1 because nothing is held.
        const struct {
            DWORD code;
            int p34, p6;
        } cases[] = {
            {2300, 41234, 41234}, {2301, 3, 3}, {2302, 2, 2}, {2303, 3, 0},
            {2304, 2, 2},         {2305, 3, 3}, {2306, 1, 1}, {2307, 0, 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.code);
            const int expected = t.traits.hasSarj ? c.p34 : c.p6;
            EXPECT_EQ(Press(a, c.code, false), expected);
            EXPECT_EQ(Press(a, c.code, true), expected);
            for (int held : kHostModifiers) {
                EXPECT_EQ(Press(a, c.code, true, held), expected) << "held " << held;
                EXPECT_EQ(Press(a, c.code, false, held), expected) << "held " << held;
            }
        }
        EXPECT_EQ(s.deploy, Open);
        EXPECT_EQ(s.autoSun, 1);
    }
}

// With a shift, Ctrl or Alt key held a command is the host's (Ctrl+M opens its map).
TEST_F(KeysTest, ShiftCtrlAltOrReleaseRefusesEveryCommand) {
    TestArray a(*v, kP34Traits);
    // With the CD wing deployed and the deployment state Closed, the gimbal guard lets keys
    // through, so the refusals below come from the modifier or the key release and not from the
    // guard.
    a.S().cdStage = Deployed;
    for (DWORD key : {OAPI_KEY_G, OAPI_KEY_K, OAPI_KEY_NUMPAD1, OAPI_KEY_NUMPAD4, OAPI_KEY_NUMPAD5,
                      OAPI_KEY_NUMPAD7, OAPI_KEY_N, OAPI_KEY_M}) {
        SCOPED_TRACE(key);
        for (int held : kHostModifiers) EXPECT_EQ(Press(a, key, true, held), 0) << "held " << held;
        EXPECT_EQ(Press(a, key, false), 0);
    }
    EXPECT_EQ(a.S().deploy, Closed);
    EXPECT_EQ(a.S().motorsStage, Stowed);
    EXPECT_EQ(a.S().autoSun, 0);
    EXPECT_EQ(a.S().sarjMotor, Stop);
    EXPECT_EQ(v->navmodeDeactivations, 0);
    EXPECT_EQ(Press(a, OAPI_KEY_P), 0);  // a key of no command
}

TEST_F(KeysTest, DeployKeyStepsThroughPausesAndStow) {
    TestArray a(*v, kP34Traits);
    ArrayState& s = a.S();
    // The answer is the new state plus 1: Opening is 1 and OpeningPaused is 4, so repeated presses
    // give 2, 5, 2, 5.
    EXPECT_EQ(Press(a, OAPI_KEY_G), 2);  // Closed -> Opening, motors stage started
    EXPECT_EQ(s.motorsStage, Deploying);
    EXPECT_EQ(Press(a, OAPI_KEY_G), 5);
    EXPECT_EQ(Press(a, OAPI_KEY_G), 2);
    EXPECT_EQ(Press(a, OAPI_KEY_G), 5);
    EXPECT_EQ(s.motorsStage, Deploying);

    s.deploy = Open;
    s.autoSun = 1;
    s.sarjMotor = s.abBgaMotor = s.cdBgaMotor = Plus;
    EXPECT_EQ(Press(a, OAPI_KEY_G), 4);  // Open -> Closing: tracking off, every motor stopped
    EXPECT_EQ(s.autoSun, 0);
    EXPECT_EQ(s.sarjMotor, Stop);
    EXPECT_EQ(s.abBgaMotor, Stop);
    EXPECT_EQ(s.cdBgaMotor, Stop);
    EXPECT_EQ(Press(a, OAPI_KEY_G), 6);
    EXPECT_EQ(Press(a, OAPI_KEY_G), 4);

    s.deploy = static_cast<DeployState>(9);  // out of range: left alone
    EXPECT_EQ(Press(a, OAPI_KEY_G), 10);
}

TEST_F(KeysTest, P6StowLeavesItsUnusedSarjMotorAlone) {
    TestArray a(*v, kP6Traits);
    a.S().deploy = Open;
    a.S().sarjMotor = Plus;
    EXPECT_EQ(Press(a, OAPI_KEY_G), 4);
    EXPECT_EQ(a.S().sarjMotor, Plus);
}

struct GuardCase {
    StageState cd;
    int deploy;
    bool guard;
};
// The guard passes when the CD wing's stage is Deployed and the deployment state is Closed,
// Opening or Open. A stow or a pause blocks it even with the wing deployed, and Open does not help
// while the stage is anything else.
const GuardCase kGuardCases[] = {
    {Deployed, Closed, true},      {Deployed, Opening, true},        {Deployed, Open, true},
    {Deployed, Closing, false},    {Deployed, OpeningPaused, false}, {Deployed, ClosingPaused, false},
    {Stowed, Open, false},         {Deploying, Open, false},         {Stowing, Open, false},
};

/// Puts a state into a guard case's CD wing stage and deployment state.
void Apply(ArrayState& s, const GuardCase& c) {
    s.cdStage = c.cd;
    s.deploy = static_cast<DeployState>(c.deploy);
}

TEST_F(KeysTest, SunTrackingKeyObeysTheGimbalGuard) {
    for (const GuardCase& c : kGuardCases) {
        SCOPED_TRACE(c.deploy);
        SCOPED_TRACE(c.cd);
        TestArray a(*v, kP34Traits);
        ArrayState& s = a.S();
        Apply(s, c);
        // Both motors run beforehand, so that the stop made by switching tracking off can be seen.
        s.sarjMotor = s.abBgaMotor = Plus;
        // The answer is autoSun plus 1 after the press, so a refused press reports the old value:
        // 1 while tracking is off here, 2 where it was left on further down.
        EXPECT_EQ(Press(a, OAPI_KEY_K), c.guard ? 2 : 1);
        EXPECT_EQ(s.autoSun, c.guard ? 1 : 0);
        EXPECT_EQ(s.sarjMotor, Plus);  // switching on stops nothing
        EXPECT_EQ(Press(a, OAPI_KEY_K), 1);
        EXPECT_EQ(s.autoSun, 0);
        EXPECT_EQ(s.sarjMotor, c.guard ? Stop : Plus);
        EXPECT_EQ(s.abBgaMotor, c.guard ? Stop : Plus);
        s.autoSun = 1;  // left on from before the state changed, as through a pause
        s.sarjMotor = Plus;
        EXPECT_EQ(Press(a, OAPI_KEY_K), c.guard ? 1 : 2);
        EXPECT_EQ(s.autoSun, c.guard ? 0 : 1);
        EXPECT_EQ(s.sarjMotor, c.guard ? Stop : Plus);
    }
}

TEST_F(KeysTest, GimbalKeysObeyTheGuardAndNumpadFiveAlwaysEndsKillRotation) {
    const struct {
        DWORD key;
        // Names the motor field that the key sets, so that one loop can check both gimbals.
        MotorCommand ArrayState::*motor;
        MotorCommand value;
    } keys[] = {
        {OAPI_KEY_NUMPAD4, &ArrayState::abBgaMotor, Plus}, {OAPI_KEY_NUMPAD5, &ArrayState::abBgaMotor, Stop},
        {OAPI_KEY_NUMPAD6, &ArrayState::abBgaMotor, Minus}, {OAPI_KEY_NUMPAD7, &ArrayState::cdBgaMotor, Plus},
        {OAPI_KEY_NUMPAD8, &ArrayState::cdBgaMotor, Stop}, {OAPI_KEY_NUMPAD9, &ArrayState::cdBgaMotor, Minus},
    };
    for (const GuardCase& c : kGuardCases) {
        for (const auto& k : keys) {
            SCOPED_TRACE(k.key);
            SCOPED_TRACE(c.deploy);
            TestArray a(*v, kP6Traits);
            ArrayState& s = a.S();
            Apply(s, c);
            s.abStage = Stowed;  // the AB gimbal follows the CD wing's stage, not its own
            // This value is no command, so an untouched motor can be told from one set to Stop,
            // Plus or Minus.
            const MotorCommand before = static_cast<MotorCommand>(5);
            s.abBgaMotor = s.cdBgaMotor = before;
            // The counter keeps growing over the loop, so the difference is checked. Numpad 5 adds
            // 1 even where the guard refuses to stop the motor.
            const int navBefore = v->navmodeDeactivations;
            EXPECT_EQ(Press(a, k.key), 1);
            EXPECT_EQ(s.*k.motor, c.guard ? k.value : before);
            EXPECT_EQ(v->navmodeDeactivations - navBefore, k.key == OAPI_KEY_NUMPAD5 ? 1 : 0);
        }
    }
    EXPECT_EQ(v->navmodesDeactivated.back(), NAVMODE_KILLROT);
}

// The SARJ keys do not pass through the gimbal guard and act in the paused and closing states as
// well. Stop is pressed last, after Minus, so that it has something to change. Without a SARJ the
// keys answer 0 and the motor keeps its value.
TEST_F(KeysTest, SarjKeysActInEveryStateAndOnlyWithASarj) {
    for (int deploy = Closed; deploy <= ClosingPaused; ++deploy) {
        SCOPED_TRACE(deploy);
        TestArray a(*v, kP34Traits);
        a.S().deploy = static_cast<DeployState>(deploy);
        EXPECT_EQ(Press(a, OAPI_KEY_NUMPAD1), 1);
        EXPECT_EQ(a.S().sarjMotor, Plus);
        EXPECT_EQ(Press(a, OAPI_KEY_NUMPAD3), 1);
        EXPECT_EQ(a.S().sarjMotor, Minus);
        EXPECT_EQ(Press(a, OAPI_KEY_NUMPAD2), 1);
        EXPECT_EQ(a.S().sarjMotor, Stop);
    }
    TestArray p6(*v, kP6Traits);
    for (DWORD key : {OAPI_KEY_NUMPAD1, OAPI_KEY_NUMPAD2, OAPI_KEY_NUMPAD3}) EXPECT_EQ(Press(p6, key), 0);
    EXPECT_EQ(p6.S().sarjMotor, Stop);
}

TEST_F(KeysTest, GrappleAndReleaseKeysAnswerOne) {
    TestArray a(*v, kP6Traits);
    EXPECT_EQ(Press(a, OAPI_KEY_N), 1);
    EXPECT_EQ(Press(a, OAPI_KEY_M), 1);
}

TEST_F(KeysTest, TheLargestIntAnswersItself) {
    TestArray a(*v, kP34Traits);
    ArrayState& s = a.S();
    // Adding 1 to INT_MAX would overflow a signed int, which is undefined behaviour, so the
    // queries and the G key must answer the value itself.
    s.deploy = static_cast<DeployState>(INT_MAX);
    s.autoSun = INT_MAX;
    s.sarjMotor = s.abBgaMotor = s.cdBgaMotor = static_cast<MotorCommand>(INT_MAX);
    for (DWORD code : {2301u, 2302u, 2303u, 2304u, 2305u}) EXPECT_EQ(Press(a, code, false), INT_MAX) << code;
    EXPECT_EQ(Press(a, OAPI_KEY_G), INT_MAX);
    // Satisfies the gimbal guard, so that the K key gets as far as looking at autoSun.
    s.deploy = Open;
    s.cdStage = Deployed;
    EXPECT_EQ(Press(a, OAPI_KEY_K), INT_MAX);  // neither 0 nor 1: unchanged
    EXPECT_EQ(s.autoSun, INT_MAX);
    s.powerValue = INT_MAX;
    EXPECT_EQ(Press(a, 2300, false), INT_MAX);
}

}  // namespace
}  // namespace mechtest
