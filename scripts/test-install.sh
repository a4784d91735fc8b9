#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what a user gets from an install, with no environment variables:
# the tool and the libraries find each other from any prefix, a program built
# with find_package(zel) or pkg-config runs, the man pages are found, the test
# seam is not installed, the examples/ and the C examples of the README and
# docs/*.md build and run, and the Debian package of cpack installs files that
# pass the same consumer test.
#
#   scripts/test-install.sh BUILD_DIR    (a release build configured with -DZEL_BUILD_DOCS=ON)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: test-install.sh BUILD_DIR}
root="$PWD/build/installed"
rm -rf "$root"
mkdir -p "$root"

# Runs the consumer, the examples and the documentation's examples against the
# zel installed under prefix $1, in the work folder $2.
check_prefix() {
  local prefix=$1 work=$2
  mkdir -p "$work/run"
  env -u LD_LIBRARY_PATH "$prefix/bin/zel" make-sample "$work/run/in.png"
  env -u LD_LIBRARY_PATH "$prefix/bin/zel" gaussian-blur 5 "$work/run/in.png" "$work/run/blurred.png"
  if grep -q zelTest "$prefix"/include/zel/*.h || [[ -e $prefix/include/zel/zelbase_test.h ]]; then
    echo "test-install: the test seam is installed" >&2
    exit 1
  fi

  # find_package: CMake's imported target gives the programs their RPATH.
  cmake -S tests/install -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/consumer" >/dev/null
  env -u LD_LIBRARY_PATH "$work/consumer/zel_consumer"
  # pkg-config: the Libs line carries the RPATH.
  local pc
  pc=$(dirname "$(find "$prefix" -name zel.pc | head -n 1)")
  cc tests/install/consumer.c -o "$work/consumer/zel_consumer_pc" $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs zel)
  env -u LD_LIBRARY_PATH "$work/consumer/zel_consumer_pc"

  # examples/
  cmake -S examples -B "$work/examples" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/examples" >/dev/null
  (
    cd "$work/run"
    env -u LD_LIBRARY_PATH "$work/examples/blur" in.png soft.png 9
    env -u LD_LIBRARY_PATH "$work/examples/chart" chart.png
    env -u LD_LIBRARY_PATH "$work/examples/clipboard"
    mkdir -p photos
    env -u LD_LIBRARY_PATH "$prefix/bin/zel" negative in.png photos/plain.jpg
    python3 "$OLDPWD/scripts/add-exif-orientation.py" photos/plain.jpg photos/turned.jpg 6
    env -u LD_LIBRARY_PATH "$work/examples/auto_orient" photos
    env -u LD_LIBRARY_PATH "$prefix/bin/zel" info photos/turned.jpg | grep -q "320 x 480" ||
      { echo "test-install: auto_orient did not turn photos/turned.jpg" >&2; exit 1; }
  )

  # The C examples of the README and docs/*.md, each a complete program, built
  # both ways and run where a sample in.png lies.
  python3 scripts/check-doc-examples.py "$work/doc-examples" README.md docs/*.md
  cmake -S "$work/doc-examples" -B "$work/doc-examples/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/doc-examples/build" >/dev/null
  local name
  while read -r name; do
    cc "$work/doc-examples/$name.c" -o "$work/doc-examples/$name.pc" $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs zel)
    (cd "$work/run" && env -u LD_LIBRARY_PATH "$work/doc-examples/build/$name" && env -u LD_LIBRARY_PATH "$work/doc-examples/$name.pc")
  done <"$work/doc-examples/sources.txt"
}

# An install under a prefix of its own; man finds the pages through PATH.
cmake --install "$build" --prefix "$root/prefix" >/dev/null
check_prefix "$root/prefix" "$root/work"
PATH="$root/prefix/bin:$PATH" man -w zelGaussianBlur >/dev/null
PATH="$root/prefix/bin:$PATH" MANPAGER=cat man zelGaussianBlur 2>/dev/null | grep -q "Gaussian blur" ||
  { echo "test-install: man zelGaussianBlur shows no page" >&2; exit 1; }

# The Debian package, unpacked into a fresh root.
(cd "$build" && rm -f zel_*.deb && cpack -G DEB >/dev/null)
dpkg-deb -x "$(ls "$build"/zel_*.deb | head -n 1)" "$root/deb"
check_prefix "$root/deb/usr" "$root/deb-work"
contents=$(dpkg-deb -c "$(ls "$build"/zel_*.deb | head -n 1)")
grep -q "usr/share/man/man3/zelGaussianBlur.3" <<<"$contents" ||
  { echo "test-install: the package has no man page for zelGaussianBlur" >&2; exit 1; }
echo "test-install: installed files, package, examples and documentation examples work"
