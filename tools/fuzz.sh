#!/usr/bin/env bash
# fuzz.sh - builds the fuzz targets (fuzz/) with Clang for libFuzzer, everything under
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each target for SECONDS
# (default 60) from its corpus (kept between runs) and its seeds. A finding (a crash, a
# sanitizer report, a broken invariant, a timeout) is written to the findings folder and
# makes the script fail once every target has run. Prints each target's executions and
# executions per second. Installs Clang and libFuzzer when they are missing.
#   tools/fuzz.sh [SECONDS]
#   FUZZ_BUILD_DIR  build folder (default: build-fuzz/ in the source tree); its corpus/NAME
#                   folders keep what each target has found, findings/ what broke
#   FUZZ_TARGETS    the targets to run, blank-separated (default: all of fuzz/CMakeLists.txt)
#   CMAKE_ARGS      extra configure options (for example -DTRUSS_WERROR=ON)
#   JOBS            build jobs (default: the number of processors)
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$src/build-fuzz}
seconds=${1:-60}
case "$seconds" in
  '' | *[!0-9]*)
    echo "usage: tools/fuzz.sh [SECONDS]" >&2
    exit 2
    ;;
esac
all=$(sed -n 's/^set(FUZZ_TARGETS \([a-z_ ]*\))$/\1/p' "$src/fuzz/CMakeLists.txt")
targets=${FUZZ_TARGETS:-$all}

"$src/tools/install-deps.sh" --fuzz
# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTRUSS_FUZZ=ON -DTRUSS_SANITIZE=ON -DTRUSS_TESTS=OFF ${CMAKE_ARGS:-} >/dev/null
build_targets=(fuzz_seeds)
for t in $targets; do build_targets+=("fuzz_$t"); done
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "${build_targets[@]}"

# The longest input each target takes (bytes): its seeds' sizes, a whole scenario or mesh.
max_len() {
  case "$1" in
    scenario | mesh) echo 16384 ;;
    script) echo 8192 ;;
    *) echo 4096 ;;
  esac
}
# The dictionary of a target's words, when it has one.
dict_of() {
  case "$1" in
    scenario | segment_lines | display) echo "$src/fuzz/dicts/scenario.dict" ;;
    script | key_protocol) echo "$src/fuzz/dicts/script.dict" ;;
    classfile) echo "$src/fuzz/dicts/classfile.dict" ;;
    mesh) echo "$src/fuzz/dicts/mesh.dict" ;;
  esac
}

# Short allocation stacks keep the sanitizer's bookkeeping of every allocation cheap (a
# finding's input replays with whole stacks in the sanitizer build).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}:malloc_context_size=4
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/findings"
failed=()
printf '%-14s %12s %10s %8s\n' target executions per-second seconds
for t in $targets; do
  corpus=$build/corpus/$t
  mkdir -p "$corpus"
  log=$build/findings/$t.log
  args=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -max_len="$(max_len "$t")"
        -artifact_prefix="$build/findings/$t-" -print_final_stats=1)
  dict=$(dict_of "$t")
  if [ -n "$dict" ]; then args+=(-dict="$dict"); fi
  start=$SECONDS
  status=0
  (cd "$build" && "./fuzz_$t" "${args[@]}" "$corpus" "$build/fuzz-seeds/$t") >"$log" 2>&1 || status=$?
  took=$((SECONDS - start))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  printf '%-14s %12s %10s %8s\n' "$t" "${runs:-?}" "${rate:-?}" "$took"
  if [ "$status" -ne 0 ]; then
    failed+=("$t")
    echo "== fuzz_$t found something (exit $status); its log: $log" >&2
    grep -E "invariant broken|ERROR: |SUMMARY: |runtime error|Test unit written" "$log" | head -20 >&2 || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
echo "fuzzing: no finding ($seconds s a target)"
