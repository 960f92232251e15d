#!/usr/bin/env bash
# update-doc-examples.sh - writes what hostsim prints into every example of the guides
# (README.md and docs/*.md; see tools/doc-examples.mjs for how an example is marked).
# Run it after a change to what hostsim or a module prints, read the diff, and commit it.
#   BUILD_DIR  build folder that holds hostsim (default: build/ in the source tree)
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build}
cmake --build "$build" -j8 --target hostsim all >/dev/null
cd "$src"
node tools/doc-examples.mjs --update --hostsim "$build/hostsim" README.md docs/*.md
