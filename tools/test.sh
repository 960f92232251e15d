#!/usr/bin/env bash
# test.sh - installs what is missing, builds everything and runs every test (ctest); says
# "skipped: no chromium" when the browser tests had no browser. Safe to run again.
#   BUILD_DIR   build folder (default: build/ in the source tree)
#   CMAKE_ARGS  extra configure options (for example -DTRUSS_SANITIZE=ON)
#   JOBS        parallel build and test jobs (default: the number of processors)
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}

"$src/tools/install-deps.sh"
# shellcheck disable=SC2086
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-}
jobs=${JOBS:-$(nproc)}
cmake --build "$build" -j"$jobs"
status=0
ctest --test-dir "$build" --output-on-failure -j"$jobs" || status=$?
# ctest shows no output of a skipped test: say so when the browser tests found no browser.
if grep -q "^skipped: no chromium" "$build/Testing/Temporary/LastTest.log" 2>/dev/null; then
  echo "skipped: no chromium (the viewer's browser tests did not run; tools/install-deps.sh installs it)"
fi
exit "$status"
