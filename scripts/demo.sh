#!/usr/bin/env bash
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
for cmd in "brightness 40:brightness.png" "gamma 1.8:gamma.png" "equalize:equalize.png" "sepia 30:sepia.png" \
           "hls 60 0 20:hls.png" "blur 100:blur.png" "gaussian-blur 7:gaussian.png" "sharpen 80:sharpen.png" \
           "median-box 5:median.png" "emboss:emboss.png" "edge-detect-heavy:edges.png" "drop-shadow 8 6:shadow.png"; do
  words=${cmd%%:*}
  name=${words%% *}
  if "$zel" --help | grep -q "^  $name "; then run "${cmd##*:}" $words; fi
done
if "$zel" --help | grep -q "^  line "; then
  run line.png line 10 10 300 200 --width 5 --color 255,0,0 --style 0
fi
if "$zel" --help | grep -q "^  text "; then
  run text.png text "Hello, zel" --at 20,20 --height 40 --color "#ffffff" --antialias --bold
fi
if "$zel" --help | grep -q "^  jpeg-transform "; then
  cp out/sample.png out/rotated.png
  "$zel" negative out/sample.png out/rotated.jpg && "$zel" jpeg-transform out/rotated.jpg rotate-90 \
    && echo "  out/rotated.jpg  <- zel jpeg-transform (lossless rotation)"
  rm -f out/rotated.png
fi
if "$zel" --help | grep -q "^  colors "; then
  echo "distinct colours in the sample: $("$zel" colors out/sample.png)"
fi
