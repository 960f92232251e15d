#!/usr/bin/env bash
# check-host-sdk.sh - checks that every plug-in builds against the real host's SDK: each
# source is compiled, syntax only, with the Windows cross compiler against the SDK's own
# headers (system headers, so the warnings counted are the project's own), with
# -Wall -Wextra -Werror. The sources, include folders and definitions of each plug-in are
# the CMake build's own: a cross build is configured with TRUSS_HOST_SDK and its compile
# commands are run. tests/hostsdk/interface_check.cpp, which states every declaration
# host/ makes as the SDK makes it, is compiled against the SDK too. Linking and running
# cannot be checked here.
#   tools/check-host-sdk.sh PATH-TO-SDK-INCLUDE
# The SDK folder is only read: the work-arounds GCC needs (a "lua" link to "Lua", the
# forward declarations MSVC takes from friend declarations, DrawAPI.h's anonymous struct
# of FVECTOR4 members dropped) are made in a temporary copy. Prints each failure with its
# file and line. Exit status: 0 all compile, 1 a source fails, 2 bad use or no compiler.
#   HOST_SDK_CXX  the cross compiler (default x86_64-w64-mingw32-g++; installed when missing)
#   JOBS          compiles at a time (default: the number of processors)
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
me="check-host-sdk"

if [ $# -ne 1 ]; then
  echo "usage: tools/check-host-sdk.sh PATH-TO-SDK-INCLUDE" >&2
  exit 2
fi
include=$1
if [ ! -f "$include/Orbitersdk.h" ]; then
  echo "$me: $include: no Orbitersdk.h there (give the SDK's include folder)" >&2
  exit 2
fi
include=$(cd "$include" && pwd)

cxx=${HOST_SDK_CXX:-x86_64-w64-mingw32-g++}
if ! command -v "$cxx" >/dev/null; then
  if [ -z "${HOST_SDK_CXX:-}" ]; then
    "$src/tools/install-deps.sh" --host-sdk-check
  fi
  if ! command -v "$cxx" >/dev/null; then
    echo "$me: no cross compiler $cxx (Debian package g++-mingw-w64-x86-64)" >&2
    exit 2
  fi
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The SDK copy, laid out as TRUSS_HOST_SDK expects it (its include/ folder).
mkdir "$tmp/sdk"
cp -R "$include" "$tmp/sdk/include"
chmod -R u+w "$tmp/sdk"
if [ -d "$tmp/sdk/include/Lua" ] && [ ! -e "$tmp/sdk/include/lua" ]; then
  ln -s Lua "$tmp/sdk/include/lua"
fi
if [ -f "$tmp/sdk/include/DrawAPI.h" ]; then
  sed -i '/^[[:space:]]*struct[[:space:]]*{[[:space:]]*FVECTOR4 _x, _y, _z, _p;[[:space:]]*};[[:space:]]*$/d' \
    "$tmp/sdk/include/DrawAPI.h"
fi
printf 'class Instrument_User;\nclass ATMOSPHERE;\n' >"$tmp/prelude.h"

# The cross build's definitions: configured only, never built.
if ! cmake -S "$src" -B "$tmp/build" \
  -DCMAKE_SYSTEM_NAME=Windows \
  -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DTRUSS_HOST_SDK="$tmp/sdk" \
  "-DCMAKE_CXX_FLAGS=-fms-extensions -include $tmp/prelude.h -Werror" >"$tmp/configure.log" 2>&1; then
  cat "$tmp/configure.log" >&2
  echo "$me: the cross build does not configure" >&2
  exit 1
fi

# One line per compile: directory, target, source, command (tab-separated).
cat >"$tmp/list.cmake" <<'EOF'
file(READ "${JSON}" json)
string(JSON count LENGTH "${json}")
file(WRITE "${OUT}" "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON dir GET "${json}" ${i} directory)
    string(JSON file GET "${json}" ${i} file)
    string(JSON command GET "${json}" ${i} command)
    string(REGEX MATCH "CMakeFiles/([^/ ]+)\\.dir/" target "${command}")
    file(APPEND "${OUT}" "${dir}\t${CMAKE_MATCH_1}\t${file}\t${command}\n")
  endforeach()
endif()
EOF
cmake -DJSON="$tmp/build/compile_commands.json" -DOUT="$tmp/compiles.txt" -P "$tmp/list.cmake"
if [ ! -s "$tmp/compiles.txt" ]; then
  echo "$me: the cross build compiles no source" >&2
  exit 1
fi
check=$src/tests/hostsdk/interface_check.cpp
printf -v command '%q ' "$cxx" -std=c++17 -fms-extensions -Wall -Wextra -Werror -include "$tmp/prelude.h" \
  -isystem "$tmp/sdk/include" -c "$check"
printf '%s\t%s\t%s\t%s\n' "$src" "host/ declarations" "$check" "$command" >>"$tmp/compiles.txt"
total=$(wc -l <"$tmp/compiles.txt")

# Every compile, JOBS at a time; each leaves its diagnostics and its exit status.
jobs=${JOBS:-$(nproc)}
mkdir "$tmp/log"
n=0
while IFS=$'\t' read -r dir target file command; do
  n=$((n + 1))
  while [ "$(jobs -pr | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  (
    cd "$dir"
    status=0
    eval "$command -fsyntax-only" </dev/null >"$tmp/log/$n.txt" 2>&1 || status=$?
    echo "$status" >"$tmp/log/$n.status"
  ) &
done <"$tmp/compiles.txt"
wait

# Each failing compile's diagnostics, with paths below the source tree made relative.
source_prefix=$(printf '%s/' "$src" | sed 's/[][\\.*^$|]/\\&/g')
failed=0
n=0
while IFS=$'\t' read -r dir target file command; do
  n=$((n + 1))
  if [ "$(cat "$tmp/log/$n.status" 2>/dev/null || echo none)" != 0 ]; then
    failed=$((failed + 1))
    echo "== $target: ${file#"$src"/}"
    sed "s|$source_prefix||g" "$tmp/log/$n.txt"
  fi
done <"$tmp/compiles.txt"

targets=$(cut -f2 "$tmp/compiles.txt" | grep -v '^host/' | sort -u | tr '\n' ' ')
what="the plug-ins and their libraries ${targets% }, and host/'s declarations"
if [ "$failed" -ne 0 ]; then
  echo "$me: $failed of $total compiles failed against $include ($what)" >&2
  exit 1
fi
echo "$me: all $total compiles are clean against $include ($what)"
