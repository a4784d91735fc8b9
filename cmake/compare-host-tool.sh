#!/bin/sh
# SPDX-License-Identifier: MIT
# The Windows zel.exe (under Wine) and the Linux zel tool give the same bytes:
# the same sample image, then one operation of every family each, written as
# BMP (packed DIBs) and as JPEG, and the lossless JPEG transform.
#
# usage: compare-host-tool.sh HOST_ZEL WINE_RUN ZEL_EXE WORK_DIR
# Text is left out: its glyphs are the platform renderer's.
set -eu
host=$1 wine_run=$2 exe=$3 dir=$4
rm -rf "$dir"
mkdir -p "$dir"
cd "$dir"

failed=0
same() {  # what, host file, windows file
  if cmp -s "$2" "$3"; then
    echo "same bytes: $1"
  else
    echo "DIFFERENT: $1 ($2, $3)"
    failed=$((failed + 1))
  fi
}

"$host" make-sample linux.png
"$wine_run" "$exe" make-sample windows.png
same "make-sample" linux.png windows.png

# One operation per line: the tool's own words.
while IFS= read -r op; do
  [ -n "$op" ] || continue
  rm -f linux.bmp windows.bmp
  # The line is the operation and its arguments, quoted as on a command line.
  eval "set -- $op"
  "$host" "$@" linux.png linux.bmp
  "$wine_run" "$exe" "$@" linux.png windows.bmp
  same "$op" linux.bmp windows.bmp
done <<'OPERATIONS'
negative
dib-roundtrip
adjust 20 30 1.4
auto-contrast
auto-levels
equalize-luminance
balance 20,0,-20
hls 30 10 -20
sepia 40
swap-colors 2
convolve --matrix 1,2,1,2,4,2,1,2,1
emboss-more
gaussian-blur 9
sharpen 40
soften 30
median-box 5
median-cross 7
reduce-noise
drop-shadow 6 5
line 10 300 470 7 --width 5 --color 255,0,0
polygon "20,20 400,60 250,300 60,200" --fill 0,128,255 --color 255,255,0 --width 3
circle 240 160 90 --fill 10,200,30 --color 0,0,0 --width 2 --style 3
OPERATIONS

"$host" run linux.png linux.jpg "normalize"
"$wine_run" "$exe" run linux.png windows.jpg "normalize"
same "JPEG encoding" linux.jpg windows.jpg
cp linux.jpg turned-linux.jpg
cp linux.jpg turned-windows.jpg
"$host" jpeg-transform rotate-90 turned-linux.jpg
"$wine_run" "$exe" jpeg-transform rotate-90 turned-windows.jpg
same "jpeg-transform rotate-90" turned-linux.jpg turned-windows.jpg

if [ "$failed" -ne 0 ]; then
  echo "$failed results differ between the Linux tool and zel.exe"
  exit 1
fi
