#!/usr/bin/env bash
# install-deps.sh - installs the Debian packages the build needs, only those missing
# (with sudo only when not root), and chromium for the browser tests: when it cannot be
# had, those tests are skipped, except in CI (CI=true), where that fails. Safe to run again.
#   --host-sdk-check  instead: what tools/check-host-sdk.sh needs (the Windows cross compiler)
#   --fuzz            instead: what tools/fuzz.sh needs (the build's packages, Clang and its
#                     runtime libraries: libFuzzer and the sanitizers; no browser)
set -euo pipefail

packages=(cmake g++ make libgtest-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev librsvg2-bin pkg-config libcairo2-dev)
no_browser=""  # the browser tests are not run
case "${1:-}" in
  "") ;;
  --host-sdk-check) packages=(cmake g++-mingw-w64-x86-64) no_browser=yes ;;
  --fuzz) packages+=(clang libclang-rt-dev) no_browser=yes ;;
  *)
    echo "usage: tools/install-deps.sh [--host-sdk-check | --fuzz]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# The browser viewer's build: node and npm (from any source: a node that comes with its
# own npm needs no Debian npm). Its browser tests: Debian's chromium (optional outside CI).
for cmd in node:nodejs npm:npm; do
  if ! command -v "${cmd%%:*}" >/dev/null 2>&1; then
    missing+=("${cmd#*:}")
  fi
done
browser=()
if [ -z "$no_browser" ] && ! command -v chromium >/dev/null 2>&1 && ! command -v chromium-browser >/dev/null 2>&1; then
  browser=(chromium)
fi
if [ ${#missing[@]} -eq 0 ] && [ ${#browser[@]} -eq 0 ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update </dev/null
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
fi
# Without a browser the browser tests are skipped ("skipped: no chromium"); CI needs them.
if [ ${#browser[@]} -gt 0 ]; then
  echo "installing: ${browser[*]}"
  if ! "${sudo[@]}" apt-get install -y --no-install-recommends "${browser[@]}" </dev/null; then
    if [ "${CI:-}" = true ]; then
      exit 1
    fi
    echo "chromium could not be installed: the viewer's browser tests will be skipped" >&2
  fi
fi
