#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws docs/gallery.md: every image operation of the zel tool on the sample
# image (480 x 320), with the command under each picture. Where the effect is
# too fine to see at that size (edge detection, the 3 x 3 median, noise
# reduction), a second row shows an area of the sample and of the result
# enlarged four times.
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

# The sample as the "before" picture.
"$zel" make-sample "$pictures/sample.png"
in="$pictures/sample.png"

# Areas shown enlarged: x y width height (of the 480 x 320 sample).
edges="290 100 120 80"
noise="360 0 120 80"
zoom=4

# name | arguments between the operation and the files | picture name | area enlarged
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
  "edge-detect-light|||$edges"
  "edge-detect-medium|||$edges"
  "edge-detect-heavy|||$edges"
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
  "median-box|3|median-box-3|$noise"
  "reduce-noise|||$noise"
  "drop-shadow|8 15|"
  "drop-shadow|4 6 --keep-size|drop-shadow-keep-size"
  "point|240 160 --width 39 --color 255,0,0|"
  "line|30 30 450 290 --width 9 --color 255,255,255|"
  "line|30 290 450 30 --color 0,0,0 --style 3|line-dash-dot"
  "rectangle|60 60 180 120 --fill 255,255,0 --color 0,0,0 --width 6|"
  "polyline|30,270 150,60 270,270 420,60 --width 6 --color 0,0,255|"
  "polygon|240,24 450,165 240,300 30,165 --fill 0,255,0 --color 0,0,0|"
  "circle|240 160 120 --fill 255,136,0 --color 0,0,0 --width 9|"
  "text|zel --height 120 --at 144,90 --color 255,255,255 --bold --antialias|"
  "text|italic --height 90 --at 110,110 --color 0,0,0 --italic --antialias|text-italic"
  "text|upwards --height 60 --at 210,300 --angle 90 --color 0,0,0 --antialias|text-angle"
  "dib-roundtrip||"
  "clipboard-roundtrip||"
)

page="$out/gallery.md"
{
  echo "# Gallery"
  echo
  echo "Every image operation of the \`zel\` tool on the 480 x 320 sample image"
  echo "(\`zel make-sample\`), with the command that drew it. Where the effect is fine,"
  echo "a second row shows an area of the sample and of the result enlarged $zoom times."
  echo "\`scripts/gallery.sh\` draws this page; the test command redraws it and fails"
  echo "when a picture no longer matches what the tool draws."
  echo
  echo "![the sample](gallery/sample.png)"
  echo
  echo "The sample, \`in.png\` in the commands below."
  echo
  echo "| before | after | command |"
  echo "|---|---|---|"
} >"$page"

for entry in "${entries[@]}"; do
  IFS='|' read -r op args name area <<<"$entry"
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
  if [[ -n $area ]]; then
    read -r ax ay aw ah <<<"$area"
    before="sample-detail-$ax-$ay"
    if [[ ! -f $pictures/$before.png ]]; then
      python3 scripts/gallery.py detail "$in" $area $zoom "$scratch/detail.bmp"
      "$zel" dib-roundtrip "$scratch/detail.bmp" "$pictures/$before.png"
    fi
    python3 scripts/gallery.py detail "$pictures/$name.png" $area $zoom "$scratch/detail.bmp"
    "$zel" dib-roundtrip "$scratch/detail.bmp" "$pictures/$name-detail.png"
    echo "| ![sample, detail](gallery/$before.png) | ![$name, detail](gallery/$name-detail.png) | the $aw x $ah area at ($ax, $ay) of the row above, enlarged $zoom times |" >>"$page"
  fi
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
