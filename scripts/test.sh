#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds and runs every test: an optimised build (and a program built against
# its installed form) by GCC, a build with AddressSanitizer and
# UndefinedBehaviorSanitizer by clang, the concurrency tests under
# ThreadSanitizer, short fuzzing runs, and the Windows DLL suite cross-built
# with mingw-w64 and run under Wine. Installs its own packages.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

section() { printf '\n==== %s ====\n' "$*"; }

# The tests are asked for by name in every build (build/release is shared with
# scripts/demo.sh, which builds the tool alone), and a run that finds no tests
# fails rather than passing on nothing.
section "optimised build"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZEL_BUILD_TESTS=ON
cmake --build build/release -j"$jobs"
ctest --test-dir build/release --output-on-failure --no-tests=error -j"$jobs" --timeout 600

section "reference manual (Doxygen, warnings are errors)"
# With the Python package too, for the python3-zel package of the install
# test, made with Debian's own interpreter (its dist-packages layout).
cmake -S . -B build/release -DZEL_BUILD_DOCS=ON -DZEL_BUILD_PYTHON=ON -DPython3_EXECUTABLE=/usr/bin/python3
cmake --build build/release --target zel_docs
bash scripts/gallery.sh build/release/cli/zel --check

section "installed library, Debian packages (lintian, a fresh root), examples (no LD_LIBRARY_PATH)"
bash scripts/test-install.sh build/release

section "Python package"
bash scripts/test-python.sh build/release build/installed/prefix

# The suite is built by both compilers: GCC builds the optimised suite above,
# clang this one with every check on. The compilers differ in what they make of
# vector code (clang once emitted aligned loads on unaligned rows that GCC read
# correctly).
section "sanitizer build with clang (ASan + UBSan, alignment included)"
cmake -S . -B build/sanitize-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEL_SANITIZE=ON -DZEL_BUILD_TESTS=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build/sanitize-clang -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/sanitize-clang --output-on-failure --no-tests=error -j"$jobs" --timeout 1200

section "concurrency under ThreadSanitizer"
bash scripts/test-tsan.sh build/tsan

section "fuzzing"
bash scripts/fuzz.sh build/fuzz "${ZEL_FUZZ_SECONDS:-60}"

section "Windows DLL under Wine"
bash scripts/test-windows.sh build/windows

section "all tests passed"
