#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The zel tool's everyday commands (convert, resize, thumbnail, crop) against
# ImageMagick and vips on the same files, as whole processes: each command is
# run RUNS times after a warm-up and the median wall time is printed, with
# zel's time over each peer's.
#
#   bench/tool_vs_peers.sh ZEL [WORKDIR] [RUNS]
#
# ZEL is the tool (build/release/cli/zel); the runs of zel and of its peers
# alternate round by round. WORKDIR (default: a new temporary
# folder) receives the inputs, a 3000 x 2000 (6 MP) picture as JPEG, PNG and
# BMP, and the outputs. JPEG outputs are written at quality 90 by all three.
# ImageMagick is taken as `magick`, else `convert-im6.q16`, else `convert`
# (set IM to choose); vips as `vips` and `vipsthumbnail`. A missing peer is
# left out of the table.
set -euo pipefail

zel=$(realpath "${1:?usage: tool_vs_peers.sh ZEL [WORKDIR] [RUNS]}")
work=${2:-$(mktemp -d)}
runs=${3:-7}
mkdir -p "$work"
cd "$work"

im=${IM:-$(command -v magick || command -v convert-im6.q16 || command -v convert || true)}
vips=$(command -v vips || true)
vipsthumbnail=$(command -v vipsthumbnail || true)

# The inputs: a plasma picture has the fine detail of a photo, so the codecs
# do real work. ImageMagick draws it; without it zel enlarges its sample.
if [[ ! -e photo.jpg ]]; then
  if [[ -n $im ]]; then
    "$im" -size 3000x2000 -seed 7 plasma:fractal -quality 90 photo.jpg
  else
    "$zel" make-sample sample.png
    "$zel" resize --size 3000x2000 --quality 90 sample.png photo.jpg
  fi
  "$zel" convert photo.jpg photo.png
  "$zel" convert photo.jpg photo.bmp
fi

# Wall time in milliseconds of one run of "$@".
once_ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }'; }

# row NAME 'zel args' 'ImageMagick args' 'vips command': one warm-up each, then
# $runs rounds in which zel and the peers run in turn (zel, ImageMagick, vips,
# zel, ...), so a change in the machine's load falls on all of them alike.
row() {
  local name=$1 i
  local use_im=0 use_vips=0
  if [[ -n $im && -n $3 ]]; then use_im=1; fi
  if [[ -n $vips && -n $4 ]]; then use_vips=1; fi
  local zt=() mt=() vt=()
  # shellcheck disable=SC2086  # the argument strings are split into words on purpose
  {
    "$zel" $2 >/dev/null 2>&1
    if ((use_im)); then "$im" $3 >/dev/null 2>&1; fi
    if ((use_vips)); then $4 >/dev/null 2>&1; fi
    for ((i = 0; i < runs; i++)); do
      zt+=("$(once_ms "$zel" $2)")
      if ((use_im)); then mt+=("$(once_ms "$im" $3)"); fi
      if ((use_vips)); then vt+=("$(once_ms $4)"); fi
    done
  }
  local z m v cells
  z=$(median "${zt[@]}")
  cells="$z ms"
  if ((use_im)); then
    m=$(median "${mt[@]}")
    cells+=" | $m ms | $(ratio "$z" "$m")"
  else
    cells+=" | - | -"
  fi
  if ((use_vips)); then
    v=$(median "${vt[@]}")
    cells+=" | $v ms | $(ratio "$z" "$v")"
  else
    cells+=" | - | -"
  fi
  printf '| %s | %s |\n' "$name" "$cells"
}

echo "3000 x 2000 picture, median of $runs rounds, wall time of the whole process (zel / peer: below 1, zel is faster)"
echo
echo "| job | zel | ImageMagick | zel / IM | vips | zel / vips |"
echo "|---|---|---|---|---|---|"
row "convert JPEG to PNG" "convert photo.jpg out.png" "photo.jpg out.png" "$vips copy photo.jpg out-v.png"
row "convert PNG to JPEG" "convert --quality 90 photo.png out.jpg" "photo.png -quality 90 out.jpg" \
  "$vips copy photo.png out-v.jpg[Q=90]"
row "convert BMP to PNG" "convert photo.bmp out.png" "photo.bmp out.png" "$vips copy photo.bmp out-v.png"
row "resize JPEG to 1500 x 1000" "resize --fit 1500x1500 --quality 90 photo.jpg half.jpg" \
  "photo.jpg -resize 1500x1500 -quality 90 half.jpg" "$vipsthumbnail photo.jpg -s 1500 -o half-v.jpg[Q=90]"
row "resize PNG to 1500 x 1000" "resize --fit 1500x1500 photo.png half.png" "photo.png -resize 1500x1500 half.png" \
  "$vipsthumbnail photo.png -s 1500 -o half-v.png"
row "thumbnail JPEG to 160" "thumbnail 160 --quality 90 photo.jpg thumb.jpg" \
  "photo.jpg -thumbnail 160x160 -quality 90 thumb.jpg" "$vipsthumbnail photo.jpg -s 160 -o thumb-v.jpg[Q=90]"
row "crop JPEG 1000 x 1000" "crop 500 500 1000 1000 --quality 90 photo.jpg crop.jpg" \
  "photo.jpg -crop 1000x1000+500+500 -quality 90 crop.jpg" "$vips crop photo.jpg crop-v.jpg[Q=90] 500 500 1000 1000"
row "crop PNG 1000 x 1000" "crop 500 500 1000 1000 photo.png crop.png" "photo.png -crop 1000x1000+500+500 crop.png" \
  "$vips crop photo.png crop-v.png 500 500 1000 1000"
