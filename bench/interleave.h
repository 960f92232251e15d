// interleave.h - timing two pieces of work against each other in one run: blocks of
// calls of each, alternating, so that whatever else the machine does falls on both
// alike; what counts is the ratio of the two, not either time alone.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace bench {

/// The median of some values (0 for none); the values are reordered.
inline double Median(std::vector<double>& v) {
    if (v.empty()) return 0.0;
    const std::size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    return v[mid];
}

/// Nanoseconds per call of f over calls calls.
template <class F>
double TimePerCall(int calls, F& f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) f();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / calls;
}

/// Each benchmark iteration times one block of `calls` calls of a and one of b (the
/// first of the two alternating); the counters are each one's median time per call
/// over the blocks, "<nameA>_ns" and "<nameB>_ns", and "ratio", the median of the
/// blocks' ratios a / b.
template <class A, class B>
void TimePair(benchmark::State& state, const std::string& nameA, A&& a, const std::string& nameB, B&& b,
              int calls) {
    std::vector<double> ta, tb, ratios;
    bool aFirst = true;
    for (auto _ : state) {
        double na = 0.0, nb = 0.0;
        if (aFirst) {
            na = TimePerCall(calls, a);
            nb = TimePerCall(calls, b);
        } else {
            nb = TimePerCall(calls, b);
            na = TimePerCall(calls, a);
        }
        aFirst = !aFirst;
        ta.push_back(na);
        tb.push_back(nb);
        ratios.push_back(na / nb);
    }
    state.counters[nameA + "_ns"] = Median(ta);
    state.counters[nameB + "_ns"] = Median(tb);
    state.counters["ratio"] = Median(ratios);
}

}  // namespace bench
