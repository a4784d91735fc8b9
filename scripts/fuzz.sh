#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang (ASan + UBSan) and runs each for a short
# while on its corpus, the inputs that once crashed it included.
# usage: fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/fuzz}
seconds=${2:-30}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZEL_BUILD_FUZZ=ON -DZEL_BUILD_TESTS=OFF -DZEL_SANITIZE=ON
cmake --build "$dir" -j"${ZEL_JOBS:-$(nproc)}"
shopt -s nullglob

# One target: its crash inputs replayed, then fuzzing on its corpus for
# $seconds. Output goes to the target's log, shown by the caller.
fuzz_one() {
  local target=$1 name corpus artifacts log
  name=$(basename "$target")
  corpus="$dir/corpus/$name"
  artifacts="$dir/artifacts/$name"
  log="$dir/$name.log"
  mkdir -p "$corpus" "$artifacts"
  if [[ -d "fuzz/seeds/${name#fuzz_}" ]]; then cp -n fuzz/seeds/"${name#fuzz_}"/* "$corpus"/ 2>/dev/null || true; fi
  # Inputs that once crashed a target are replayed first, every time, and
  # join its corpus, so that the fuzzing starts from them too.
  local regressions=(tests/data/fuzz/"${name#fuzz_}"/*)
  if ((${#regressions[@]})); then
    cp -n "${regressions[@]}" "$corpus"/ 2>/dev/null || true
    if ! "$target" -rss_limit_mb=2048 "${regressions[@]}" >"$log" 2>&1; then
      echo "$name: a regression input fails again" >>"$log"
      return 1
    fi
  fi
  # A crash leaves its input in $artifacts; copy it to tests/data/fuzz/<target>/
  # once fixed, so that it is replayed from then on.
  if ! "$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" >>"$log" 2>&1; then
    echo "$name failed: input in $artifacts" >>"$log"
    return 1
  fi
}

# The targets run side by side (one core each), so that the stage takes about
# $seconds whatever their number.
targets=()
for target in "$dir"/fuzz/fuzz_*; do [[ -x "$target" ]] && targets+=("$target"); done
pids=()
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  name=$(basename "${targets[$i]}")
  if wait "${pids[$i]}"; then
    echo "$name: fuzzed for ${seconds}s"
    grep -E '^stat::number_of_executed_units|^Done' "$dir/$name.log" | tail -n 2
  else
    grep -v '^#' "$dir/$name.log" | tail -n 60
    status=1
  fi
done
exit $status
