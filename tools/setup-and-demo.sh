#!/usr/bin/env bash
# setup-and-demo.sh - installs what is missing, builds everything and runs the demo
# script; its output and pictures go to build/demo/. Safe to run again.
#   BUILD_DIR  build folder (default: build/ in the source tree)
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}

"$src/tools/install-deps.sh"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"

demo=$build/demo
"$build/hostsim" --root "$src" --classes "$src/tests/data/Config/Vessels" --out "$demo" \
  "$src/Scenarios/testvessel-demo.hss"
for svg in "$demo"/*.svg; do
  [ -e "$svg" ] || continue
  rsvg-convert -o "${svg%.svg}.png" "$svg"
done
echo "demo output: $demo"
