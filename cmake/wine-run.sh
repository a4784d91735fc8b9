#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a Windows program of the cross build under Wine; CMake uses it as
# CMAKE_CROSSCOMPILING_EMULATOR, so CTest runs every test executable through it.
#
#   wine-run.sh PROGRAM.exe [ARGS...]   run a program
#   wine-run.sh --fresh-prefix DIR      make a new, empty Wine prefix in DIR
#                                       (the test run's first test does this)
#
# WINEPREFIX names the prefix (CTest sets it to <build>/wine-prefix); without
# it, a per-user prefix in the cache directory is used and made on first use.
# With a DISPLAY (scripts/test-windows.sh runs the whole ctest under one
# xvfb-run), programs run in parallel on that display. Without one, each
# program gets its own xvfb-run; those runs are serialised on a lock and wait
# for the Wine server to finish, because Wine's desktop process belongs to the
# display it started on.
set -eu

: "${WINEDEBUG:=-all}"
# No Mono or Gecko: the programs are native code and a prefix is made faster.
: "${WINEDLLOVERRIDES:=mscoree,mshtml=}"
export WINEDEBUG WINEDLLOVERRIDES

if command -v wine64 >/dev/null 2>&1; then
  wine=wine64
elif [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
else
  wine=wine
fi
wineserver=wineserver
if ! command -v wineserver >/dev/null 2>&1 && [ -x /usr/lib/wine/wineserver64 ]; then
  wineserver=/usr/lib/wine/wineserver64
fi

# 24-bit screen: the screen-compatible bitmaps and captures are 32 bits per pixel.
xvfb_args="-screen 0 1280x1024x24"

make_prefix() {
  # A Wine server still serving an old prefix of that name is stopped first.
  if [ -d "$1" ]; then WINEPREFIX=$(cd "$1" && pwd) "$wineserver" -k 2>/dev/null || true; fi
  rm -rf "$1"
  mkdir -p "$1"
  WINEPREFIX=$(cd "$1" && pwd)
  export WINEPREFIX
  "$wine" wineboot --init >/dev/null 2>&1
  "$wineserver" -w
}

if [ "${1:-}" = "--fresh-prefix" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 --fresh-prefix DIR" >&2; exit 2; }
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "$xvfb_args" "$0" "$@"
  fi
  make_prefix "$2"
  exit 0
fi

[ $# -ge 1 ] || { echo "usage: $0 PROGRAM.exe [ARGS...]" >&2; exit 2; }

if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/zel-wine-prefix"
  export WINEPREFIX
fi
mkdir -p "$(dirname "$WINEPREFIX")"

if [ -z "${DISPLAY:-}" ]; then
  # One display per program: run one at a time and let the Wine server (and
  # the desktop process on this display) end before the display goes away.
  exec flock "$WINEPREFIX.lock" xvfb-run -a -s "$xvfb_args" sh -c '
    self=$1 wine=$2 server=$3; shift 3
    [ -f "$WINEPREFIX/system.reg" ] || "$self" --fresh-prefix "$WINEPREFIX" || exit 1
    rc=0; "$wine" "$@" || rc=$?
    "$server" -w; exit $rc' sh "$0" "$wine" "$wineserver" "$@"
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Several programs may start at once on a new prefix: make it once.
  flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || "$1" --fresh-prefix "$WINEPREFIX"' sh "$0"
fi
exec "$wine" "$@"
