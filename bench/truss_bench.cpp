// truss_bench.cpp - the cost of the segments' frame callbacks (a deployed, sun-tracking
// P3/P4 + P5 + P6 truss in orbit) and of one array control display redraw.
#include <benchmark/benchmark.h>

#include "hostsim/host/display.h"
#include "hostsim/host/world.h"

using namespace hostsim;

namespace {

using hostsim::Vessel;  // hostsim's vessel, not the global class the host's SDK names

/// A P3/P4 holding a P5 holding a P6, both arrays open and tracking, in a 400 km orbit.
void BuildTruss() {
    World& w = TheWorld();
    w.Clear();
    w.SetFolders({TRUSS_SOURCE_DIR, TRUSS_MODULE_DIR, {}});
    const Vessel& p34 = w.CreateVessel("P34", "kvt_trs34");
    const Vessel& p5 = w.CreateVessel("P5", "kvt_trs5");
    const Vessel& p6 = w.CreateVessel("P6", "kvt_trs6");
    const std::vector<std::string> open = {"AUTOSUN 1", "DEPLOY 2", "MOTORS 1 1", "SOLPAB 1 1 1",
                                           "SOLPCD 1 1 1", "RAD 1 1"};
    w.LoadVesselLines(p34, open);
    w.LoadVesselLines(p6, open);
    w.SetCircularOrbit(p34, 400e3, 51.6);
    w.Attach(p34, p34.childPoints.at(0), p5, p5.parentPoints.at(0));
    w.Attach(p5, p5.childPoints.at(0), p6, p6.parentPoints.at(0));
    w.PostCreation();
}

/// One frame of 0.05 s: every pre-step, the motion, every post-step.
void BM_TrussFrame(benchmark::State& state) {
    BuildTruss();
    World& w = TheWorld();
    for (auto _ : state) w.Frame(0.05);
    w.Clear();
}
BENCHMARK(BM_TrussFrame);

/// One redraw of the array control display's page 0 (the array list scan included).
void BM_DisplayRedraw(benchmark::State& state) {
    BuildTruss();
    World& w = TheWorld();
    w.LoadPlugin("TRSArrayMFD");
    const Display& d = OpenDisplay(0, "TRSArrayMFD", w.GetVessel("P34"));
    for (auto _ : state) benchmark::DoNotOptimize(DrawDisplay(d));
    w.Clear();
}
BENCHMARK(BM_DisplayRedraw);

}  // namespace
