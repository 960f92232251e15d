// Joints.cpp - the rotary joints of an array segment: the gimbal and SARJ drives,
// the gimbals' return to zero during a stow, and the parent attachment point that
// turns with the SARJ.
#include <cmath>

#include "ArrayState.h"

namespace {

constexpr double kJointRate = 0.002;  // turn/s, every joint

/// Turns one joint under its motor by r (turns), wrapping through 1 and 0: one turn off
/// or on, and whole turns more when that is not enough (a frame that turns the joint
/// more than once, at a high time acceleration).
void DriveJoint(double& state, MotorCommand motor, UINT anim, const VESSEL& v, double r) {
    if (motor == Plus) {
        state += r;
    } else if (motor == Minus) {
        state -= r;
    } else {
        return;
    }
    if (state > 1.0) state -= 1.0;
    if (state < 0.0) state += 1.0;
    state = WithinTurn(state);
    v.SetAnimation(anim, state);
}

/// Moves one gimbal the shorter way toward exactly 0 by r (turns).
void ReturnGimbal(double& state, UINT anim, const VESSEL& v, double r) {
    // A gimbal below 0 (only from a hand-edited scenario) first takes its place within the turn.
    if (state < 0.0) {
        state -= std::floor(state);
        v.SetAnimation(anim, state);
    }
    // A gimbal at exactly 0.5 takes the upward way, like every gimbal above 0.5.
    if (state >= 0.5) {
        state += r;
        if (state > 1.0) state = 0.0;
        v.SetAnimation(anim, state);
    }
    if (state < 0.5 && state > 0.0) {
        state -= r;
        if (state < 0.0) state = 0.0;
        v.SetAnimation(anim, state);
    }
}

}  // namespace

void DriveJoints(ArrayState& s, const ArrayTraits& t, const VESSEL& v, double dt) {
    const double r = kJointRate * dt;
    DriveJoint(s.abBga, s.abBgaMotor, s.abBgaAnim, v, r);
    DriveJoint(s.cdBga, s.cdBgaMotor, s.cdBgaAnim, v, r);
    if (t.hasSarj) DriveJoint(s.sarj, s.sarjMotor, s.sarjAnim, v, r);
}

void ReturnGimbalsToZero(ArrayState& s, const VESSEL& v, double dt) {
    const double r = kJointRate * dt;
    ReturnGimbal(s.abBga, s.abBgaAnim, v, r);
    ReturnGimbal(s.cdBga, s.cdBgaAnim, v, r);
}

void UpdateParentAttachment(const ArrayState& s, const ArrayTraits& t, const VESSEL& v,
                            ATTACHMENTHANDLE parent) {
    if (!t.hasSarj || parent == nullptr) return;
    // The point (-1.46, -0.8, 4.051) turned about the SARJ axis, the line parallel to z
    // through x = 0.0182 m, y = 0.438665 m; its rotation vector (0, 1, 0) likewise. A
    // state outside 0..1 (read from a scenario) turns it as its place within the turn.
    const double a = -2.0 * t.pi * WithinTurn(s.sarj);
    const double ca = std::cos(a);
    const double sa = std::sin(a);
    const VECTOR3 pos = _V(0.0182 - 1.4782 * ca - 1.238665 * sa, 0.438665 + 1.4782 * sa - 1.238665 * ca,
                           4.051);  // m
    v.SetAttachmentParams(parent, pos, _V(0, 0, 1), _V(sa, ca, 0));
}
