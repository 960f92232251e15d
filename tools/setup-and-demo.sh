#!/usr/bin/env bash
# setup-and-demo.sh - installs what is missing, builds everything and runs the truss demo
# (Scenarios/truss-demo.hss): its pictures, power record, viewer page and saved scenario
# go to build/demo/, PNG copies of the SVG pictures and screenshots of the viewer beside
# them. Safe to run again. (tools/update-doc-images.sh runs it and copies the README's
# pictures into docs/images/.)
#   BUILD_DIR  build folder (default: build/ in the source tree)
#   Options after the command go to hostsim (for example --span 3000 --step 0.05).
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}

"$src/tools/install-deps.sh"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

demo=$build/demo
rm -rf "$demo"
mkdir -p "$demo"
# The script's own output (every drawing and answer) goes to run.log; the table is the
# last thing it prints and is shown below.
if ! "$build/hostsim" --root "$src" --out "$demo" --summary "$@" "$src/Scenarios/truss-demo.hss" >"$demo/run.log"; then
  echo "the demo failed; its output is in $demo/run.log" >&2
  exit 1
fi
if command -v rsvg-convert >/dev/null; then
  for svg in "$demo"/*.svg; do
    rsvg-convert -o "${svg%.svg}.png" "$svg"
  done
  echo "  *.png  PNG copies of the SVG pictures (rsvg-convert)" >&2
fi
# Pictures of the viewer page, taken in headless Chromium: stowed, and deployed in sunlight.
if node "$src/tests/viewer/screenshot.mjs" "$demo/truss-view.html" \
    0 "$demo/truss-view-stowed.png" 1200 "$demo/truss-view.png"; then
  echo "  truss-view.png, truss-view-stowed.png  the viewer at 1200 s and at the start (chromium)" >&2
fi
echo "  run.log  everything the script printed" >&2
echo
echo "The truss at the end of the run (power over the whole run):"
cat "$demo/summary.txt"
echo
echo "Open $demo/truss-power.png (or .svg) for the power plot; truss-stowed.png, truss-deploying.png,"
echo "truss-tracking.png, truss-tracking-close.png and truss-shadow.png there show the truss itself;"
echo "open $demo/truss-view.html in a browser (from disk, no server) for the truss in 3-D over the whole run."
