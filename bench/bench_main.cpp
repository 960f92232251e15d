// bench_main.cpp - runs the benchmarks (Google Benchmark's flags apply) and then prints
// each goal beside what was measured: the median over the repetitions of each ratio,
// count or factor, both times of a pair, and a verdict. With --verdict the exit status
// says whether every goal was met (0) or not (1); without it only a failed benchmark
// (a kernel that disagrees with its plug-in) fails the run. --smoke runs each benchmark
// once, briefly (CI's pass: that every benchmark runs, not what it measures).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_world.h"

namespace {

/// The counters of each benchmark run: the median over its repetitions where there are
/// several, else its one run. Keyed by "function/args".
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const std::string key = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            if (r.error_occurred) {
                failed_ = true;
                continue;
            }
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            if (!median && medians_.count(key)) continue;  // a later repetition: its median comes
            for (const auto& c : r.counters) medians_[key][c.first] = c.second.value;
        }
    }
    bool Failed() const { return failed_; }
    /// A counter of a run; false when the run did not happen.
    bool Get(const std::string& key, const std::string& counter, double& value) const {
        auto run = medians_.find(key);
        if (run == medians_.end()) return false;
        auto c = run->second.find(counter);
        if (c == run->second.end()) return false;
        value = c->second;
        return true;
    }

private:
    std::map<std::string, std::map<std::string, double>> medians_;
    bool failed_ = false;
};

/// One goal: a measure of the runs and its limit.
struct Goal {
    const char* goal;
    const char* what;
    const char* run;       ///< function name
    const char* counter;   ///< the measure
    const char* times[2];  ///< counters shown beside it, in ns (null: none)
    enum Rule { AtMost, AtLeast, Scaling } rule;
    double limit;
};

const Goal kGoals[] = {
    {"1", "P3/P4 frame, open and tracking, / its kernel", "BM_FrameP34Tracking", "ratio", {"plugin_ns", "kernel_ns"}, Goal::AtMost, 1.25},
    {"1", "P6 frame, open and tracking, / its kernel", "BM_FrameP6Tracking", "ratio", {"plugin_ns", "kernel_ns"}, Goal::AtMost, 1.25},
    {"1", "P3/P4 frame while deploying / its kernel", "BM_FrameP34Deploying", "ratio", {"plugin_ns", "kernel_ns"}, Goal::AtMost, 1.25},
    {"2", "redraw, 1,000 vessels / bare scan loop", "BM_RedrawPair", "ratio", {"redraw_ns", "bare_ns"}, Goal::AtMost, 1.5},
    {"2", "frame per vessel, 10,000 / 100 vessels", "BM_ScaleFrame", "ns_per_vessel", {}, Goal::Scaling, 1.5},
    {"2", "redraw per vessel, 10,000 / 100 vessels", "BM_ScaleRedraw", "ns_per_vessel", {}, Goal::Scaling, 1.5},
    {"2", "scan per vessel, 10,000 / 100 vessels", "BM_ScaleScan", "ns_per_vessel", {}, Goal::Scaling, 1.5},
    {"2", "grapple per vessel, 10,000 / 100 vessels", "BM_ScaleGrapple", "ns_per_vessel", {}, Goal::Scaling, 1.5},
    {"2", "display command, 10,000 / 100 vessels", "BM_ScaleCommand", "ns_per_command", {}, Goal::Scaling, 1.5},
    {"2", "redraw after 10^5 redraws / fresh", "BM_RedrawAfterManyRedraws", "ratio", {}, Goal::AtMost, 1.10},
    {"3", "heap allocations per frame", "BM_Allocations", "per_frame", {}, Goal::AtMost, 0.0},
    {"3", "heap allocations per display redraw", "BM_Allocations", "per_redraw", {}, Goal::AtMost, 0.0},
    {"3", "heap allocations per HUD redraw", "BM_Allocations", "per_hud", {}, Goal::AtMost, 0.0},
    {"4", "demo truss, 1/60 s frames: real-time factor", "BM_DemoRealTime", "rtf", {"hostsim_ns", "kernels_ns"}, Goal::AtLeast, 20000.0},
};

/// Prints, for each frame of goal 1, the host calls it makes at the floor of one call (a
/// call into the host library that only answers) against what the goal allows over the
/// kernel: the part of a frame's cost that no plug-in arithmetic can take back.
void PrintHostCalls(const GoalReporter& r) {
    double floor = 0.0;
    if (!r.Get("BM_HostCall", "call_ns", floor)) return;
    std::printf("\nhost calls of goal 1's frames, each at least %.2f ns (BM_HostCall, an empty call):\n", floor);
    for (const Goal& g : kGoals) {
        double calls = 0.0, kernel = 0.0;
        if (std::strcmp(g.goal, "1") != 0 || !r.Get(g.run, "host_calls", calls) || !r.Get(g.run, "kernel_ns", kernel))
            continue;
        const double allowed = (g.limit - 1.0) * kernel;
        std::printf("  %-22s %2.0f calls x %.2f ns = %5.1f ns of the %5.1f ns the goal allows over the kernel (%.0f %%)\n",
                    g.run, calls, floor, calls * floor, allowed, allowed > 0.0 ? 100.0 * calls * floor / allowed : 0.0);
    }
}

/// Prints the table of goals; true when every goal was measured and met.
bool PrintGoals(const GoalReporter& r) {
    std::printf("\n%-4s %-48s %12s %10s  %-22s %s\n", "goal", "measure", "value", "limit", "times (ns)", "verdict");
    bool all = true;
    for (const Goal& g : kGoals) {
        double value = 0.0;
        bool measured = false;
        char times[64] = "";
        if (g.rule == Goal::Scaling) {
            double small = 0.0, large = 0.0;
            measured = r.Get(std::string(g.run) + "/100", g.counter, small) &&
                       r.Get(std::string(g.run) + "/10000", g.counter, large) && small > 0.0;
            if (measured) {
                value = large / small;
                std::snprintf(times, sizeof times, "%.1f / %.1f", large, small);
            }
        } else {
            measured = r.Get(g.run, g.counter, value);
            double a = 0.0, b = 0.0;
            if (measured && g.times[0] && r.Get(g.run, g.times[0], a) && r.Get(g.run, g.times[1], b))
                std::snprintf(times, sizeof times, "%.1f / %.1f", a, b);
        }
        const bool met = measured && (g.rule == Goal::AtLeast ? value >= g.limit : value <= g.limit);
        all = all && met;
        char shown[32] = "-";
        if (measured) std::snprintf(shown, sizeof shown, g.rule == Goal::AtLeast ? "%.0f" : "%.3f", value);
        std::printf("%-4s %-48s %12s %10g  %-22s %s\n", g.goal, g.what, shown, g.limit, times,
                    !measured ? "not run" : met ? "met" : "NOT MET");
    }
    std::printf("verdict: %s\n", all ? "every goal met" : "not every goal met");
    PrintHostCalls(r);
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    bool verdict = false, smoke = false;
    std::vector<char*> args;
    char smokeTime[] = "--benchmark_min_time=0.0001";
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--verdict") == 0) verdict = true;
        else if (i > 0 && std::strcmp(argv[i], "--smoke") == 0) smoke = true;
        else args.push_back(argv[i]);
    }
    if (smoke) args.insert(args.begin() + 1, smokeTime);
    bench::SetSmoke(smoke);
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 2;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const bool met = PrintGoals(reporter);
    if (reporter.Failed()) return 1;
    return verdict && !met ? 1 : 0;
}
