// Tracking.cpp - sun tracking: the target angle of each rotary joint from the Sun's
// place in the vessel frame, and the dead-band rule that snaps or drives each joint.
#include <cmath>

#include "ArrayState.h"

namespace {

constexpr double kSarjBand = 0.001;   // rad per unit of time acceleration
constexpr double kAbBgaBand = 0.001;  // rad per unit of time acceleration
constexpr double kCdBgaBand = 0.0005; // rad per unit of time acceleration
constexpr double kInverseTwoPi = 0.1591549430918955;  // 1/rad, the P3/P4 segment's 1 / (2 pi)

/// The segment's full turn in radians and its way of turning an angle into a turn fraction.
struct Turn {
    double twoPi;
    bool multiplyInverse;
    double Fraction(double angle) const { return multiplyInverse ? angle * kInverseTwoPi : angle / twoPi; }
    /// An angle from atan2 brought into 0 to 2 pi.
    double Normalise(double angle) const {
        if (angle < 0.0) angle += twoPi;
        if (angle > twoPi) angle -= twoPi;
        return angle;
    }
};

/// Inside the dead band b the joint is set onto target t and stopped; otherwise its
/// motor turns it the shorter way. An error of exactly pi leaves the motor as it is.
void ApplyJointRule(double& state, MotorCommand& motor, UINT anim, double t, double b, const Turn& turn,
                    double pi, const VESSEL& v) {
    const double e = turn.twoPi * state - t;
    if (-b < e && e < b) {
        motor = Stop;
        state = turn.Fraction(t);
        v.SetAnimation(anim, state);
    } else if (e > 0.0) {
        if (e < pi) {
            motor = Minus;
        } else if (e > pi) {
            motor = Plus;
        }
    } else if (e < 0.0) {
        if (e > -pi) {
            motor = Plus;
        } else if (e < -pi) {
            motor = Minus;
        }
    }
}

}  // namespace

bool SunSight::Look(const VESSEL& v, Seen& seen) {
    // The host's lookup takes writable text: the name is handed over in a buffer of its own.
    char sunName[] = "Sun";
    OBJHANDLE sun = oapiGetObjectByName(sunName);
    if (sun == nullptr) return false;
    v.GetRelativePos(sun, seen.fromSun);
    v.GetRotationMatrix(seen.rot);
    // The attitude's transpose turns the Sun's place seen from the vessel (the relative
    // position negated, exactly as the Sun's minus the vessel's) into the vessel frame.
    seen.local = tmul(seen.rot, -seen.fromSun);
    return true;
}

void TrackSun(ArrayState& s, const ArrayTraits& t, const VESSEL& v, SunSight* sight) {
    const double accel = oapiGetTimeAcceleration();
    // Without a body named "Sun" there is nothing to track: the step is skipped.
    SunSight::Seen seen;
    if (!SunSight::Look(v, seen)) return;
    if (sight) sight->Keep(seen);
    const VECTOR3& l = seen.local;

    const Turn turn{2.0 * t.pi, t.multiplyInverses};
    double gimbalTarget;
    if (t.hasSarj) {
        const double theta = turn.Normalise(std::atan2(-l.y, -l.x));
        ApplyJointRule(s.sarj, s.sarjMotor, s.sarjAnim, theta, kSarjBand * accel, turn, t.pi, v);
        // The gimbals aim from the SARJ's target, where the Sun will be once it has arrived.
        gimbalTarget = turn.Normalise(std::atan2(std::cos(theta) * l.x + std::sin(theta) * l.y, l.z));
    } else {
        gimbalTarget = turn.Normalise(std::atan2(l.x, l.z));
    }
    ApplyJointRule(s.abBga, s.abBgaMotor, s.abBgaAnim, gimbalTarget, kAbBgaBand * accel, turn, t.pi, v);
    ApplyJointRule(s.cdBga, s.cdBgaMotor, s.cdBgaAnim, gimbalTarget, kCdBgaBand * accel, turn, t.pi, v);
}
