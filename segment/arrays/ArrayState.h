// ArrayState.h - the state record of an array segment's mechanisms (stages,
// deployment, joints, sun tracking, power) and the free operations that step them.
#pragma once

#include <cmath>
#include <cstdint>

#include "Orbitersdk.h"

/// Deployment state of the whole array.
enum DeployState : std::int32_t {
    Closed = 0,
    Opening = 1,
    Open = 2,
    Closing = 3,
    OpeningPaused = 4,
    ClosingPaused = 5,
};

/// State of one deployment stage.
enum StageState : std::int32_t {
    Stowed = 0,
    Deployed = 1,
    Stowing = 2,
    Deploying = 3,
};

/// Command of a joint motor.
enum MotorCommand : std::int32_t {
    Stop = 0,
    Plus = 1,   ///< the rotation state grows
    Minus = 2,  ///< the rotation state shrinks
};

/// The mechanisms of an array segment. The SARJ members are used by the P3/P4
/// segment only; the P6 segment, which has no rotary joint, never touches them.
struct ArrayState {
    StageState abStage = Stowed;      ///< AB wing stage
    StageState cdStage = Stowed;      ///< CD wing stage
    StageState motorsStage = Stowed;  ///< motors stage
    StageState radStage = Stowed;     ///< radiator stage
    UINT abBlanketAnim = 0;
    UINT abMastAnim = 0;
    UINT motorsAnim = 0;
    UINT abBgaAnim = 0;
    double abBlanket = 0.0;  ///< AB blanket state, 0..1
    double abMast = 0.0;     ///< AB mast state, 0..1
    double motors = 0.0;     ///< motors state, 0..1
    double abBga = 0.0;      ///< AB BGA rotation state, fraction of a turn
    UINT cdBlanketAnim = 0;
    UINT cdMastAnim = 0;
    UINT cdBgaAnim = 0;
    double cdBlanket = 0.0;
    double cdMast = 0.0;
    double cdBga = 0.0;
    UINT sarjAnim = 0;   ///< SARJ animation (P3/P4)
    UINT radAnim = 0;
    double sarj = 0.0;   ///< SARJ rotation state, fraction of a turn (P3/P4)
    double rad = 0.0;    ///< radiator state, 0..1
    MotorCommand abBgaMotor = Stop;
    MotorCommand cdBgaMotor = Stop;
    MotorCommand sarjMotor = Stop;  ///< (P3/P4)
    std::int32_t autoSun = 0;       ///< sun tracking flag, 0 off, 1 on
    DeployState deploy = Closed;
    double abPower = 0.0;  ///< AB wing power, kW
    double cdPower = 0.0;  ///< CD wing power, kW
    std::int32_t powerValue = 0;  ///< both wings, W
    double abFactorTarget = 0.0;
    double abFactor = 0.0;
    double cdFactorTarget = 0.0;
    double cdFactor = 0.0;
    std::int32_t abTargetFlag = 0;  ///< 0: draw a new AB target
    std::int32_t cdTargetFlag = 0;
};

/// The Sun as a frame reads it once for two steps: both callbacks of a frame see the
/// positions and attitudes of the frame's start, so what the pre-step's sun tracking
/// reads from the host (where the Sun stands from the vessel, the vessel's attitude)
/// serves the post-step's power too.
class SunSight {
public:
    /// What was read.
    struct Seen {
        VECTOR3 local;    ///< m, the Sun's place in the vessel frame
        VECTOR3 fromSun;  ///< m, global frame: the vessel's place relative to the Sun
        MATRIX3 rot;      ///< the vessel frame to the global frame
    };
    /// Reads the Sun as vessel v sees it from the host; false (nothing more read) when
    /// no body is named "Sun".
    static bool Look(const VESSEL& v, Seen& seen);
    /// A frame's pre-step begins (its time and step): nothing is read yet.
    void BeginFrame(double simt, double simdt) {
        known_ = false;
        postStepTime_ = simt + simdt;  // the time the host hands that frame's post-step
        step_ = simdt;
    }
    /// Keeps what the pre-step read.
    void Keep(const Seen& seen) {
        seen_ = seen;
        known_ = true;
    }
    /// In a post-step (its time and step): what the same frame's pre-step read, or null.
    /// It serves that one post-step only.
    const Seen* Take(double simt, double simdt) {
        const bool sameFrame = known_ && simt == postStepTime_ && simdt == step_;
        known_ = false;
        return sameFrame ? &seen_ : nullptr;
    }

private:
    bool known_ = false;
    Seen seen_{{0, 0, 0}, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    double postStepTime_ = 0.0, step_ = 0.0;
};

/// What differs between the two array segments, stated once per segment (in its own
/// folder).
struct ArrayTraits {
    bool hasSarj;  ///< P3/P4: the rotary joint turns the wings and the parent point
    double pi;     ///< the value of pi the segment's geometry uses
    /// P3/P4: divisions by 2 pi and by the shadow edge's width are written as
    /// multiplications by their inverses (0.1591549430918955, 111.11111111111111).
    bool multiplyInverses;
    /// P3/P4: the HUD's Closing hint writes "stow" in lower case.
    bool lowerCaseStowHint;
};

/// Stowed or Stowing becomes Deploying; anything else becomes Stowing.
void ToggleStage(StageState& stage);
/// The hand-over step of the pre-step: starts the next stage.
void StepDeploymentSequence(ArrayState& s);
/// The motion step of the post-step: moves each running stage by its rate x dt.
void MoveStages(ArrayState& s, const VESSEL& v, double dt);
/// Puts every animation where the state says (SARJ first when the segment has one).
void ApplyAnimations(const ArrayState& s, const ArrayTraits& t, const VESSEL& v);

// Rotary joints (post-step)
/// A rotation state (fraction of a turn) brought into 0..1 by whole turns; a state
/// within 0..1 is returned as it is. Inline: every frame asks it of each joint.
inline double WithinTurn(double state) { return (state < 0.0 || state > 1.0) ? state - std::floor(state) : state; }
/// Turns every joint whose motor runs by 0.002 turn/s x dt, wrapping through 1 and 0 (by
/// whole turns when one step is more than a turn).
void DriveJoints(ArrayState& s, const ArrayTraits& t, const VESSEL& v, double dt);
/// While Closing: both gimbals take the shorter way to exactly 0.
void ReturnGimbalsToZero(ArrayState& s, const VESSEL& v, double dt);
/// P3/P4: moves the parent attachment point with the SARJ angle.
void UpdateParentAttachment(const ArrayState& s, const ArrayTraits& t, const VESSEL& v,
                            ATTACHMENTHANDLE parent);

// Sun tracking (pre-step)
/// Points the joints at the Sun: snaps a joint inside its dead band, else drives it.
/// The Sun's place in the vessel frame it reads is kept in sight, when given.
void TrackSun(ArrayState& s, const ArrayTraits& t, const VESSEL& v, SunSight* sight = nullptr);

// Power (post-step)
/// Each deployed wing's power (kW) from the Sun's angle, albedo and the shadow; the Sun
/// (its handle and place in the vessel frame) is read from the host unless seen gives it.
void UpdateWingPower(ArrayState& s, const ArrayTraits& t, const VESSEL& v, const SunSight::Seen* seen = nullptr);
/// Walks each power factor toward a random target near 1, one step per post-step.
void DriftPowerFactors(ArrayState& s);
/// Both wings' power in whole watts, halves rounded up.
void UpdatePowerValue(ArrayState& s);
/// Draws both power factors (AB first) at creation.
void DrawPowerFactors(ArrayState& s);
