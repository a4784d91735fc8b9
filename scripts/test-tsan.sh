#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the robustness tests with ThreadSanitizer and runs the concurrency
# tests: many threads, each running every operation on bitmaps and files of
# its own, must show no data race; then the X11 window lookups from many
# threads and the desktop clipboard's serving thread (under Xvfb, with xclip).
# usage: test-tsan.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/tsan}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_TSAN=ON -DZEL_BUILD_TESTS=ON
cmake --build "$dir" -j"$(nproc)" --target test_robustness test_win
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "$dir"/tests/test_robustness --gtest_filter='Concurrency.*'
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "$dir"/tests/test_win --gtest_filter='XvfbCapture.*Threads*:XvfbCapture.Overlapping*:DesktopClipboard*'
