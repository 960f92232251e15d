// frame_bench.cpp - an array segment's frame (pre-step and post-step through hostsim)
// against its bare kernel: P3/P4 and P6 open and tracking the Sun, and P3/P4 while its
// AB wing deploys. Before the first timing the kernel is held to the plug-in bit for bit
// on random states: the whole state record of the segment code run in this program,
// and what the host sees of the loaded plug-in (animation states, the parent point, the
// answers to the query codes).
#include <benchmark/benchmark.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ArrayProtocol.h"
#include "ArrayScenario.h"
#include "ArraySegment.h"
#include "ArrayStateBits.h"
#include "P34.h"
#include "P6.h"
#include "bench_world.h"
#include "interleave.h"
#include "kernel.h"

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

/// One of the array segments as the benchmarks know it.
struct Segment {
    const char* cls;
    const char* mesh;
    const ArrayTraits* traits;
};
const Segment kP34{"kvt_trs34", "KVT_TRS/kvt_trs34", &kP34Traits};
const Segment kP6{"kvt_trs6", "KVT_TRS/kvt_trs6", &kP6Traits};

/// The segment code of either segment, built into this program on a host vessel of no
/// module, its state open.
class InProgramArray : public ArraySegment {
public:
    InProgramArray(OBJHANDLE h, const Segment& seg) : ArraySegment(h, 1, *seg.traits), mesh_(seg.mesh) {}
    void clbkSetClassCaps(FILEHANDLE) override { DefineArraySegment(mesh_); }
    ArrayState& S() { return state; }

private:
    const char* mesh_;
};

/// A power factor as the segment draws it from a random number r.
double FactorOf(double r) { return 1.0 - 0.002 * r; }

/// The state the kernel starts from: the segment's lines read, the power factors from
/// the two random numbers the segment draws at creation.
ArrayState KernelStart(const Segment& seg, const std::vector<std::string>& lines, double r1, double r2) {
    ArrayState s;
    s.abFactor = FactorOf(r1);
    s.cdFactor = FactorOf(r2);
    for (const std::string& l : lines) ReadStateLine(s, seg.traits->hasSarj, l.c_str());
    return s;
}

/// The host's values of a vessel's frame.
kernel::HostValues ValuesOf(const Vessel& v, double step) {
    const hostsim::World& w = hostsim::TheWorld();
    return {w.Sun().pos, w.Earth().pos, v.pos, v.rot, w.TimeAcceleration(), step};
}

/// One frame of a vessel's callbacks as the host calls them, from simulation time t.
void CallbackFrame(VESSEL2& cb, double& t, double step) {
    cb.clbkPreStep(t, step, 51544.5);
    cb.clbkPostStep(t + step, step, 51544.5);
    t += step;
}

/// One random case of the agreement check.
struct Case {
    std::vector<std::string> lines;
    double r1, r2;  // the random numbers of the two power factors
    double accel, step;
    VECTOR3 pos, sun;
    MATRIX3 rot;
    std::uint32_t seed;
};

std::string Fixed17(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

Case RandomCase(const Segment& seg, std::mt19937_64& g) {
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto pick = [&](std::initializer_list<double> values) { return values.begin()[g() % values.size()]; };
    auto fraction = [&] { return g() % 8 == 0 ? pick({0.0, 0.5, 1.0}) : u(g); };
    auto stage = [&] { return std::to_string(g() % 3 ? 1 : g() % 4); };  // mostly Deployed
    auto motor = [&] { return std::to_string(g() % 3); };
    auto unitVector = [&] {
        std::normal_distribution<double> n;
        return unit(_V(n(g), n(g), n(g)));
    };
    Case c;
    c.lines = {"AUTOSUN " + std::to_string(g() % 4 ? 1 : 0),
               "DEPLOY " + std::to_string(g() % 6),
               "MOTORS " + stage() + " " + Fixed17(fraction()),
               "SOLPAB " + stage() + " " + Fixed17(fraction()) + " " + Fixed17(fraction()),
               "SOLPCD " + stage() + " " + Fixed17(fraction()) + " " + Fixed17(fraction()),
               "RAD " + stage() + " " + Fixed17(fraction()),
               "SOLPROT " + motor() + " " + Fixed17(fraction()) + " " + motor() + " " + Fixed17(fraction())};
    if (seg.traits->hasSarj) c.lines.push_back("P4ROT " + motor() + " " + Fixed17(fraction()));
    c.r1 = static_cast<double>(g() % 32768) / 32767.0;
    c.r2 = static_cast<double>(g() % 32768) / 32767.0;
    c.accel = pick({1, 10, 100, 1000, 10000});
    c.step = pick({1.0 / 60.0, 0.05, 1.0, 10.0, 100.0});
    c.pos = unitVector() * (6.5e6 + 3.5e7 * u(g) * u(g));
    c.sun = unitVector() * bench::kSunDistance;
    c.rot = hostsim::RotationFromEuler(_V(360 * u(g), 180 * u(g) - 90, 360 * u(g)));
    c.seed = static_cast<std::uint32_t>(g());
    return c;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/// Where what the host sees of the plug-in after a frame differs from the kernel's state
/// and parent point ("" when nowhere).
std::string PluginDifference(const Segment& seg, const Vessel& v, const ArrayState& ids, const ArrayState& k,
                             const kernel::PointParams& point) {
    const struct {
        UINT anim;
        double value;
        const char* name;
        bool sarj;
    } anims[] = {{ids.abBlanketAnim, k.abBlanket, "AB blanket", false}, {ids.abMastAnim, k.abMast, "AB mast", false},
                 {ids.motorsAnim, k.motors, "motors", false},           {ids.abBgaAnim, k.abBga, "AB BGA", false},
                 {ids.cdBlanketAnim, k.cdBlanket, "CD blanket", false}, {ids.cdMastAnim, k.cdMast, "CD mast", false},
                 {ids.cdBgaAnim, k.cdBga, "CD BGA", false},             {ids.radAnim, k.rad, "radiator", false},
                 {ids.sarjAnim, k.sarj, "SARJ", true}};
    for (const auto& a : anims) {
        if (a.sarj && !seg.traits->hasSarj) continue;
        if (a.anim >= v.animations.size() || !SameBits(v.animations[a.anim].state, a.value))
            return std::string("animation ") + a.name;
    }
    char kstate[256] = {};
    const struct {
        DWORD code;
        int answer;
    } answers[] = {{kQueryPower, k.powerValue},
                   {kQueryDeploy, k.deploy + 1},
                   {kQuerySunTracking, k.autoSun + 1},
                   {kQuerySarjMotor, seg.traits->hasSarj ? k.sarjMotor + 1 : 0},
                   {kQueryAbBgaMotor, k.abBgaMotor + 1},
                   {kQueryCdBgaMotor, k.cdBgaMotor + 1}};
    for (const auto& q : answers)
        if (v.callbacks()->clbkConsumeBufferedKey(q.code, false, kstate) != q.answer)
            return "answer to " + std::to_string(q.code);
    if (seg.traits->hasSarj) {
        const hostsim::AttachPoint& mp = *v.childPoints.at(0);
        const VECTOR3 got[] = {mp.pos, mp.rot}, want[] = {point.pos, point.rot};
        for (int i = 0; i < 2; ++i)
            if (!SameBits(got[i].x, want[i].x) || !SameBits(got[i].y, want[i].y) || !SameBits(got[i].z, want[i].z))
                return "parent point";
    }
    return "";
}

/// Runs cases random states of a segment through the kernel, the loaded plug-in and the
/// segment code in this program, a few frames each; "" when all agree bit for bit, else
/// what differs first.
std::string CheckKernel(const Segment& seg, int cases) {
    constexpr int kFrames = 3;
    std::mt19937_64 g(20240613);
    for (int n = 0; n < cases; ++n) {
        const Case c = RandomCase(seg, g);
        hostsim::World& w = bench::FreshWorld();
        w.PlaceSun(c.sun);
        w.SetTimeAcceleration(c.accel);
        w.QueueRand({c.r1, c.r2});
        const Vessel& plugin = bench::Make("Plugin", seg.cls, c.pos, c.rot);
        w.LoadVesselLines(plugin, c.lines);
        const Vessel& host = bench::Make("Host", "TrussArm", c.pos, c.rot);
        InProgramArray inProgram(hostsim::HandleOf(host), seg);
        inProgram.clbkSetClassCaps(nullptr);
        const ArrayState ids = inProgram.S();  // the rig's animation ids, as the plug-in's
        ArrayState start = KernelStart(seg, c.lines, c.r1, c.r2);
        for (UINT ArrayState::*id : {&ArrayState::abBlanketAnim, &ArrayState::abMastAnim, &ArrayState::motorsAnim,
                                     &ArrayState::abBgaAnim, &ArrayState::cdBlanketAnim, &ArrayState::cdMastAnim,
                                     &ArrayState::cdBgaAnim, &ArrayState::sarjAnim, &ArrayState::radAnim})
            start.*id = ids.*id;
        inProgram.S() = start;

        std::vector<ArrayState> expected;
        std::vector<kernel::PointParams> points;
        ArrayState k = start;
        kernel::Generator rand{c.seed};
        kernel::PointParams point;
        for (int f = 0; f < kFrames; ++f) {
            kernel::Frame(*seg.traits, ValuesOf(plugin, c.step), k, rand, point);
            expected.push_back(k);
            points.push_back(point);
        }
        const std::string where = std::string(seg.cls) + ", case " + std::to_string(n) + ", frame ";
        double t = 1000.0;
        w.Seed(c.seed);
        for (int f = 0; f < kFrames; ++f) {
            CallbackFrame(*plugin.callbacks(), t, c.step);
            const std::string d = PluginDifference(seg, plugin, ids, expected[f], points[f]);
            if (!d.empty()) return where + std::to_string(f) + ": the plug-in's " + d;
        }
        t = 1000.0;
        w.Seed(c.seed);
        for (int f = 0; f < kFrames; ++f) {
            CallbackFrame(inProgram, t, c.step);
            const std::string d = FirstDifference(inProgram.S(), expected[f]);
            if (!d.empty()) return where + std::to_string(f) + ": the segment code's " + d;
        }
        w.DeleteVessel(host);
    }
    return "";
}

/// Holds the kernel to a segment once per run of this program; false (and the benchmark
/// fails with what differs) when they disagree.
bool KernelAgrees(benchmark::State& state, const Segment& seg) {
    static const int cases = bench::Smoke() ? 30 : 300;
    static std::string p34 = CheckKernel(kP34, cases), p6 = CheckKernel(kP6, cases);
    const std::string& failure = seg.traits->hasSarj ? p34 : p6;
    if (!failure.empty()) state.SkipWithError(("the kernel disagrees with the plug-in: " + failure).c_str());
    return failure.empty();
}

/// The host calls one frame of a vessel's callbacks makes, counted from the host's trace:
/// each callback is run as the host runs it, so that its calls are traced (the two lines
/// of the callbacks themselves are not counted). The frame is a frame more of the vessel.
int HostCallsOfFrame(const Vessel& v, double t, double step) {
    hostsim::World& w = hostsim::TheWorld();
    int lines = 0;
    w.SetTrace([&lines](const std::string&) { ++lines; });
    VESSEL2& cb = *v.callbacks();
    {
        hostsim::World::CallIn in(w, v.name, "clbkPreStep");
        cb.clbkPreStep(t, step, 51544.5);
    }
    {
        hostsim::World::CallIn in(w, v.name, "clbkPostStep");
        cb.clbkPostStep(t + step, step, 51544.5);
    }
    w.SetTrace({});
    return lines - 2;
}

/// A segment's frame against the kernel's, from the same state and host values: the
/// segment alone, pinned in sunlight 400 km up, at time acceleration 1.
void FramePair(benchmark::State& state, const Segment& seg, const std::vector<std::string>& lines, double step) {
    if (!KernelAgrees(state, seg)) return;
    hostsim::World& w = bench::FreshWorld();
    const double r1 = 0.25, r2 = 0.75;
    w.QueueRand({r1, r2});
    const Vessel& v = bench::Make("Segment", seg.cls, _V(6.771e6, 0, 0), hostsim::RotationFromEuler(_V(20, -35, 50)));
    w.LoadVesselLines(v, lines);
    w.Seed(7);
    VESSEL2& cb = *v.callbacks();
    double t = 0.0;
    ArrayState k = KernelStart(seg, lines, r1, r2);
    kernel::Generator rand{7};
    kernel::PointParams point;
    const kernel::HostValues values = ValuesOf(v, step);
    bench::TimePair(
        state, "plugin", [&] { CallbackFrame(cb, t, step); },
        "kernel",
        [&] {
            kernel::Frame(*seg.traits, values, k, rand, point);
            benchmark::DoNotOptimize(k);
            benchmark::DoNotOptimize(point);
        },
        1024);
    state.counters["host_calls"] = HostCallsOfFrame(v, t, step);
}

void BM_FrameP34Tracking(benchmark::State& state) { FramePair(state, kP34, bench::OpenAndTracking(), 1.0 / 60.0); }
BENCHMARK(BM_FrameP34Tracking);

void BM_FrameP6Tracking(benchmark::State& state) { FramePair(state, kP6, bench::OpenAndTracking(), 1.0 / 60.0); }
BENCHMARK(BM_FrameP6Tracking);

// Opening, the CD wing out and tracking, the AB wing a fifth of the way: frames short
// enough that it is still deploying when the run ends.
void BM_FrameP34Deploying(benchmark::State& state) {
    const std::vector<std::string> deploying = {"AUTOSUN 1",          "DEPLOY 1", "MOTORS 1 1", "SOLPCD 1 1 1",
                                                "SOLPAB 3 0.2 0.309", "RAD 0 0",  "SOLPROT 0 0.5 0 0.5"};
    FramePair(state, kP34, deploying, 1e-5);
}
BENCHMARK(BM_FrameP34Deploying);

/// The floor under every host call a frame makes: a call from outside the host library
/// into it that only answers (oapiGetVesselCount), ns per call.
void BM_HostCall(benchmark::State& state) {
    bench::FreshWorld();
    constexpr int kCalls = 1000;
    DWORD sum = 0;
    auto block = [&sum] {
        for (int i = 0; i < kCalls; ++i) sum += oapiGetVesselCount();
    };
    std::vector<double> times;
    for (auto _ : state) times.push_back(bench::TimePerCall(1, block) / kCalls);
    benchmark::DoNotOptimize(sum);
    state.counters["call_ns"] = bench::Median(times);
}
BENCHMARK(BM_HostCall);

}  // namespace
