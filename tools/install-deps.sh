#!/usr/bin/env bash
# install-deps.sh - installs the Debian packages the build needs, only those missing
# (with sudo only when not root). Safe to run again.
#   --host-sdk-check  instead: what tools/check-host-sdk.sh needs (the Windows cross compiler)
set -euo pipefail

packages=(cmake g++ make libgtest-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev librsvg2-bin pkg-config libcairo2-dev)
case "${1:-}" in
  "") ;;
  --host-sdk-check) packages=(cmake g++-mingw-w64-x86-64) ;;
  *)
    echo "usage: tools/install-deps.sh [--host-sdk-check]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# The browser viewer's build and test: node and npm (from any source: a node that comes
# with its own npm needs no Debian npm) and Debian's chromium.
for cmd in node:nodejs npm:npm chromium:chromium; do
  if ! command -v "${cmd%%:*}" >/dev/null 2>&1; then
    missing+=("${cmd#*:}")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update </dev/null
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}" </dev/null
