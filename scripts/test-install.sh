#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what a user gets from an install, with no environment variables:
# the tool and the libraries find each other from any prefix, a program built
# with find_package(zel CONFIG) or pkg-config alone runs, the man pages are
# found, the test seam is not installed, the examples/, the C examples of the
# README and docs/*.md and the example of every function's manual page build
# and run. Then the Debian packages of cpack: lintian finds no error and no
# warning, their files pass the same consumer test, and `apt-get install
# ./*.deb` on a fresh Debian root (debootstrap, cached in the build tree) gives
# a system where the README's first program builds with pkg-config and runs,
# the tool runs, `man zel` and `man zelGaussianBlur` open their pages and the
# Python package imports.
#
#   scripts/test-install.sh BUILD_DIR
#       BUILD_DIR: a release build configured with -DZEL_BUILD_DOCS=ON and
#       -DZEL_BUILD_PYTHON=ON. ZEL_FRESH_BASE may name a tarball of a minimal
#       Debian 12 root to start from instead of running debootstrap.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: test-install.sh BUILD_DIR}")
root="$PWD/build/installed"
rm -rf "$root"
mkdir -p "$root"
fail() { echo "test-install: $*" >&2; exit 1; }
version=$(sed -n 's/^#define ZEL_VERSION_STRING "\(.*\)"$/\1/p' "$build/include/zel_version.h")
[[ -n $version ]] || fail "no ZEL_VERSION_STRING in $build/include/zel_version.h"

# Runs the consumer, the examples and the documentation's examples against the
# zel installed under prefix $1, in the work folder $2.
check_prefix() {
  local prefix=$1 work=$2
  mkdir -p "$work/run"
  env -u LD_LIBRARY_PATH "$prefix/bin/zel" make-sample "$work/run/in.png"
  env -u LD_LIBRARY_PATH "$prefix/bin/zel" gaussian-blur 5 "$work/run/in.png" "$work/run/blurred.png"
  [[ $(env -u LD_LIBRARY_PATH "$prefix/bin/zel" --version) == "zel $version" ]] || fail "zel --version is not zel $version"
  if grep -q zelTest "$prefix"/include/zel/*.h || [[ -e $prefix/include/zel/zelbase_test.h ]]; then
    fail "the test seam is installed"
  fi
  local h
  for h in zel.h zel_types.h zelbase.h zel_platform.h zel_version.h; do
    [[ -f $prefix/include/zel/$h ]] || fail "$h is not installed"
  done

  # find_package: CMake's imported targets give the programs their RPATH.
  cmake -S tests/install -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$work/consumer" >/dev/null
  env -u LD_LIBRARY_PATH "$work/consumer/zel_consumer"
  # pkg-config alone: the Libs line carries the RPATH.
  local pc
  pc=$(dirname "$(find "$prefix" -name zel.pc | head -n 1)")
  [[ $(PKG_CONFIG_PATH="$pc" pkg-config --modversion zel) == "$version" ]] || fail "zel.pc is not version $version"
  cc tests/install/consumer.c -o "$work/consumer/zel_consumer_pc" -DEXPECTED_VERSION="\"$version\"" \
    $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs zel)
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
      fail "auto_orient did not turn photos/turned.jpg"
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

# The example of every function's manual page, as the program the manual
# build wrote, compiled with pkg-config alone (warnings are errors) and run
# without a display, against the prefix $1.
check_manual_examples() {
  local prefix=$1 work=$2 pc name count=0
  pc=$(dirname "$(find "$prefix" -name zel.pc | head -n 1)")
  mkdir -p "$work/manual" "$work/run"
  [[ -f $work/run/in.png ]] || env -u LD_LIBRARY_PATH "$prefix/bin/zel" make-sample "$work/run/in.png"
  while read -r name; do
    zcat "$prefix/share/man/man3/$name.3.gz" | grep -q '^\.SH EXAMPLE' || fail "man $name has no example"
    cc -Wall -Wextra -Werror -Wno-unused-variable "$build/docs/examples/$name.c" -o "$work/manual/$name" \
      $(PKG_CONFIG_PATH="$pc" pkg-config --cflags --libs zel)
    (cd "$work/run" && env -u LD_LIBRARY_PATH -u DISPLAY "$work/manual/$name" >/dev/null) ||
      fail "the example of man $name failed"
    count=$((count + 1))
  done <"$build/docs/examples/sources.txt"
  echo "test-install: the examples of $count manual pages build and run"
}

# An install under a prefix of its own; man finds the pages through PATH.
cmake --install "$build" --prefix "$root/prefix" >/dev/null
check_prefix "$root/prefix" "$root/work"
check_manual_examples "$root/prefix" "$root/work"
for page in zelGaussianBlur zelLoadBitmap zelGlobalLock zel; do
  PATH="$root/prefix/bin:$PATH" man -w "$page" >/dev/null || fail "man $page finds no page"
done
PATH="$root/prefix/bin:$PATH" MANPAGER=cat man zelGaussianBlur 2>/dev/null | grep -q "RETURN VALUE" ||
  fail "man zelGaussianBlur does not open the function's own page"
PATH="$root/prefix/bin:$PATH" MANPAGER=cat man zel 2>/dev/null | grep -q "gaussian-blur" ||
  fail "man zel does not list the tool's commands"
for f in LICENSE THIRD-PARTY-NOTICES; do
  [[ -f $root/prefix/share/doc/zel/$f ]] || fail "$f is not installed with the documentation"
done

# ---- the Debian packages -------------------------------------------------------
(cd "$build" && rm -f ./*.deb && cpack -G DEB >/dev/null)
debs=()
for p in libzel1 libzel-dev zel-tools python3-zel zel-doc; do
  f=$(ls "$build"/${p}_"$version"-*_*.deb 2>/dev/null | head -n 1)
  [[ -n $f ]] || fail "cpack made no $p package"
  debs+=("$f")
  contents=$(dpkg-deb -c "$f")
  grep -q "usr/share/doc/$p/copyright" <<<"$contents" || fail "$p has no copyright file"
  grep -q "usr/share/doc/$p/changelog.Debian.gz" <<<"$contents" || fail "$p has no changelog.Debian.gz"
  ! grep -Eq "__pycache__|direct_url.json|\.pyc$" <<<"$contents" || fail "$p carries byte code or pip's direct_url.json"
done
copyright=$(dpkg-deb --fsys-tarfile "${debs[0]}" | tar -xO ./usr/share/doc/libzel1/copyright)
grep -q "Independent JPEG Group" <<<"$copyright" || fail "the copyright file lacks the third-party notices"
# (Listings are read whole before grep -q looks at them: a closed pipe would
# fail the listing under pipefail.)
depends=$(dpkg-deb -f "$(ls "$build"/python3-zel_*.deb)" Depends)
for d in python3 python3-numpy libzel1; do
  grep -Eq "(^|, )$d( |,|$)" <<<"$depends" || fail "python3-zel does not depend on $d"
done
contents=$(dpkg-deb -c "$(ls "$build"/zel-doc_*.deb)")
grep -q "usr/share/man/man3/zelGaussianBlur.3.gz" <<<"$contents" || fail "zel-doc has no page for zelGaussianBlur"

# lintian: no error and no warning (overrides carry their reasons).
report=$(lintian --tag-display-limit 0 "${debs[@]}" 2>&1 | grep -E '^[EW]: ' || true)
[[ -z $report ]] || { echo "$report" >&2; fail "lintian reports errors or warnings"; }
echo "test-install: lintian accepts the ${#debs[@]} packages"

# Their files, unpacked side by side, pass the consumer test.
for f in "${debs[@]}"; do dpkg-deb -x "$f" "$root/deb"; done
check_prefix "$root/deb/usr" "$root/deb-work"

# ---- apt-get install ./*.deb on a fresh Debian root ------------------------------
bash scripts/test-fresh-install.sh "$build" "${debs[@]}"
echo "test-install: installed files, packages, examples and documentation examples work"
