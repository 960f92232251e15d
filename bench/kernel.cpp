// kernel.cpp - the bare kernel: the arithmetic of an array segment's frame in the order
// the plug-in does it, each constant as the segment states it (the agreement check of
// frame_bench.cpp holds the two together bit for bit).
#include "kernel.h"

#include <climits>
#include <cmath>

namespace kernel {
namespace {

constexpr double kMotorsRate = 0.02, kWingRate = 0.01, kRadiatorRate = 0.02;  // full travel per s
// One turn takes 500 s at this rate.
constexpr double kJointRate = 0.002;                                          // turn/s
// At time acceleration 1000 the 0.001 band is 1 rad wide on either side; at 10000 it is wider than
// any error within a turn, so the joint snaps to its target each frame.
constexpr double kSarjBand = 0.001, kAbBgaBand = 0.001, kCdBgaBand = 0.0005;  // rad per unit of time acceleration
constexpr double kInverseTwoPi = 0.1591549430918955;                          // 1/rad
constexpr double kDirectOutput = 29.6832, kReflectedOutput = 10.3891;         // kW
constexpr double kRearFace = 0.3;
constexpr double kShadowRadius = 6376010.0;                        // m
constexpr double kEdgeHalfWidth = 0.0045, kEdgeWidth = 0.009;      // rad
// Multiplying by this and dividing by kEdgeWidth can differ in the last bit, so both constants
// exist and multiplyInverses picks one.
constexpr double kInverseEdgeWidth = 111.11111111111111;           // 1/rad
constexpr double kFactorSpread = 0.002, kFactorStep = 0.0000002;

// Wraps once only, which is enough for atan2 results; exactly twoPi is left as it is.
double Normalise(double angle, double twoPi) {
    if (angle < 0.0) angle += twoPi;
    if (angle > twoPi) angle -= twoPi;
    return angle;
}

// Commands the motor the shorter way round. The state is in turns, the target in radians: state
// 0.9 and target 0.2 give an error of about 5.45, more than pi, so Plus reaches the target through
// the wrap. An error of exactly half a turn keeps the previous command.
void JointRule(const ArrayTraits& t, double& state, MotorCommand& motor, double target, double band) {
    const double twoPi = 2.0 * t.pi;
    const double e = twoPi * state - target;
    if (-band < e && e < band) {
        motor = Stop;
        state = t.multiplyInverses ? target * kInverseTwoPi : target / twoPi;
    } else if (e > 0.0) {
        if (e < t.pi) {
            motor = Minus;
        } else if (e > t.pi) {
            motor = Plus;
        }
    } else if (e < 0.0) {
        if (e > -t.pi) {
            motor = Plus;
        } else if (e < -t.pi) {
            motor = Minus;
        }
    }
}

// The vector l points to the Sun in the vessel frame. The gimbal angle is computed from the SARJ's
// target theta, not from where the joint stands. For l = (1, 0, 0) theta is pi and the gimbal
// 3pi/2, which turns the wing normal in WingPower to +x.
void TrackSun(const ArrayTraits& t, const VECTOR3& l, double accel, ArrayState& s) {
    const double twoPi = 2.0 * t.pi;
    double gimbal;
    if (t.hasSarj) {
        const double theta = Normalise(std::atan2(-l.y, -l.x), twoPi);
        JointRule(t, s.sarj, s.sarjMotor, theta, kSarjBand * accel);
        gimbal = Normalise(std::atan2(std::cos(theta) * l.x + std::sin(theta) * l.y, l.z), twoPi);
    } else {
        gimbal = Normalise(std::atan2(l.x, l.z), twoPi);
    }
    JointRule(t, s.abBga, s.abBgaMotor, gimbal, kAbBgaBand * accel);
    JointRule(t, s.cdBga, s.cdBgaMotor, gimbal, kCdBgaBand * accel);
}

// Starts a stage once its predecessor has come to rest: motors, CD, AB, radiator when opening;
// radiator, CD, AB, motors when closing.
void HandOver(ArrayState& s) {
    if (s.deploy == Opening) {
        if (s.cdStage == Stowed && s.motorsStage == Deployed) s.cdStage = Deploying;
        if (s.abStage == Stowed && s.cdStage == Deployed) s.abStage = Deploying;
        if (s.radStage == Stowed && s.abStage == Deployed) s.radStage = Deploying;
    } else if (s.deploy == Closing) {
        // The exact comparison with zero works because ReturnGimbal clamps to 0.0.
        if (s.cdBga == 0.0 && s.abBga == 0.0 && s.radStage == Deployed) s.radStage = Stowing;
        if (s.cdStage == Deployed && s.radStage == Stowed) s.cdStage = Stowing;
        if (s.abStage == Deployed && s.cdStage == Stowed) s.abStage = Stowing;
        if (s.motorsStage == Deployed && s.abStage == Stowed) s.motorsStage = Stowing;
    }
}

/// One running stage's motion; +1 when it registers deployed, -1 stowed, else 0.
int MoveStage(StageState& stage, double& x, double rate, double dt) {
    // Relies on the enum order: both resting stages are at or below Deployed.
    if (stage <= Deployed) return 0;
    const double d = rate * dt;
    if (stage == Stowing) {
        // The frame that reaches the end of travel only clamps x; the stage registers as stowed on
        // the next frame. Deploying ends the same way.
        if (x > 0.0) {
            x = std::fmax(x - d, 0.0);
            return 0;
        }
        stage = Stowed;
        return -1;
    }
    if (x < 1.0) {
        x = std::fmin(x + d, 1.0);
        return 0;
    }
    stage = Deployed;
    return 1;
}

void MoveStages(ArrayState& s, double dt) {
    // Also relies on enum order: from OpeningPaused upwards nothing moves.
    if (s.deploy >= OpeningPaused) return;
    if (MoveStage(s.motorsStage, s.motors, kMotorsRate, dt) < 0) s.deploy = Closed;
    MoveStage(s.abStage, s.abBlanket, kWingRate, dt);
    MoveStage(s.cdStage, s.cdBlanket, kWingRate, dt);
    // The mast follows the blanket's sine: blanket 0.2 gives 0.309. In the frame that registers
    // the stage this is skipped, and the mast keeps the value from the full-travel frame before.
    // PI is used here, not t.pi, which matters for bit equality.
    if (s.abStage > Deployed) s.abMast = std::sin(s.abBlanket * PI / 2.0);
    if (s.cdStage > Deployed) s.cdMast = std::sin(s.cdBlanket * PI / 2.0);
    if (MoveStage(s.radStage, s.rad, kRadiatorRate, dt) > 0) s.deploy = Open;
}

void Drive(double& state, MotorCommand motor, double r) {
    if (motor == Plus) {
        state += r;
    } else if (motor == Minus) {
        state -= r;
    } else {
        return;
    }
    // A single wrap suffices while r is at most one turn, that is, for steps up to 500 s.
    if (state > 1.0) state -= 1.0;
    if (state < 0.0) state += 1.0;
}

// Runs a gimbal to zero by the nearer side. With r = 0.2, 0.7 goes to 0.9, then passes 1 and
// becomes 0.
void ReturnGimbal(double& state, double r) {
    if (state < 0.0) state -= std::floor(state);
    if (state >= 0.5) {
        state += r;
        if (state > 1.0) state = 0.0;
    }
    if (state < 0.5 && state > 0.0) {
        state -= r;
        if (state < 0.0) state = 0.0;
    }
}

double FaceWeight(double cosine) { return cosine < 0.0 ? -kRearFace * cosine : cosine; }

double Cosine(const VECTOR3& a, const VECTOR3& b) {
    const double n = length(a) * length(b);
    // Written negated so that NaN is caught as well as zero length.
    if (!(n > 0.0)) return 0.0;
    const double c = dotp(a, b) / n;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    return c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
}

double Finite(double kw) { return std::isfinite(kw) ? kw : 0.0; }

void WingPower(const ArrayTraits& t, const HostValues& h, const VECTOR3& l, ArrayState& s) {
    s.abPower = 0.0;
    s.cdPower = 0.0;
    if (s.cdStage != Deployed && s.abStage != Deployed) return;
    const double sunDistance = length(l);
    const VECTOR3 sunDir = sunDistance > 0.0 ? l / sunDistance : _V(0, 0, 0);
    const VECTOR3 fromEarth = h.vessel - h.earth, fromSun = h.vessel - h.sun;
    const double d = length(fromEarth);
    // Leaves both powers at zero inside the shadow radius, and keeps the asin argument below
    // within 1.
    if (!(d >= kShadowRadius)) return;
    const double c = Cosine(fromSun, fromEarth);
    // Compares the vessel's angle off the shadow axis with the Earth's angular radius. A
    // difference of -0.0045 rad gives lit 0, zero gives 0.5 and +0.0045 gives 1.
    const double edge = (std::acos(c) + kEdgeHalfWidth) - std::asin(kShadowRadius / d);
    double lit = t.multiplyInverses ? edge * kInverseEdgeWidth : edge / kEdgeWidth;
    if (lit > 1.0) {
        lit = 1.0;
    } else if (lit < 0.0) {
        lit = 0.0;
    }
    // Largest with the vessel between Sun and Earth, where c is -1; zero once c is not negative.
    const double albedo = -c > 0.0 ? -c : 0.0;
    const double twoPi = 2.0 * t.pi;
    const double sigma = t.hasSarj ? twoPi * s.sarj : 0.0;
    const double cs = std::cos(sigma), ss = std::sin(sigma);
    const auto wing = [&](double beta) {
        const double sb = std::sin(beta);
        const VECTOR3 normal = _V(cs * sb, ss * sb, std::cos(beta));
        // sunDir is in the vessel frame but fromEarth is global, so the Earth term needs the
        // rotated normal.
        const VECTOR3 global = mul(h.rot, normal);
        const double direct = FaceWeight(dotp(normal, sunDir));
        const double earthFacing = FaceWeight(dotp(-fromEarth, global) / d);
        return kDirectOutput * direct + kReflectedOutput * albedo * earthFacing;
    };
    if (s.abStage == Deployed) s.abPower = Finite(wing(twoPi * s.abBga) * s.abFactor * lit);
    if (s.cdStage == Deployed) s.cdPower = Finite(wing(twoPi * s.cdBga) * s.cdFactor * lit);
}

// Steps once per frame whatever dt is, and draws a new target only in the frame after passing the
// old one. A draw of 0.5 gives target 0.999, 5000 steps down from 1.0.
void Drift(double& factor, double& target, std::int32_t& flag, Generator& rand) {
    if (flag == 0) {
        target = 1.0 - kFactorSpread * rand.Next();
        flag = 1;
    }
    if (factor >= target) {
        factor -= kFactorStep;
        if (factor < target) flag = 0;
    } else {
        factor += kFactorStep;
        if (factor > target) flag = 0;
    }
}

void PowerValue(ArrayState& s) {
    const double x = 1000.0 * (s.abPower + s.cdPower);
    // Non-finite and out-of-range values are handled before the cast, which would be undefined for
    // them.
    if (!std::isfinite(x)) {
        s.powerValue = 0;
    } else if (x >= static_cast<double>(INT_MAX)) {
        s.powerValue = INT_MAX;
    } else if (x <= static_cast<double>(INT_MIN)) {
        s.powerValue = INT_MIN;
    } else {
        const double n = std::trunc(x);
        // Rounds positive halves up: 2.5 becomes 3. The added 1 cannot overflow, since n is below
        // INT_MAX here.
        s.powerValue = static_cast<std::int32_t>(n) + (x - n >= 0.5 ? 1 : 0);
    }
}

}  // namespace

void Frame(const ArrayTraits& t, const HostValues& h, ArrayState& s, Generator& rand, PointParams& point) {
    // Both callbacks see the frame's start: one place of the Sun in the vessel frame.
    const VECTOR3 l = tmul(h.rot, h.sun - h.vessel);
    if (s.autoSun == 1) TrackSun(t, l, h.accel, s);
    // Before MoveStages, so a stage started here already moves in this frame.
    HandOver(s);

    const double dt = h.step;
    MoveStages(s, dt);
    const double r = kJointRate * dt;
    Drive(s.abBga, s.abBgaMotor, r);
    Drive(s.cdBga, s.cdBgaMotor, r);
    if (t.hasSarj) Drive(s.sarj, s.sarjMotor, r);
    // Comes after Drive, so motor and return motion add up in one frame; HandOver sees the
    // resulting zeros on the next.
    if (s.deploy == Closing) {
        ReturnGimbal(s.abBga, r);
        ReturnGimbal(s.cdBga, r);
    }
    if (t.hasSarj) {
        // At sarj 0 the point is (-1.46, -0.8, 4.051) with direction (0, 1, 0).
        const double a = -2.0 * t.pi * s.sarj;
        const double ca = std::cos(a), sa = std::sin(a);
        point.pos = _V(0.0182 - 1.4782 * ca - 1.238665 * sa, 0.438665 + 1.4782 * sa - 1.238665 * ca, 4.051);
        point.rot = _V(sa, ca, 0);
    }
    // Uses the stages and angles just moved, but the factors from before this frame's drift.
    WingPower(t, h, l, s);
    // Both wings draw from one generator, so AB must come before CD to keep the random sequence.
    Drift(s.abFactor, s.abFactorTarget, s.abTargetFlag, rand);
    Drift(s.cdFactor, s.cdFactorTarget, s.cdTargetFlag, rand);
    PowerValue(s);
}

}  // namespace kernel
