// Sequencer.cpp - the array deployment sequencer: the hand-over that starts the
// next stage, the motion of the running stages, and applying every animation.
#include <cmath>

#include "ArrayState.h"

namespace {

constexpr double kMotorsRate = 0.02;    ///< motors stage, full travel per second
constexpr double kWingRate = 0.01;      ///< each wing's blanket, full travel per second
constexpr double kRadiatorRate = 0.02;  ///< radiator, full travel per second

/// What one motion step did to a stage.
enum class Completion { None, Stowed, Deployed };

/// Moves a running stage's animation state x by rate x dt toward its end, or
/// registers the end once x is there; then sets x on the stage's animation.
/// A stage at rest (Stowed, Deployed or below) is left alone.
Completion MoveStage(StageState& stage, double& x, double rate, double dt, UINT anim, const VESSEL& v) {
    if (stage <= Deployed) return Completion::None;
    const double d = rate * dt;
    Completion done = Completion::None;
    if (stage == Stowing) {
        if (x > 0.0) {
            x = std::fmax(x - d, 0.0);
        } else {
            stage = Stowed;
            done = Completion::Stowed;
        }
    } else {
        if (x < 1.0) {
            x = std::fmin(x + d, 1.0);
        } else {
            stage = Deployed;
            done = Completion::Deployed;
        }
    }
    v.SetAnimation(anim, x);
    return done;
}

constexpr double kMastPeriod = 4.0;  ///< blanket states over which sin(blanket x pi/2) repeats

/// While its wing moves, a mast follows the blanket: mast = sin(blanket x pi/2). The
/// period is taken out of the blanket state first (a state within it stays as it is), so
/// that a blanket state of any size (from a scenario) gives a finite mast state.
void FollowBlanket(StageState wing, double blanket, double& mast, UINT anim, const VESSEL& v) {
    if (wing <= Deployed) return;
    // A state within one period is its own remainder (fmod is exact): no call for it.
    const double withinPeriod = std::fabs(blanket) < kMastPeriod ? blanket : std::fmod(blanket, kMastPeriod);
    mast = std::sin(withinPeriod * PI / 2.0);
    v.SetAnimation(anim, mast);
}

}  // namespace

void ToggleStage(StageState& stage) {
    stage = (stage == Stowed || stage == Stowing) ? Deploying : Stowing;
}

void StepDeploymentSequence(ArrayState& s) {
    if (s.deploy == Opening) {
        if (s.cdStage == Stowed && s.motorsStage == Deployed) s.cdStage = Deploying;
        if (s.abStage == Stowed && s.cdStage == Deployed) s.abStage = Deploying;
        if (s.radStage == Stowed && s.abStage == Deployed) s.radStage = Deploying;
    } else if (s.deploy == Closing) {
        // The radiator waits until the gimbal return has brought both gimbals to 0.
        if (s.cdBga == 0.0 && s.abBga == 0.0 && s.radStage == Deployed) s.radStage = Stowing;
        if (s.cdStage == Deployed && s.radStage == Stowed) s.cdStage = Stowing;
        if (s.abStage == Deployed && s.cdStage == Stowed) s.abStage = Stowing;
        if (s.motorsStage == Deployed && s.abStage == Stowed) s.motorsStage = Stowing;
    }
}

void MoveStages(ArrayState& s, const VESSEL& v, double dt) {
    if (s.deploy >= OpeningPaused) return;
    if (MoveStage(s.motorsStage, s.motors, kMotorsRate, dt, s.motorsAnim, v) == Completion::Stowed)
        s.deploy = Closed;
    MoveStage(s.abStage, s.abBlanket, kWingRate, dt, s.abBlanketAnim, v);
    MoveStage(s.cdStage, s.cdBlanket, kWingRate, dt, s.cdBlanketAnim, v);
    FollowBlanket(s.abStage, s.abBlanket, s.abMast, s.abMastAnim, v);
    FollowBlanket(s.cdStage, s.cdBlanket, s.cdMast, s.cdMastAnim, v);
    if (MoveStage(s.radStage, s.rad, kRadiatorRate, dt, s.radAnim, v) == Completion::Deployed)
        s.deploy = Open;
}

void ApplyAnimations(const ArrayState& s, const ArrayTraits& t, const VESSEL& v) {
    if (t.hasSarj) v.SetAnimation(s.sarjAnim, s.sarj);
    v.SetAnimation(s.motorsAnim, s.motors);
    v.SetAnimation(s.abMastAnim, s.abMast);
    v.SetAnimation(s.abBlanketAnim, s.abBlanket);
    v.SetAnimation(s.abBgaAnim, s.abBga);
    v.SetAnimation(s.cdMastAnim, s.cdMast);
    v.SetAnimation(s.cdBlanketAnim, s.cdBlanket);
    v.SetAnimation(s.cdBgaAnim, s.cdBga);
    v.SetAnimation(s.radAnim, s.rad);
}
