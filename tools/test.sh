#!/usr/bin/env bash
# test.sh - installs what is missing, builds everything and runs every test (ctest).
# Safe to run again.
#   BUILD_DIR   build folder (default: build/ in the source tree)
#   CMAKE_ARGS  extra configure options (for example -DTRUSS_SANITIZE=ON)
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}

"$src/tools/install-deps.sh"
# shellcheck disable=SC2086
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${CMAKE_ARGS:-}
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
