#!/usr/bin/env bash
# bench.sh - builds the benchmarks in Release, runs them and prints a table of each
# goal (a ratio measured in one run, a count, the demo's real-time factor) against its
# limit with a verdict; exits 1 when a goal is not met. Safe to run again.
#   BUILD_DIR    build folder (default: build-bench/ in the source tree)
#   JOBS         parallel build jobs (default: the number of processors)
#   REPETITIONS  repetitions of each benchmark, whose medians count (default: 5)
#   CPU          the processor to run on (default: none chosen); the run is one thread
#   BENCH_ARGS   more Google Benchmark flags (for example --benchmark_filter=Frame)
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build-bench}

"$src/tools/install-deps.sh"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTRUSS_BENCH=ON -DTRUSS_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target truss_bench

pin=()
if [ -n "${CPU:-}" ]; then pin=(taskset -c "$CPU"); fi
# shellcheck disable=SC2086
exec "${pin[@]}" "$build/truss_bench" --verdict --benchmark_repetitions="${REPETITIONS:-5}" \
  --benchmark_report_aggregates_only=true ${BENCH_ARGS:-}
