#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang and runs each for a short while.
# usage: fuzz.sh BUILD_DIR SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/fuzz}
seconds=${2:-30}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZEL_BUILD_FUZZ=ON -DZEL_BUILD_TESTS=OFF -DZEL_SANITIZE=ON
cmake --build "$dir" -j"$(nproc)"
shopt -s nullglob
status=0
for target in "$dir"/fuzz/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  corpus="$dir/corpus/$name"
  artifacts="$dir/artifacts/$name"
  log="$dir/$name.log"
  mkdir -p "$corpus" "$artifacts"
  if [[ -d "fuzz/seeds/${name#fuzz_}" ]]; then cp -n fuzz/seeds/"${name#fuzz_}"/* "$corpus"/ 2>/dev/null || true; fi
  # Inputs that once crashed a target are replayed first, every time, and
  # join its corpus, so that the fuzzing starts from them too.
  regressions=(tests/data/fuzz/"${name#fuzz_}"/*)
  if ((${#regressions[@]})); then
    cp -n "${regressions[@]}" "$corpus"/ 2>/dev/null || true
    echo "replaying ${#regressions[@]} regression inputs of $name"
    if ! "$target" -rss_limit_mb=2048 "${regressions[@]}" >"$log" 2>&1; then
      cat "$log"
      status=1
      continue
    fi
  fi
  echo "fuzzing $name for ${seconds}s"
  # A crash leaves its input in $artifacts; copy it to tests/data/fuzz/<target>/
  # once fixed, so that it is replayed from then on.
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1; then
    tail -n 3 "$log"
  else
    grep -v '^#' "$log" | tail -n 60
    echo "$name failed: input in $artifacts" >&2
    status=1
  fi
done
exit $status
