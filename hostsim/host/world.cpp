// world.cpp - the world: bodies, the Sun's ephemeris and the Earth's shadow, time and
// the frame loop, random numbers, two-body motion, attitude angles and vessel lookup.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "hostsim/host/display.h"
#include "hostsim/host/internal.h"

namespace hostsim {

using text::EqualNoCase;

namespace {
constexpr double kEarthRadius = 6371010.0;       // m
constexpr double kEarthMu = 3.986004418e14;      // m^3/s^2
constexpr double kSunRadius = 6.957e8;           // m
constexpr double kSunMu = 1.32712440018e20;      // m^3/s^2
constexpr double kAU = 1.495978707e11;           // m
constexpr double kSecondsPerDay = 86400.0;       // s
constexpr double kDaysPerCentury = 36525.0;      // Julian century, days
constexpr double kPrecession = 1.3969713;        // general precession in longitude, degrees per century
constexpr double kObliquity = 23.4392911;        // of the Earth's equator to the ecliptic at J2000, degrees
constexpr std::uint32_t kDefaultSeed = 12345;    // the host's seed of its C library's generator
constexpr double kRandMax = 32767.0;             // RAND_MAX of the host's C library
const double kTwoPi = 2.0 * PI;

// Stumpff functions C(z) and S(z) of the universal-variable Kepler equation.
double StumpffC(double z) {
    if (z > 1e-6) return (1.0 - std::cos(std::sqrt(z))) / z;
    if (z < -1e-6) return (std::cosh(std::sqrt(-z)) - 1.0) / -z;
    return 0.5 - z / 24.0 + z * z / 720.0;
}
double StumpffS(double z) {
    if (z > 1e-6) {
        double s = std::sqrt(z);
        return (s - std::sin(s)) / (s * z);
    }
    if (z < -1e-6) {
        double s = std::sqrt(-z);
        return (std::sinh(s) - s) / (s * -z);
    }
    return 1.0 / 6.0 - z / 120.0 + z * z / 5040.0;
}

/// True when a vector is finite and no longer than bound (its square compared: a square
/// that overflows, or a NaN, fails).
bool Within(const VECTOR3& v, double bound) { return dotp(v, v) <= bound * bound; }

/// The length of a vector too long for its square to be finite.
double Magnitude(const VECTOR3& v) { return std::hypot(v.x, v.y, v.z); }

/// True when a new state of a frame may become current (PoseProblem names what keeps it
/// from that); a frame asks this of every vessel, and makes no text unless it fails. Out
/// of line, so that the frame's motion step stores each new state as it goes instead of
/// keeping it in registers (and saving them around each call) for this test.
[[gnu::noinline]] bool PoseWithin(const Pose& p, const VECTOR3& earth) {
    return Within(p.pos - earth, MotionBounds::kDistance) && Within(p.vel, MotionBounds::kSpeed) && Finite(p.rot);
}

/// What keeps a new state of a frame from becoming current, or empty.
std::string PoseProblem(const Pose& p, const VECTOR3& earth) {
    if (!Within(p.pos - earth, MotionBounds::kDistance)) return PositionProblem(p.pos - earth);
    if (!Within(p.vel, MotionBounds::kSpeed)) return VelocityProblem(p.vel);
    if (!Finite(p.rot)) return "an attitude that is not finite";
    return {};
}

/// Refuses a frame whose new state of a vessel PoseWithin does not take (out of the
/// frame's loop, which makes no text).
[[noreturn, gnu::noinline, gnu::cold]] void RefuseFrame(double simdt, const Vessel& v, const Pose& n,
                                                        const VECTOR3& earth) {
    throw Error(text::Format("a frame of %g s would take vessel %s beyond the motion bounds: %s", simdt,
                             v.name.c_str(), PoseProblem(n, earth).c_str()));
}

/// Forgets the new states of a frame that did not end (refused, or left by an exception
/// from module code, or placed since): the vessels' next states read as their current
/// ones again.
void ForgetNewStates(std::vector<Vessel*>& posed) {
    for (Vessel* v : posed) v->nextSet = false;
    posed.clear();
}

/// Area of the overlap of two discs of radii a and b whose centres are d apart.
double DiscOverlap(double a, double b, double d) {
    if (d >= a + b) return 0.0;
    const double small = std::min(a, b);
    if (d <= std::fabs(a - b)) return PI * small * small;
    const double ca = std::clamp((d * d + a * a - b * b) / (2.0 * d * a), -1.0, 1.0);
    const double cb = std::clamp((d * d + b * b - a * a) / (2.0 * d * b), -1.0, 1.0);
    const double k = (-d + a + b) * (d + a - b) * (d - a + b) * (d + a + b);
    return a * a * std::acos(ca) + b * b * std::acos(cb) - 0.5 * std::sqrt(std::max(0.0, k));
}
}  // namespace

std::string PositionProblem(const VECTOR3& fromEarth) {
    if (Within(fromEarth, MotionBounds::kDistance)) return {};
    if (!Finite(fromEarth)) return "a position that is not finite";
    return text::Format("%g m from the Earth's centre is beyond %g m", Magnitude(fromEarth), MotionBounds::kDistance);
}

std::string VelocityProblem(const VECTOR3& vel) {
    if (Within(vel, MotionBounds::kSpeed)) return {};
    if (!Finite(vel)) return "a velocity that is not finite";
    return text::Format("a speed of %g m/s is above the speed of light, %.0f m/s", Magnitude(vel), MotionBounds::kSpeed);
}

std::string SpinProblem(const VECTOR3& spin) {
    if (Within(spin, MotionBounds::kTurnRate * RAD)) return {};
    if (!Finite(spin)) return "an angular velocity that is not finite";
    return text::Format("a turn rate of %g deg/s is above %g deg/s", Magnitude(spin) * DEG, MotionBounds::kTurnRate);
}

// The bodies' handles: generation 0, which no vessel's handle has.
const OBJHANDLE kSunHandle = reinterpret_cast<OBJHANDLE>(std::uintptr_t{1});
const OBJHANDLE kEarthHandle = reinterpret_cast<OBJHANDLE>(std::uintptr_t{2});

World::World() {
    sun_.handle = kSunHandle;
    earth_.handle = kEarthHandle;
    earth_.radius = kEarthRadius;
    earth_.mu = kEarthMu;
    sun_.radius = kSunRadius;
    sun_.mu = kSunMu;
    NameBodies("Sun", "Earth");
    Seed(kDefaultSeed);
    UpdateSunFromDate();
}

World::~World() {
    Clear();
    internal::UnloadModules(*this);
}

namespace detail {

World theWorld;

}  // namespace detail

// Low-precision solar ephemeris (about 0.01 degree): the Sun's geocentric ecliptic
// longitude and distance from the date, the longitude brought from the equinox of the
// date back to that of J2000 (the Sun's latitude, below 0.001 degree, is taken as 0). In
// the host's axes the ecliptic is the x-z plane and longitude runs from +x toward +z.
VECTOR3 World::SunAt(double mjd) const {
    double n = mjd - 51544.5;  // days from J2000.0
    double L = (280.460 + 0.9856474 * n) * RAD;
    double g = (357.528 + 0.9856003 * n) * RAD;
    double lambda = L + (1.915 * std::sin(g) + 0.020 * std::sin(2.0 * g)) * RAD - kPrecession * RAD * n / kDaysPerCentury;
    double R = (1.00014 - 0.01671 * std::cos(g) - 0.00014 * std::cos(2.0 * g)) * kAU;
    return earth_.pos + _V(R * std::cos(lambda), 0.0, R * std::sin(lambda));
}

void World::UpdateSunFromDate() { sun_.pos = SunAt(mjd_); }

namespace {
/// Refuses a body's place beyond MotionBounds::kDistance from the origin.
void CheckBodyPlace(const char* body, const VECTOR3& pos) {
    if (Within(pos, MotionBounds::kDistance)) return;
    if (!Finite(pos)) throw Error(std::string(body) + ": a position that is not finite");
    throw Error(text::Format("%s: %g m from the origin is beyond %g m", body, Magnitude(pos), MotionBounds::kDistance));
}
}  // namespace

void World::PlaceSun(const VECTOR3& pos) {
    CheckBodyPlace("the Sun", pos);
    sun_.pos = pos;
    sunPlaced_ = true;
}

void World::PlaceEarth(const VECTOR3& pos) {
    CheckBodyPlace("the Earth", pos);
    for (const auto& v : vessels_) {
        const std::string problem = PositionProblem(v->pos - pos);
        if (!problem.empty()) throw Error("the Earth there would leave vessel " + v->name + " at " + problem);
    }
    earth_.pos = pos;
}

void World::SetDate(double mjd) {
    if (!std::isfinite(mjd)) throw Error("the date must be a finite number");
    mjd_ = mjd;
    sunPlaced_ = false;
    UpdateSunFromDate();
}

// Each name's word (Body::nameKey) is kept with it.
void World::NameBodies(const std::string& sun, const std::string& earth) {
    auto name = [](Body& b, const std::string& n) {
        b.name = n;
        b.nameKey = text::ShortKeyNoCase(n);
    };
    name(sun_, sun);
    name(earth_, earth);
}

void World::SetTimeAcceleration(double factor) {
    if (!(factor > 0.0) || !std::isfinite(factor)) throw Error("the time acceleration must be greater than 0");
    timeAccel_ = factor;
}

void World::SetFolders(HostFolders folders) { folders_ = std::move(folders); }

void World::SetTrace(std::function<void(const std::string&)> trace) { trace_ = std::move(trace); }

double SunlitFraction(const World& w, const VECTOR3& pos) {
    const Body &sun = w.Sun(), &earth = w.Earth();
    const VECTOR3 toSun = sun.pos - pos, toEarth = earth.pos - pos;
    const double ds = length(toSun), de = length(toEarth);
    if (de <= earth.radius) return 0.0;
    if (ds <= sun.radius) return 1.0;
    const double rs = std::asin(sun.radius / ds), re = std::asin(earth.radius / de);
    const double sep = std::acos(std::clamp(dotp(toSun, toEarth) / (ds * de), -1.0, 1.0));
    return std::clamp(1.0 - DiscOverlap(rs, re, sep) / (PI * rs * rs), 0.0, 1.0);
}

void World::Seed(std::uint64_t seed) {
    randState_ = static_cast<std::uint32_t>(seed);
    queuedRand_.clear();
}

void World::QueueRand(const std::vector<double>& values) { queuedRand_.insert(queuedRand_.end(), values.begin(), values.end()); }

// The host's C library generator: x = x * 214013 + 2531011 (mod 2^32), rand() = bits 16
// to 30 of x; oapiRand() = rand() / RAND_MAX, in steps of 1/32767 over [0, 1].
double World::Rand() {
    ++randCalls_;
    if (!queuedRand_.empty()) {
        double v = queuedRand_.front();
        queuedRand_.pop_front();
        return v;
    }
    randState_ = randState_ * 214013u + 2531011u;
    return static_cast<double>((randState_ >> 16) & 0x7FFFu) / kRandMax;
}

void World::Trace(const Vessel* v, const std::string& call) const {
    if (!trace_) return;
    const std::string* who = callers_.empty() ? nullptr : callers_.back();
    if (!who) trace_(v ? v->name + ": " + call : "host: " + call);
    else if (v && v->name != *who) trace_(*who + ": " + v->name + "." + call);
    else trace_(*who + ": " + call);
}

void World::TraceCallback(const char* callback, std::initializer_list<double> args) const {
    Trace(nullptr, std::string("> ") + callback + "(" + internal::Join(std::vector<double>(args)) + ")");
}

void World::SetWarnings(std::function<void(const std::string&)> warn) { warn_ = std::move(warn); }

void World::Warn(const Vessel* v, const std::string& what) const {
    const std::string line = v ? v->name + ": " + what : what;
    if (warn_) warn_(line);
    else std::cerr << "hostsim: warning: " << line << "\n";
}

// Universal-variable Kepler propagation: one equation for every conic, solved for the
// universal anomaly chi by Newton steps kept inside a bracket (SolveIncreasing: F is
// increasing in chi, its slope is the radius). Elliptic steps are first reduced to less
// than one period, so any step length and any number of orbits stay exact.
void PropagateKepler(VECTOR3& r, VECTOR3& v, double mu, double dt) {
    double r0 = length(r);
    if (dt == 0.0 || r0 < 1.0 || mu <= 0.0) {
        r += v * dt;
        return;
    }
    double sqmu = std::sqrt(mu);
    double vr0 = dotp(r, v) / r0;
    double alpha = 2.0 / r0 - dotp(v, v) / mu;
    double t = dt;
    if (alpha > 0.0) {
        double period = kTwoPi / (sqmu * alpha * std::sqrt(alpha));
        // A step within one period is its own remainder (fmod is exact): most frames need
        // no division.
        if (!(t >= 0.0 && t < period)) {
            t = std::fmod(t, period);
            if (t < 0.0) t += period;
        }
    }
    // F and its slope at x, with C(z) and S(z) worked out once for both.
    struct Stumpff {
        double z, c, s;
    };
    auto At = [&](double x) {
        const double z = alpha * x * x;
        return Stumpff{z, StumpffC(z), StumpffS(z)};
    };
    auto F = [&](double x, const Stumpff& k) {
        return r0 * vr0 / sqmu * x * x * k.c + (1.0 - alpha * r0) * x * x * x * k.s + r0 * x - sqmu * t;
    };
    auto dF = [&](double x, const Stumpff& k) {
        return r0 * vr0 / sqmu * x * (1.0 - k.z * k.s) + (1.0 - alpha * r0) * x * x * k.c + r0;
    };
    double lo = 0.0, hi = 0.0;
    if (alpha > 0.0) {
        hi = kTwoPi / std::sqrt(alpha);
    } else {
        hi = t > 0.0 ? 1.0 : -1.0;
        for (int i = 0; i < 200; ++i) {
            const double f = F(hi, At(hi));
            if (!std::isfinite(f) || (f > 0.0) == (t > 0.0)) break;
            hi *= 2.0;
        }
    }
    if (hi < lo) std::swap(lo, hi);
    double x = alpha > 0.0 ? sqmu * alpha * t : 0.5 * (lo + hi);
    if (!(x > lo && x < hi)) x = 0.5 * (lo + hi);
    x = SolveIncreasing([&](double at) {
            const Stumpff k = At(at);
            return ValueSlope{F(at, k), dF(at, k)};
        }, lo, hi, x).x;
    const Stumpff k = At(x);
    double f = 1.0 - x * x / r0 * k.c;
    double g = t - x * x * x / sqmu * k.s;
    VECTOR3 rn = r * f + v * g;
    double rl = length(rn);
    double fdot = sqmu / (rl * r0) * (alpha * x * x * x * k.s - x);
    double gdot = 1.0 - x * x / rl * k.c;
    VECTOR3 vn = r * fdot + v * gdot;
    if (std::isfinite(rl) && std::isfinite(vn.x + vn.y + vn.z) && rl > 0.0) {
        r = rn;
        v = vn;
    } else {
        r += v * dt;  // a state the solver cannot follow keeps moving in a straight line
    }
}

MATRIX3 RotationFromEuler(const VECTOR3& deg) {
    const double a = deg.x * RAD, b = deg.y * RAD, c = deg.z * RAD;
    const MATRIX3 mx = _M(1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a));
    const MATRIX3 my = _M(std::cos(b), 0, -std::sin(b), 0, 1, 0, std::sin(b), 0, std::cos(b));
    const MATRIX3 mz = _M(std::cos(c), std::sin(c), 0, -std::sin(c), std::cos(c), 0, 0, 0, 1);
    return mul(mx, mul(my, mz));
}

// The host's own write-back, m13 clamped so that rounding never leaves the arc sine's
// domain; at b = +-90 degrees the other two angles come from rounding noise, as there.
VECTOR3 EulerFromRotation(const MATRIX3& r) {
    const double a = std::atan2(r.m23, r.m33);
    const double b = -std::asin(std::clamp(r.m13, -1.0, 1.0));
    const double c = std::atan2(r.m12, r.m11);
    return _V(a * DEG, b * DEG, c * DEG);
}

// The transpose of the ordinary (Rodrigues) rotation about u; written out in full, as the
// animations' rotation is the ordinary one and the two must never be mixed up.
MATRIX3 TurnAbout(const VECTOR3& axis, double angle) {
    if (length(axis) == 0.0) return _M(1, 0, 0, 0, 1, 0, 0, 0, 1);  // no axis: no turn
    const VECTOR3 u = unit(axis);
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    return _M(t * u.x * u.x + c, t * u.x * u.y + s * u.z, t * u.x * u.z - s * u.y,
              t * u.x * u.y - s * u.z, t * u.y * u.y + c, t * u.y * u.z + s * u.x,
              t * u.x * u.z + s * u.y, t * u.y * u.z - s * u.x, t * u.z * u.z + c);
}

// At the ascending node on +x, the velocity of an orbit inclined i to the equator lies in
// the plane x = 0 at i - obliquity from the ecliptic (the x-z plane), toward +z: the
// equator's north pole is (0, cos e, sin e) in the host's axes.
void World::SetCircularOrbit(const Vessel& vessel, double altitude, double inclination) {
    Vessel& v = OwnFree(vessel);
    double rad = earth_.radius + altitude;
    if (!(rad > 0.0)) throw Error("vessel " + v.name + ": a circular orbit needs a radius above 0");
    double speed = std::sqrt(earth_.mu / rad);
    double tilt = (inclination - kObliquity) * RAD;
    const VECTOR3 pos = _V(rad, 0, 0);
    const VECTOR3 vel = _V(0, speed * std::sin(tilt), speed * std::cos(tilt));
    for (const std::string& problem : {PositionProblem(pos), VelocityProblem(vel)})
        if (!problem.empty()) throw Error("vessel " + v.name + ": " + problem);
    v.pos = earth_.pos + pos;
    v.vel = vel;
    v.motion = Motion::Orbiting;
}

void World::PlaceVessel(const Vessel& vessel, const VECTOR3& pos) { PlaceVessel(vessel, pos, vessel.rot); }

void World::PlaceVessel(const Vessel& vessel, const VECTOR3& pos, const MATRIX3& rot) {
    Vessel& v = OwnFree(vessel);
    std::string problem = PositionProblem(pos - earth_.pos);
    if (problem.empty() && !Finite(rot)) problem = "an attitude that is not finite";
    if (!problem.empty()) throw Error("vessel " + v.name + ": " + problem);
    v.pos = pos;
    v.rot = rot;
    v.vel = {0, 0, 0};
    v.spin = {0, 0, 0};
    v.motion = Motion::Pinned;
    internal::PlaceChildren(v);
}

void World::SetVelocity(const Vessel& vessel, const VECTOR3& vel) {
    Vessel& v = OwnFree(vessel);
    const std::string problem = VelocityProblem(vel);
    if (!problem.empty()) throw Error("vessel " + v.name + ": " + problem);
    v.vel = vel;
}

void World::SetMotion(const Vessel& v, Motion motion) { OwnFree(v).motion = motion; }

void World::SetSpin(const Vessel& vessel, const VECTOR3& spin) {
    Vessel& v = OwnFree(vessel);
    const std::string problem = SpinProblem(spin);
    if (!problem.empty()) throw Error("vessel " + v.name + ": " + problem);
    v.spin = spin;
}

// One frame, in this order:
//  1. clbkPreStep(simt, simdt, mjd) of every vessel in index order, with the time
//     at the start of the frame;
//  2. the new state of every vessel: every free vessel moved (Orbiting: two-body orbit
//     around the Earth; Drifting: straight line; Pinned: stays) and turned by its spin,
//     then every attached child placed from its parent's new state, the roots first and
//     down each tree; the Sun's new place from the new date unless it was placed;
//  3. simt and mjd advance by simdt;
//  4. clbkPostStep(simt, simdt, mjd) of every vessel in index order, with the new time,
//     while every vessel and the Sun still stand where the frame began (a point that a
//     post-step moves takes its child's new state along);
//  5. the new states become current;
// The children of step 2 are placed once, after step 4, with the points as the post-steps
// left them (an attachment change in a post-step places them first): the same new states
// as placing them before and again after each moved point.
//  6. every frame observer, in the order added.
// A step outside 0 to MotionBounds::kFrameStep is refused before anything runs; a free
// vessel's new state beyond the motion bounds in step 2, before the time advances (a held
// vessel that its holder's point puts beyond them is refused by a save).
void World::Frame(double simdt) {
    if (!(simdt >= 0.0 && simdt <= MotionBounds::kFrameStep))
        throw Error(text::Format("a frame step of %g s is outside 0 to %g s", simdt, MotionBounds::kFrameStep));
    for (std::size_t i = 0; i < vessels_.size(); ++i) {
        if (VESSEL2* cb = StepAt(i, Step::Pre)) {
            CallIn in(*this, vessels_[i]->name, "clbkPreStep", {simt_, simdt, mjd_});
            cb->clbkPreStep(simt_, simdt, mjd_);
        }
    }
    // The motion starts from the state after every pre-step: nothing an earlier frame left
    // unfinished counts.
    ForgetNewStates(posed_);
    for (std::size_t i = 0; i < vessels_.size(); ++i) {
        internal::PrefetchAhead(*this, i);
        Vessel* v = vessels_[i].get();
        // A pinned vessel that does not turn stays as it is, held or free: its new state
        // is its current one, which is neither copied nor written back. A held one gets
        // its new state when its tree is placed.
        // (A length is above 0 exactly when its square is: the root is taken only for a mover.)
        if (v->motion == Motion::Pinned && !(dotp(v->spin, v->spin) > 0.0)) continue;
        if (v->parent()) continue;
        const double rate = length(v->spin);
        internal::PoseIn(*v, internal::Slot::Next);
        Pose& n = v->next;
        if (v->motion == Motion::Orbiting) {
            VECTOR3 r = n.pos - earth_.pos;
            PropagateKepler(r, n.vel, earth_.mu, simdt);
            n.pos = earth_.pos + r;
        } else if (v->motion == Motion::Drifting) {
            n.pos += n.vel * simdt;
        }
        if (rate > 0.0) n.rot = mul(n.rot, TurnAbout(v->spin, rate * simdt));
        if (!PoseWithin(n, earth_.pos)) [[unlikely]] {
            ForgetNewStates(posed_);  // nothing moves
            RefuseFrame(simdt, *v, n, earth_.pos);
        }
    }
    placementPending_ = true;
    simt_ += simdt;
    mjd_ += simdt / kSecondsPerDay;
    ++frames_;
    const VECTOR3 sunNext = sunPlaced_ ? sun_.pos : SunAt(mjd_);
    {
        struct Pending {
            bool& flag;
            explicit Pending(bool& f) : flag(f) { flag = true; }
            ~Pending() { flag = false; }
        } pending(framePending_);
        for (std::size_t i = 0; i < vessels_.size(); ++i) {
            if (VESSEL2* cb = StepAt(i, Step::Post)) {
                CallIn in(*this, vessels_[i]->name, "clbkPostStep", {simt_, simdt, mjd_});
                cb->clbkPostStep(simt_, simdt, mjd_);
            }
        }
    }
    internal::SettlePlacement(*this);
    for (Vessel* v : posed_) {
        v->pos = v->next.pos;
        v->vel = v->next.vel;
        v->rot = v->next.rot;
        v->nextSet = false;
    }
    posed_.clear();
    if (!sunPlaced_) sun_.pos = sunNext;
    // Each observer is called from a copy, so that it may add or remove observers, itself too.
    for (std::size_t i = 0; i < frameObservers_.size(); ++i) FrameObserver(frameObservers_[i].second)();
}

int World::AddFrameObserver(FrameObserver observer) {
    frameObservers_.emplace_back(++lastObserver_, std::move(observer));
    return lastObserver_;
}

void World::RemoveFrameObserver(int id) {
    frameObservers_.erase(std::remove_if(frameObservers_.begin(), frameObservers_.end(),
                                         [id](const auto& o) { return o.first == id; }),
                          frameObservers_.end());
}

void World::PostCreation() {
    for (std::size_t i = 0; i < vessels_.size(); ++i) PostCreation(*vessels_[i]);
}

int World::BufferedKey(const Vessel& v, DWORD key, bool down, char* kstate) const {
    VESSEL2* cb = v.callbacks();
    if (!cb) return 0;
    CallIn in(*this, v.name, "clbkConsumeBufferedKey", {static_cast<double>(key), down ? 1.0 : 0.0});
    return cb->clbkConsumeBufferedKey(key, down, kstate);
}

void World::PostCreation(const Vessel& v) {
    if (VESSEL2* cb = v.callbacks()) {
        CallIn in(*this, v.name, "clbkPostCreation");
        cb->clbkPostCreation();
    }
}

// Names are compared ignoring ASCII case, as the host's own lookup does; the index
// holds each vessel under the hash of its name with the case folded.
const Vessel* World::FindVessel(std::string_view name) const {
    const auto range = byName_.equal_range(text::HashNoCase(name));
    for (auto it = range.first; it != range.second; ++it)
        if (EqualNoCase(it->second->name, name)) return it->second;
    return nullptr;
}

const Vessel& World::GetVessel(const std::string& name) const {
    const Vessel* v = FindVessel(name);
    if (!v) throw Error("unknown vessel " + name);
    return *v;
}

// Searched from the newest: Clear deletes from there.
int World::IndexOf(const Vessel* v) const {
    for (std::size_t i = vessels_.size(); i-- > 0;)
        if (vessels_[i].get() == v) return static_cast<int>(i);
    return -1;
}

const Object* World::Resolve(OBJHANDLE h) const {
    if (!h) return nullptr;
    if (h == sun_.handle) return &sun_;
    if (h == earth_.handle) return &earth_;
    return ResolveVessel(h);
}

// A record handed out stays the world's own while the vessel lives; its handle finds it.
Vessel& World::Own(const Vessel& v) {
    const Vessel* own = ResolveVessel(v.handle);
    if (own != &v) throw Error("vessel " + v.name + " is no longer in the world");
    return const_cast<Vessel&>(*own);
}

// A slot emptied by a deletion is used again, under its next generation.
void World::Register(Vessel& v) {
    std::size_t slot = 0;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = slots_.size();
        slots_.emplace_back();
        slotNameHashes_.emplace_back();
    }
    VesselSlot& s = slots_[slot];
    s.vessel = &v;
    slotNameHashes_[slot] = text::HashNoCase(v.name);
    v.handle = reinterpret_cast<OBJHANDLE>((s.generation << kSlotBits) | slot);
    byName_.emplace(slotNameHashes_[slot], &v);
}

void World::Unregister(Vessel& v) {
    const std::size_t slot = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(v.handle) & kSlotMask);
    VesselSlot& s = slots_.at(slot);
    const auto range = byName_.equal_range(slotNameHashes_[slot]);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == &v) {
            byName_.erase(it);
            break;
        }
    s = VesselSlot{nullptr, s.generation};
    if (s.generation == kLastGeneration) return;  // retired: its handles stay unique
    ++s.generation;
    freeSlots_.push_back(slot);
}

namespace {
/// A VESSEL2 with its own clbkPreStep.
struct PreStepProbe final : VESSEL2 {
    PreStepProbe() : VESSEL2(nullptr) {}
    void clbkPreStep(double, double, double) override {}
};
/// A VESSEL2 with its own clbkPostStep.
struct PostStepProbe final : VESSEL2 {
    PostStepProbe() : VESSEL2(nullptr) {}
    void clbkPostStep(double, double, double) override {}
};
}  // namespace

void World::SetInterface(Vessel& v, VESSEL* iface) {
    v.iface = iface;
    VesselSlot& s = slots_.at(static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(v.handle) & kSlotMask));
    s.iface = iface;
    VESSEL2* cb = CallbacksOf(iface);
    s.preStep = cb && internal::Overrides<VESSEL2, PreStepProbe>(*cb) ? cb : nullptr;
    s.postStep = cb && internal::Overrides<VESSEL2, PostStepProbe>(*cb) ? cb : nullptr;
}

Vessel& World::OwnFree(const Vessel& vessel) {
    Vessel& v = Own(vessel);
    if (const Vessel* p = v.parent())
        throw Error(text::Format("vessel %s is attached to %s and moves with it", v.name.c_str(), p->name.c_str()));
    return v;
}

void World::SetFocus(const Vessel& v) { focus_ = Own(v).name; }

}  // namespace hostsim
