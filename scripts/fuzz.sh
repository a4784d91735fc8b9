#!/usr/bin/env bash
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
for target in "$dir"/fuzz/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  corpus="$dir/corpus/$name"
  mkdir -p "$corpus"
  if [[ -d "fuzz/seeds/${name#fuzz_}" ]]; then cp -n fuzz/seeds/"${name#fuzz_}"/* "$corpus"/ 2>/dev/null || true; fi
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 3
done
