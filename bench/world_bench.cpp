// world_bench.cpp - the host's side: a display redraw against the bare loop of its scan,
// a redraw after many redraws against a fresh one, the cost per vessel of a frame, a
// redraw, the scan and a grapple (and of a display command, which finds its array by
// name) in worlds of 10 to 10,000 vessels, the heap allocations of a frame and a
// redraw, and the demo truss's real-time factor beside the bare kernels of its segments.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ArrayProtocol.h"
#include "ArrayScenario.h"
#include "P34.h"
#include "P6.h"
#include "bench_world.h"
#include "hostsim/host/display.h"
#include "hostsim/host/draw.h"
#include "hostsim/testing/heap_count.h"
#include "interleave.h"
#include "kernel.h"

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

constexpr double kFrameStep = 1.0 / 60.0;  // s
constexpr int kVesselsPerArray = 100;     // a station's vessels: one in a hundred an array segment
constexpr double kSpacing = 100.0;        // m between vessels: none within another's grapple reach
constexpr DWORD kDisplaySize = 420;       // pixels, the demo's displays

/// A world of n vessels pinned on a grid in orbit, every hundredth (the first included)
/// an array segment, P3/P4 and P6 in turn, open and tracking, the others P5 spacers, and
/// the array control display open on the first; then, when asked, a P3/P4 that grapples
/// and the P5 it finds, the last two vessels.
const hostsim::Display& Station(int n, bool grapple = false) {
    hostsim::World& w = bench::FreshWorld();
    const MATRIX3 rot = hostsim::RotationFromEuler(_V(20, -35, 50));
    for (int i = 0; i < n; ++i) {
        const bool array = i % kVesselsPerArray == 0;
        const char* cls = !array ? "kvt_trs5" : (i / kVesselsPerArray) % 2 == 0 ? "kvt_trs34" : "kvt_trs6";
        const VECTOR3 pos = _V(6.771e6 + kSpacing * (i % 100), kSpacing * (i / 100), 0);
        const Vessel& v = bench::Make((array ? "Array" : "Spacer") + std::to_string(i), cls, pos, rot);
        if (array) w.LoadVesselLines(v, bench::OpenAndTracking());
    }
    if (grapple) {
        const Vessel& p34 = bench::Make("Grappler", "kvt_trs34", _V(6.771e6, -1000.0, 0), rot);
        const Vessel& p5 = w.CreateVessel("Candidate", "kvt_trs5");
        // Its inboard point ("MMINBD", its first to-parent point) on the grappler's "MP".
        const VECTOR3 at = p34.toGlobal(p34.childPoints.at(0)->pos);
        w.PlaceVessel(p5, at - mul(rot, p5.parentPoints.at(0)->pos), rot);
    }
    w.LoadPlugin("TRSArrayMFD");
    return hostsim::OpenDisplay(0, "TRSArrayMFD", w.VesselAt(0), kDisplaySize, kDisplaySize);
}

/// The bare loop of a scan: each vessel's interface fetched by index and asked one query.
int BareScan() {
    char kstate[256] = {};
    int sum = 0;
    const int n = static_cast<int>(oapiGetVesselCount());
    for (int i = 0; i < n; ++i) {
        VESSEL* v = oapiGetVesselInterface(oapiGetVesselByIndex(i));
        if (v && v->Version() >= 1) sum += static_cast<VESSEL2*>(v)->clbkConsumeBufferedKey(kQueryDeploy, false, kstate);
    }
    return sum;
}

/// A redraw of the display on page 0 with 1,000 vessels, 10 of them array segments,
/// against the bare loop of its scan.
void BM_RedrawPair(benchmark::State& state) {
    const hostsim::Display& d = Station(1000);
    hostsim::Drawing drawing;
    bench::TimePair(
        state, "redraw", [&] { hostsim::DrawDisplay(d, drawing); }, "bare",
        [] { benchmark::DoNotOptimize(BareScan()); }, 4);
}
BENCHMARK(BM_RedrawPair);

/// The demo truss's display redrawn after 10^5 redraws against the same display fresh;
/// each timed against the bare loop beside it, so that a change of the machine's pace
/// between the two does not count: ratio = (redraw / bare after) / (redraw / bare fresh).
void BM_RedrawAfterManyRedraws(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        hostsim::World& w = bench::FreshWorld();
        w.LoadScenario(std::string(TRUSS_SOURCE_DIR) + "/Scenarios/truss-demo.scn");
        const hostsim::Display& d = hostsim::GetDisplay(0);
        hostsim::Drawing drawing;
        auto redraw = [&] { hostsim::DrawDisplay(d, drawing); };
        auto bare = [] { benchmark::DoNotOptimize(BareScan()); };
        auto relative = [&] {
            std::vector<double> ratios;
            for (int block = 0; block < 41; ++block)
                ratios.push_back(bench::TimePerCall(50, redraw) / bench::TimePerCall(50, bare));
            return bench::Median(ratios);
        };
        for (int i = 0; i < 10; ++i) redraw();
        const double fresh = relative();
        const int earlier = bench::Smoke() ? 1000 : 100000;
        for (int i = 0; i < earlier; ++i) redraw();
        const double aged = relative();
        state.counters["fresh"] = fresh;
        state.counters["aged"] = aged;
        state.counters["ratio"] = aged / fresh;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RedrawAfterManyRedraws)->Iterations(1);

/// Times f (calls to a block) and reports the median over the blocks of its time per
/// call divided by per: "ns_per_<unit>".
template <class F>
void TimeEach(benchmark::State& state, const char* unit, double per, int calls, F f) {
    std::vector<double> times;
    for (auto _ : state) times.push_back(bench::TimePerCall(calls, f) / per);
    state.counters[std::string("ns_per_") + unit] = bench::Median(times);
}

void BM_ScaleFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Station(n);
    TimeEach(state, "vessel", n, 1, [] { hostsim::TheWorld().Frame(kFrameStep); });
}

void BM_ScaleRedraw(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const hostsim::Display& d = Station(n);
    hostsim::Drawing drawing;
    TimeEach(state, "vessel", n, 1, [&] { hostsim::DrawDisplay(d, drawing); });
}

void BM_ScaleScan(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Station(n);
    TimeEach(state, "vessel", n, 1, [] { benchmark::DoNotOptimize(BareScan()); });
}

/// A grapple (key N: the P3/P4 looks over every vessel for the one at its point and
/// frees it from every other holder) and the release (key M).
void BM_ScaleGrapple(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Station(n, true);
    VESSEL2& grappler = *hostsim::TheWorld().GetVessel("Grappler").callbacks();
    char kstate[256] = {};
    TimeEach(state, "vessel", n + 2, 1, [&] {
        grappler.clbkConsumeBufferedKey(kCommandGrapple, true, kstate);
        grappler.clbkConsumeBufferedKey(kCommandRelease, true, kstate);
    });
    char candidate[] = "Candidate";
    const VESSEL* held = grappler.GetAttachmentStatus(grappler.GetAttachmentHandle(false, 0)) ? &grappler : nullptr;
    grappler.clbkConsumeBufferedKey(kCommandGrapple, true, kstate);
    if (grappler.GetAttachmentStatus(grappler.GetAttachmentHandle(false, 0)) != oapiGetVesselByName(candidate) || held)
        state.SkipWithError("the grapple took no candidate");
}

/// A display command (key 5: stop the selected array's AB gimbal), which finds the
/// selected array by name; per command, not per vessel.
void BM_ScaleCommand(benchmark::State& state) {
    const hostsim::Display& d = Station(static_cast<int>(state.range(0)));
    TimeEach(state, "command", 1, 16, [&] { hostsim::DisplayKey(d, OAPI_KEY_5); });
}

BENCHMARK(BM_ScaleFrame)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ScaleRedraw)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ScaleScan)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ScaleGrapple)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ScaleCommand)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

/// The demo truss, open and tracking; heap allocations per frame, per display redraw
/// and per HUD redraw, counted by this program's own operator new, after a few of each
/// have let the drawings' storage grow.
void BM_Allocations(benchmark::State& state) {
    for (auto _ : state) {
        hostsim::World& w = bench::FreshWorld();
        w.LoadScenario(std::string(TRUSS_SOURCE_DIR) + "/Scenarios/truss-demo.scn");
        w.LoadVesselLines(w.GetVessel("P34"), bench::OpenAndTracking());
        w.LoadVesselLines(w.GetVessel("P6"), bench::OpenAndTracking());
        const hostsim::Display& d = hostsim::GetDisplay(0);
        const Vessel& p34 = w.GetVessel("P34");
        hostsim::Drawing display, hud;
        auto frame = [&] { w.Frame(kFrameStep); };
        auto redraw = [&] { hostsim::DrawDisplay(d, display); };
        auto hudRedraw = [&] { hostsim::DrawHud(p34, 1024, 768, 1, hud); };
        auto perCall = [](auto& f) {
            for (int i = 0; i < 10; ++i) f();
            const std::uint64_t before = hostsim::testing::CountHeap().allocations;
            for (int i = 0; i < 1000; ++i) f();
            return static_cast<double>(hostsim::testing::CountHeap().allocations - before) / 1000.0;
        };
        state.counters["per_frame"] = perCall(frame);
        state.counters["per_redraw"] = perCall(redraw);
        state.counters["per_hud"] = perCall(hudRedraw);
    }
}
BENCHMARK(BM_Allocations)->Iterations(1);

/// The state a segment's kernel starts from: its lines read.
ArrayState KernelState(const Vessel& v, bool hasSarj) {
    ArrayState s;
    s.abFactor = s.cdFactor = 0.999;
    for (const std::string& l : hostsim::TheWorld().SavedLines(v)) ReadStateLine(s, hasSarj, l.c_str() + 2);
    return s;
}

/// The demo truss (P3/P4 holding P5 holding P6 in orbit, both arrays open and tracking,
/// the displays open but not drawn) at 1/60 s frames and time acceleration 1, against
/// the bare kernels of its two array segments for as many frames; rtf is simulated time
/// over the time it took.
void BM_DemoRealTime(benchmark::State& state) {
    hostsim::World& w = bench::FreshWorld();
    w.LoadScenario(std::string(TRUSS_SOURCE_DIR) + "/Scenarios/truss-demo.scn");
    const Vessel& p34 = w.GetVessel("P34");
    const Vessel& p6 = w.GetVessel("P6");
    w.LoadVesselLines(p34, bench::OpenAndTracking());
    w.LoadVesselLines(p6, bench::OpenAndTracking());
    ArrayState s34 = KernelState(p34, true), s6 = KernelState(p6, false);
    const kernel::HostValues v34{w.Sun().pos, w.Earth().pos, p34.pos, p34.rot, 1.0, kFrameStep};
    const kernel::HostValues v6{w.Sun().pos, w.Earth().pos, p6.pos, p6.rot, 1.0, kFrameStep};
    kernel::Generator rand{1};
    kernel::PointParams point;
    bench::TimePair(
        state, "hostsim", [&] { w.Frame(kFrameStep); }, "kernels",
        [&] {
            kernel::Frame(kP34Traits, v34, s34, rand, point);
            kernel::Frame(kP6Traits, v6, s6, rand, point);
            benchmark::DoNotOptimize(s34);
            benchmark::DoNotOptimize(s6);
        },
        256);
    const double frameSeconds = state.counters["hostsim_ns"] * 1e-9;
    const double kernelSeconds = state.counters["kernels_ns"] * 1e-9;
    state.counters["rtf"] = frameSeconds > 0.0 ? kFrameStep / frameSeconds : 0.0;
    state.counters["kernel_rtf"] = kernelSeconds > 0.0 ? kFrameStep / kernelSeconds : 0.0;
}
BENCHMARK(BM_DemoRealTime);

}  // namespace
