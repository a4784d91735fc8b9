#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages zel needs to build and test (run as root on
# Debian 12). With --build-only, just what building the library and the tool
# needs; with --bench, also the side-by-side peers of the benchmarks.
set -euo pipefail

build_packages=(
  cmake g++ make pkg-config dpkg-dev
  libpng-dev libjpeg62-turbo-dev zlib1g-dev libgif-dev libtiff-dev libwebp-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libx11-dev libxcb1-dev libcli11-dev patchelf
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  libjpeg-turbo-progs python3-pil xvfb xauth xclip libimage-exiftool-perl
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix wine wine64
  doxygen man-db help2man
  file lintian debootstrap fonts-dejavu-extra
  python3-venv python3-pip python3-setuptools python3-wheel python3-numpy python3-pytest python3-distributed mypy
)

# The tool benchmarks (bench/tool_vs_peers.sh, bench/tool/) compare with vips
# and ImageMagick; bench_png_write measures libspng.
bench_packages=(libbenchmark-dev libopencv-dev python3-opencv libspng-dev libvips-tools imagemagick)

packages=("${build_packages[@]}")
case "${1:-}" in
  --build-only) ;;
  --bench) packages+=("${test_packages[@]}" "${bench_packages[@]}") ;;
  *) packages+=("${test_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: missing packages: ${missing[*]} (run as root, or install them)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
