#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws docs/gallery.md: every image operation of the zel tool on a small copy
# of the sample image, with the command under each picture.
#
#   scripts/gallery.sh ZEL            redraws docs/gallery/ and docs/gallery.md
#   scripts/gallery.sh ZEL --check    draws into a scratch folder and fails when
#                                     a committed picture (decoded pixels) or
#                                     the page no longer matches
#
# ZEL is the tool (for example build/release/cli/zel). Every command has the
# tool's basic form: zel OPERATION ARGS INPUT OUTPUT.
set -euo pipefail
cd "$(dirname "$0")/.."
zel=$(realpath "${1:?usage: gallery.sh ZEL [--check]}")
check=${2:-}

out=docs
[[ $check == --check ]] && out=$(mktemp -d)
scratch=$(mktemp -d)
cleanup() {
  rm -rf "$scratch"
  if [[ $check == --check ]]; then rm -rf "$out"; fi
}
trap cleanup EXIT
pictures="$out/gallery"
rm -rf "$pictures"
mkdir -p "$pictures"

# The sample at a third of its size (160 x 106), as the "before" picture.
"$zel" make-sample "$scratch/sample.png"
python3 scripts/gallery.py shrink "$scratch/sample.png" "$scratch/sample.bmp"
"$zel" dib-roundtrip "$scratch/sample.bmp" "$pictures/sample.png"
in="$pictures/sample.png"

# name | arguments between the operation and the files | what it shows
entries=(
  "negative||"
  "brightness|40|"
  "contrast|50|"
  "gamma|2.2|"
  "log-correction||"
  "adjust|10 30 0.8|"
  "normalize||"
  "auto-levels||"
  "equalize||"
  "auto-contrast||"
  "equalize-luminance||"
  "balance|40,0,-40|"
  "hls|30 0 0|"
  "hls|0 0 -60|hls-desaturate"
  "sepia|100|"
  "sepia|60 --tint 255,200,150|sepia-tint"
  "swap-colors|1|"
  "colors||"
  "convolve|--matrix 1,2,1,2,4,2,1,2,1|"
  "enhance-detail||"
  "enhance-focus||"
  "focus-restoration||"
  "edge-detect-light||"
  "edge-detect-medium||"
  "edge-detect-heavy||"
  "emboss||"
  "emboss-more||"
  "average|5|"
  "soften|100|"
  "blur|100|"
  "gaussian-blur|9|"
  "sharpen|60|"
  "maximum|5|"
  "minimum|5|"
  "median-box|7|"
  "median-cross|7|"
  "reduce-noise||"
  "drop-shadow|4 6|"
  "drop-shadow|4 6 --keep-size|drop-shadow-keep-size"
  "point|80 53 --width 13 --color 255,0,0|"
  "line|10 10 150 96 --width 3 --color 255,255,255|"
  "line|10 96 150 10 --color 0,0,0 --style 3|line-dash-dot"
  "rectangle|20 20 60 40 --fill 255,255,0 --color 0,0,0 --width 2|"
  "polyline|10,90 50,20 90,90 140,20 --width 2 --color 0,0,255|"
  "polygon|80,8 150,55 80,100 10,55 --fill 0,255,0 --color 0,0,0|"
  "circle|80 53 40 --fill 255,136,0 --color 0,0,0 --width 3|"
  "text|zel --height 40 --at 48,30 --color 255,255,255 --bold --antialias|"
  "text|upwards --height 20 --at 70,100 --angle 90 --color 0,0,0 --antialias|text-angle"
  "dib-roundtrip||"
  "clipboard-roundtrip||"
)

page="$out/gallery.md"
{
  echo "# Gallery"
  echo
  echo "Every image operation of the \`zel\` tool on a 160 x 106 copy of the sample"
  echo "image (\`zel make-sample\`), with the command that drew it. \`scripts/gallery.sh\`"
  echo "draws this page; the test command redraws it and fails when a picture no"
  echo "longer matches what the tool draws."
  echo
  echo "![the sample](gallery/sample.png)"
  echo
  echo "The sample, \`in.png\` in the commands below."
  echo
  echo "| before | after | command |"
  echo "|---|---|---|"
} >"$page"

for entry in "${entries[@]}"; do
  IFS='|' read -r op args name <<<"$entry"
  name=${name:-$op}
  read -r -a argv <<<"$args"
  # The points of polyline and polygon are one argument.
  if [[ $op == polyline || $op == polygon ]]; then
    points=${args%% --*}
    rest=${args#"$points"}
    read -r -a argv <<<"$rest"
    argv=("$points" "${argv[@]}")
  fi
  shown="zel $op"
  for a in "${argv[@]}"; do
    if [[ $a == *' '* || $a == *'#'* ]]; then shown+=" '$a'"; else shown+=" $a"; fi
  done
  if [[ $op == colors ]]; then
    count=$("$zel" colors "$in")
    echo "| ![sample](gallery/sample.png) | $count colours | \`$shown in.png\` |" >>"$page"
    continue
  fi
  "$zel" "$op" "${argv[@]}" "$in" "$pictures/$name.png"
  echo "| ![sample](gallery/sample.png) | ![$name](gallery/$name.png) | \`$shown in.png out.png\` |" >>"$page"
done

# The JPEG transform works on a JPEG file in place: the sample as a JPEG,
# turned a quarter, read back into a PNG.
"$zel" dib-roundtrip "$in" "$scratch/photo.jpg"
"$zel" jpeg-transform rotate-90 "$scratch/photo.jpg" 2>/dev/null || "$zel" jpeg-transform "$scratch/photo.jpg" rotate-90
"$zel" dib-roundtrip "$scratch/photo.jpg" "$pictures/jpeg-transform.png"
echo "| ![sample](gallery/sample.png) | ![jpeg-transform](gallery/jpeg-transform.png) | \`zel dib-roundtrip in.png photo.jpg\`, then \`zel jpeg-transform rotate-90 photo.jpg\` |" >>"$page"

{
  echo
  echo "Not pictured: \`info\` and \`text-extent\` print facts, \`text-card\` draws the"
  echo "card shown in the README, \`capture\`, \`clipboard-export\` and \`clipboard-import\`"
  echo "depend on the screen and the clipboard of the machine, and \`make-sample\` drew the"
  echo "sample above."
} >>"$page"

if [[ $check == --check ]]; then
  status=0
  if ! diff -u docs/gallery.md "$page"; then
    echo "gallery: docs/gallery.md is out of date (run scripts/gallery.sh)" >&2
    status=1
  fi
  for picture in "$pictures"/*.png; do
    committed="docs/gallery/$(basename "$picture")"
    if [[ ! -f $committed ]] || ! python3 scripts/gallery.py same "$committed" "$picture"; then
      echo "gallery: $committed no longer matches what the tool draws" >&2
      status=1
    fi
  done
  for committed in docs/gallery/*.png; do
    [[ -f $pictures/$(basename "$committed") ]] || { echo "gallery: $committed is drawn by no command" >&2; status=1; }
  done
  ((status == 0)) && echo "gallery: docs/gallery.md and its $(ls "$pictures" | wc -l) pictures match what the tool draws"
  exit $status
fi
echo "gallery: $(ls "$pictures" | wc -l) pictures in docs/gallery"
