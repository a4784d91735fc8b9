#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows suite: cross-builds zelbase.dll, zel.dll, zel.exe and every test
# executable for Windows x86-64 with mingw-w64, then runs all tests under Wine
# in a fresh Wine prefix, inside one X server (xvfb-run) for the whole run.
#
# usage: scripts/test-windows.sh [BUILD_DIR]     (default: build-windows)
# Environment: ZEL_JOBS (parallel jobs, default: nproc), ZEL_CTEST_ARGS (extra
# ctest arguments, e.g. "-R test_core"), ZEL_HOST_TOOL (the Linux zel tool
# whose outputs zel.exe must match byte for byte; default: that of the Linux
# build in build/release when it exists, none otherwise), ZEL_WINE_THREADS
# (the ZEL_THREADS values of the extra passes, default "1").
#
# Installs the Debian packages it needs when they are missing (as root):
# g++-mingw-w64-x86-64-posix, wine, wine64, xvfb, xauth, dpkg-dev (for
# apt-get source) and libgtest-dev (GoogleTest's sources).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")
jobs=${ZEL_JOBS:-$(nproc)}

start=$SECONDS
stamp() { printf '[test-windows] %s (%ds)\n' "$*" $((SECONDS - start)); }

packages=(g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth dpkg-dev libgtest-dev
          zlib1g-dev libpng-dev libjpeg62-turbo-dev cmake make)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "test-windows: missing packages: ${missing[*]} (run as root, or install them)" >&2
    exit 1
  fi
  stamp "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Configure: the first run also fetches and builds zlib, libpng and
# libjpeg-turbo for the target (cmake/mingw-deps.cmake).
host_tool=${ZEL_HOST_TOOL:-$root/build/release/cli/zel}
[[ -x "$host_tool" ]] || host_tool=""

stamp "configuring $build"
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DZEL_BUILD_TESTS=ON -DZEL_HOST_TOOL="$host_tool" >"$build/configure.log" 2>&1 \
  || { cat "$build/configure.log"; exit 1; }

stamp "building"
cmake --build "$build" -j"$jobs"

# One X server for the whole run: every Wine process of the run shares it, and
# the Wine server is stopped before the display goes away.
#
# Two passes: the whole suite with ZEL_THREADS as the caller has it (normally
# unset: the default thread count), then the operations' families, the C
# consumer of zel.dll and the tool again with ZEL_THREADS=1, so that both the
# threaded and the single-threaded library are shown to pass. ZEL_WINE_THREADS
# (default "1"; empty to skip) names the counts of the extra passes.
stamp "running the tests under Wine"
read -r -a ctest_args <<<"${ZEL_CTEST_ARGS:-}"
read -r -a extra_counts <<<"${ZEL_WINE_THREADS-1}"
rc=0
WINEPREFIX="$build/wine-prefix" xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  rc=0
  build=$1 jobs=$2 counts=$3; shift 3
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs" "$@" || rc=$?
  for n in $counts; do
    echo "[test-windows] again with ZEL_THREADS=$n"
    ZEL_THREADS=$n ctest --test-dir "$build" --output-on-failure -j"$jobs" \
      -R "^(test_core|test_tone|test_filters|test_draw|test_robustness|zel_c_consumer|zel_tool.*)$" || rc=$?
  done
  wineserver -k 2>/dev/null || true
  exit $rc' bash "$build" "$jobs" "${extra_counts[*]}" "${ctest_args[@]}" || rc=$?
stamp "done (ctest exit code $rc)"
exit $rc
