#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the zel tool and runs a tour of its operations on a sample image that
# the tool draws itself. Results go to out/ as PNG, JPEG and BMP files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --build-only
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZEL_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target zel_tool
zel=build/release/cli/zel
mkdir -p out
"$zel" make-sample out/sample.png
"$zel" info out/sample.png

run() {  # run OUTPUT OPERATION ARGS...
  local output=$1; shift
  if "$zel" "$@" out/sample.png "out/$output"; then
    echo "  out/$output  <- zel $*"
  else
    echo "  (zel $* failed)"
  fi
}
echo "results:"
run negative.png negative
run negative.bmp negative
run brightness.png brightness 40
run gamma.png gamma 1.8
run equalize.png equalize
run sepia.png sepia 30
run hls.png hls 60 0 20
run blur.png blur 100
run gaussian.png gaussian-blur 7
run sharpen.png sharpen 80
run median.png median-box 5
run emboss.png emboss
run edges.png edge-detect-heavy
run shadow.png drop-shadow 8 6
run line.png line 10 10 300 200 --width 5 --color red
run shapes.png circle 240 160 90 --fill "#20a0ff" --color 0,0,0 --width 3
run text.png text "Hello, zel" --at 20,20 --height 40 --color "#ffffff" --antialias --bold
"$zel" text-card out/text-card.png && echo "  out/text-card.png  <- zel text-card"
"$zel" negative out/sample.png out/rotated.jpg && "$zel" jpeg-transform rotate-90 out/rotated.jpg 2>/dev/null \
  && echo "  out/rotated.jpg  <- zel jpeg-transform rotate-90 (lossless, in place)"
"$zel" make-sample --orientation 6 out/photo.jpg \
  && echo "  out/photo.jpg  <- zel make-sample --orientation 6 (stored sideways, EXIF orientation 6)"
"$zel" run out/sample.png out/chain.png 'polyline "20,300 240,40 460,300" --color navy --width 3' \
  'text "Café, 10 €" --at 20,20 --height 36 --color white --antialias' \
  && echo "  out/chain.png  <- zel run (a quoted point list, text with spaces)"
echo "distinct colours in the sample: $("$zel" colors out/sample.png)"
