#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tool end to end against its peers: COUNT photo-like 6 MP JPEG files
# (bench/tool/make_photos.py), each negated and written as JPEG (quality 90)
# and as PNG (each tool's default compression), by
#   zel batch            -j1 and at its default (one file per core),
#   vips invert          one process per file under xargs -P,
#   ImageMagick mogrify  one process for all files (its own threads),
#   ImageMagick convert  one process per file under xargs -P.
# "one core" rows pin everything to one CPU with one thread per tool
# (zel batch -j1 --threads 1, VIPS_CONCURRENCY=1, MAGICK_THREAD_LIMIT=1,
# xargs -P1); "all cores" rows give each tool its defaults and xargs -P the
# number of cores. Each cell is the best wall time of RUNS runs, with the
# CPU time of that run and the total size of the files written.
#
# Usage: bench/tool/end_to_end.sh ZEL WORKDIR
#   ZEL      the built zel tool
#   WORKDIR  a folder for the photos (made once, kept) and the outputs
# Environment: COUNT (100), RUNS (1), CPU (the CPU of the one-core rows, the
# last one), TOOLS (zel vips mogrify convert), MODES (one all),
# CONVERSIONS (jpg png).
# Prints a Markdown table (zel first in every row).
set -euo pipefail

zel=$(realpath "$1")
work=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
count=${COUNT:-100}
runs=${RUNS:-1}
cores=$(nproc)
cpu=${CPU:-$((cores - 1))}
tools=${TOOLS:-zel vips mogrify convert}
modes=${MODES:-one all}
conversions=${CONVERSIONS:-jpg png}

# ImageMagick 7 names its tool magick; 6 has convert (the Debian name first,
# so a wrapper of the same name earlier in PATH is not what is measured).
if command -v magick > /dev/null; then
  convert=(magick)
  mogrify=(magick mogrify)
elif command -v convert-im6.q16 > /dev/null; then
  convert=(convert-im6.q16)
  mogrify=(mogrify-im6.q16)
else
  convert=(convert)
  mogrify=(mogrify)
fi
python=$(command -v /usr/bin/python3 || command -v python3)

mkdir -p "$work/photos"
"$python" "$here/make_photos.py" "$work/photos" "$count"
mapfile -t names < <(cd "$work/photos" && find . -maxdepth 1 -name 'photo*.jpg' -printf '%f\n' | sort | head -n "$count")
photos=("${names[@]/#/$work/photos/}")
if ((${#names[@]} < count)); then
  echo "end_to_end: only ${#names[@]} photos in $work/photos" >&2
  exit 1
fi

# One tool's run: MODE (one|all), EXT (jpg|png), OUT folder.
run_tool() {
  local tool=$1 mode=$2 ext=$3 out=$4
  local pin=() jobs=$cores
  if [[ $mode == one ]]; then
    pin=(taskset -c "$cpu")
    jobs=1
  fi
  case $tool in
    zel)
      local threads=()
      [[ $mode == one ]] && threads=(-j1 --threads 1)
      "${pin[@]}" "$zel" batch negative --out "$out" --format "$ext" --quality 90 "${threads[@]}" "${photos[@]}" \
        > /dev/null 2>&1
      ;;
    vips)
      local env=(env "ZOUT=$out" "ZEXT=.$ext")
      [[ $mode == one ]] && env+=(VIPS_CONCURRENCY=1)
      [[ $ext == jpg ]] && env+=("ZEXT=.jpg[Q=90]")
      # One process per file, its output named after its input.
      printf '%s\n' "${names[@]}" | (cd "$work/photos" &&
        "${pin[@]}" xargs -P "$jobs" -I{} "${env[@]}" sh -c 'exec vips invert "$1" "$ZOUT/${1%.jpg}$ZEXT"' sh {})
      ;;
    mogrify)
      local env=(env)
      [[ $mode == one ]] && env+=(MAGICK_THREAD_LIMIT=1)
      "${pin[@]}" "${env[@]}" "${mogrify[@]}" -path "$out" -negate -quality 90 -format "$ext" "${photos[@]}"
      ;;
    convert)
      local env=(env "ZOUT=$out" "ZEXT=.$ext" "ZCONVERT=${convert[0]}")
      [[ $mode == one ]] && env+=(MAGICK_THREAD_LIMIT=1)
      printf '%s\n' "${names[@]}" | (cd "$work/photos" &&
        "${pin[@]}" xargs -P "$jobs" -I{} "${env[@]}" \
          sh -c 'exec "$ZCONVERT" "$1" -negate -quality 90 "$ZOUT/${1%.jpg}$ZEXT"' sh {})
      ;;
  esac
}

# Best of RUNS: "wall cpu bytes" of the fastest run.
measure() {
  local tool=$1 mode=$2 ext=$3 best="" out me=$BASHPID
  out="$work/out-$tool"
  for ((r = 0; r < runs; ++r)); do
    rm -rf "$out"
    mkdir -p "$out"
    local t0 t1 c0 c1
    t0=$(date +%s.%N)
    c0=$(awk '{print $14 + $15 + $16 + $17}' /proc/$me/stat)
    run_tool "$tool" "$mode" "$ext" "$out"
    t1=$(date +%s.%N)
    c1=$(awk '{print $14 + $15 + $16 + $17}' /proc/$me/stat)
    local written
    written=$(find "$out" -type f -name "*.$ext" | wc -l)
    if ((written != count)); then
      echo "end_to_end: $tool wrote $written of $count files" >&2
      exit 1
    fi
    local bytes wall cpu_s
    bytes=$(find "$out" -type f -name "*.$ext" -printf '%s\n' | awk '{s += $1} END {print s}')
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN {print b - a}')
    cpu_s=$(awk -v a="$c0" -v b="$c1" -v hz="$(getconf CLK_TCK)" 'BEGIN {print (b - a) / hz}')
    if [[ -z $best ]] || awk -v a="$wall" -v b="${best%% *}" 'BEGIN {exit !(a < b)}'; then
      best="$wall $cpu_s $bytes"
    fi
  done
  rm -rf "$out"
  echo "$best"
}

header="| conversion | cores |"
rule="|---|---|"
for tool in $tools; do
  header+=" $tool |"
  rule+="---|"
done
echo "$count photos of 3000 x 2000, $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo
echo "$header"
echo "$rule"
for ext in $conversions; do
  for mode in $modes; do
    label="one ($cpu)"
    [[ $mode == all ]] && label="all ($cores)"
    name=PNG
    [[ $ext == jpg ]] && name=JPEG
    row="| JPEG to $name | $label |"
    for tool in $tools; do
      read -r wall cpu_s bytes < <(measure "$tool" "$mode" "$ext")
      row+=$(printf ' %.1f s (CPU %.1f s, %.0f MB) |' "$wall" "$cpu_s" "$(awk -v b="$bytes" 'BEGIN {print b / 1e6}')")
    done
    echo "$row"
  done
done
echo
echo "load $(cut -d' ' -f1-3 /proc/loadavg) at the end"
