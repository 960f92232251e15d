// Power.cpp - the array power output: each deployed wing's power from the Sun's
// angle, the Earth's reflected light and shadow and its wandering power factor, and
// the power value of both wings in whole watts.
#include <climits>
#include <cmath>

#include "ArrayProtocol.h"
#include "ArrayState.h"

namespace {

constexpr double kDirectOutput = 29.6832;     // kW, one wing square to the Sun in full sunlight
constexpr double kReflectedOutput = 10.3891;  // kW, one wing square to the Earth's lit side below the Sun
constexpr double kRearFace = 0.3;             // weight of a negative cosine (light on the rear face)
constexpr double kShadowRadius = 6376010.0;   // m, shadowing sphere around the Earth's centre
constexpr double kEdgeHalfWidth = 0.0045;     // rad, half the shadow's soft edge
constexpr double kEdgeWidth = 0.009;          // rad, the shadow's soft edge
constexpr double kInverseEdgeWidth = 111.11111111111111;  // 1/rad, the P3/P4 segment's 1 / 0.009
constexpr double kFactorSpread = 0.002;       // power factors and targets lie in 1 - spread .. 1
constexpr double kFactorStep = 0.0000002;     // per post-step

/// A cosine with the rear face's reduced weight.
double FaceWeight(double cosine) { return cosine < 0.0 ? -kRearFace * cosine : cosine; }

/// The cosine of the angle between two vectors, within -1 to 1; 0 when one has no length.
double Cosine(const VECTOR3& a, const VECTOR3& b) {
    const double n = length(a) * length(b);
    if (!(n > 0.0)) return 0.0;
    const double c = dotp(a, b) / n;
    return c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
}

/// The light falling on the vessel: the Sun's direction in the vessel frame, the
/// vessel's place relative to the Earth (global, m) and the albedo factor.
struct Illumination {
    VECTOR3 sunDir;
    VECTOR3 fromEarth;
    double earthDistance;  // m, above 0
    double albedo;
};

/// The cosine and sine of the SARJ angle, worked out once for both wings.
struct SarjTurn {
    double cos, sin;
};

/// A wing's sun-facing normal in the vessel frame and, as the host turns it, in the
/// global frame.
struct WingFacing {
    VECTOR3 local, global;
};

/// The wing's facing at the SARJ's turn and gimbal angle beta (rad), the vessel's
/// attitude rot (vessel frame to global) turning it into the global frame.
WingFacing FacingOf(const SarjTurn& sarj, double beta, const MATRIX3& rot) {
    const VECTOR3 local = WingNormal(sarj.cos, sarj.sin, beta);
    return {local, mul(rot, local)};
}

/// One wing's output (kW, before power factor and shadow).
double WingOutput(const WingFacing& n, const Illumination& light) {
    const double direct = FaceWeight(dotp(n.local, light.sunDir));
    const double earthFacing = FaceWeight(dotp(-light.fromEarth, n.global) / light.earthDistance);
    return kDirectOutput * direct + kReflectedOutput * light.albedo * earthFacing;
}

/// A wing's power in kW: a value that is not finite (from positions the host reports
/// as not finite) counts as no power.
double Finite(double kw) { return std::isfinite(kw) ? kw : 0.0; }

/// Walks one power factor a step toward its target; a new target is drawn once crossed.
void DriftFactor(double& factor, double& target, std::int32_t& flag) {
    if (flag == 0) {
        target = 1.0 - kFactorSpread * oapiRand();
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

}  // namespace

void UpdateWingPower(ArrayState& s, const ArrayTraits& t, const VESSEL& v, const SunSight::Seen* seen) {
    s.abPower = 0.0;
    s.cdPower = 0.0;
    if (s.cdStage != Deployed && s.abStage != Deployed) return;
    // Without bodies named "Sun" and "Earth" there is no light: both wings give 0. The
    // host's lookup takes writable text: the name is handed over in a buffer of its own.
    // The Sun is read here unless the pre-step's tracking read it this frame.
    SunSight::Seen looked;
    if (seen == nullptr) {
        if (!SunSight::Look(v, looked)) return;
        seen = &looked;
    }
    char earthName[] = "Earth";
    OBJHANDLE earth = oapiGetObjectByName(earthName);
    if (earth == nullptr) return;

    const VECTOR3& l = seen->local;
    const double sunDistance = length(l);
    const VECTOR3 sunDir = sunDistance > 0.0 ? l / sunDistance : _V(0, 0, 0);  // none at the Sun's centre

    VECTOR3 fromEarth;
    v.GetRelativePos(earth, fromEarth);
    const VECTOR3& fromSun = seen->fromSun;
    const double d = length(fromEarth);
    // Inside the shadowing sphere (the Earth's centre included) the vessel is in full shadow.
    if (!(d >= kShadowRadius)) return;
    // A joint's angle is 2 pi x its place within the turn, finite for any state read.
    const double twoPi = 2.0 * t.pi;
    const double sigma = t.hasSarj ? twoPi * WithinTurn(s.sarj) : 0.0;
    const SarjTurn sarj{std::cos(sigma), std::sin(sigma)};
    const bool ab = s.abStage == Deployed, cd = s.cdStage == Deployed;
    const WingFacing abNormal = ab ? FacingOf(sarj, twoPi * WithinTurn(s.abBga), seen->rot) : WingFacing{};
    const WingFacing cdNormal = cd ? FacingOf(sarj, twoPi * WithinTurn(s.cdBga), seen->rot) : WingFacing{};

    const double c = Cosine(fromSun, fromEarth);  // within -1..1 even when rounding strays past it
    const double edge = (std::acos(c) + kEdgeHalfWidth) - std::asin(kShadowRadius / d);
    double lit = t.multiplyInverses ? edge * kInverseEdgeWidth : edge / kEdgeWidth;
    if (lit > 1.0) {
        lit = 1.0;
    } else if (lit < 0.0) {
        lit = 0.0;
    }
    const Illumination light{sunDir, fromEarth, d, -c > 0.0 ? -c : 0.0};
    if (ab) s.abPower = Finite(WingOutput(abNormal, light) * s.abFactor * lit);
    if (cd) s.cdPower = Finite(WingOutput(cdNormal, light) * s.cdFactor * lit);
}

void DriftPowerFactors(ArrayState& s) {
    DriftFactor(s.abFactor, s.abFactorTarget, s.abTargetFlag);
    DriftFactor(s.cdFactor, s.cdFactorTarget, s.cdTargetFlag);
}

void UpdatePowerValue(ArrayState& s) {
    const double x = 1000.0 * (s.abPower + s.cdPower);  // W
    if (!std::isfinite(x)) {
        s.powerValue = 0;
    } else if (x >= static_cast<double>(INT_MAX)) {
        s.powerValue = INT_MAX;
    } else if (x <= static_cast<double>(INT_MIN)) {
        s.powerValue = INT_MIN;
    } else {
        const double n = std::trunc(x);
        s.powerValue = static_cast<std::int32_t>(n) + (x - n >= 0.5 ? 1 : 0);
    }
}

void DrawPowerFactors(ArrayState& s) {
    s.abTargetFlag = 0;
    s.abFactor = 1.0 - kFactorSpread * oapiRand();
    s.cdTargetFlag = 0;
    s.cdFactor = 1.0 - kFactorSpread * oapiRand();
}
