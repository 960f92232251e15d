#!/usr/bin/env bash
# test.sh - installs what is missing, builds everything and runs every test (ctest).
# Safe to run again.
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
ctest --test-dir "$build" --output-on-failure -j"$jobs"
