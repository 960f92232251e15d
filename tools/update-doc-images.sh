#!/usr/bin/env bash
# update-doc-images.sh - makes the README's pictures again: runs the demo
# (tools/setup-and-demo.sh, which installs and builds what is missing) and copies every
# picture the README shows (docs/images/NAME.png) from the demo's output folder into
# docs/images/. Run it after a change to the demo, its scenario, the meshes or the
# drawings, look at the pictures, and commit them.
#   BUILD_DIR  build folder (default: build/ in the source tree), as for setup-and-demo.sh
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}

"$src/tools/setup-and-demo.sh"
mapfile -t shown < <(grep -o 'docs/images/[A-Za-z0-9._-]*\.png' "$src/README.md" | sort -u)
for image in "${shown[@]}"; do
  made=$build/demo/$(basename "$image")
  if [ ! -f "$made" ]; then
    echo "the demo made no $(basename "$image"), which the README shows" >&2
    exit 1
  fi
  cp "$made" "$src/$image"
done
echo "copied ${#shown[@]} pictures into $src/docs/images/" >&2
