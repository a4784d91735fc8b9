#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages with `apt-get install ./*.deb` on a fresh
# minimal Debian 12 root and uses them as a new user would: the README's first
# program built with pkg-config alone and run, the tool, `man zel`,
# `man zelGaussianBlur`, `python3 -c 'import zel'`. Run as root; the host's
# /usr is not touched (everything happens in a chroot).
#
#   scripts/test-fresh-install.sh BUILD_DIR PACKAGE.deb...
#
# The root is made once with debootstrap (a few minutes) and kept as a
# tarball in BUILD_DIR/fresh-root, with the downloaded packages beside it;
# ZEL_FRESH_BASE may name a ready tarball of such a root instead.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: test-fresh-install.sh BUILD_DIR PACKAGE.deb...}")
shift
(($#)) || { echo "test-fresh-install: no packages given" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || { echo "test-fresh-install: needs root (debootstrap, chroot)" >&2; exit 1; }
cache="$build/fresh-root"
mkdir -p "$cache/archives/partial"

mirror() {
  local m=""
  [[ -f /etc/apt/sources.list.d/debian.sources ]] &&
    m=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources)
  [[ -z $m && -f /etc/apt/sources.list ]] && m=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list)
  echo "${m:-http://deb.debian.org/debian}"
}

base=${ZEL_FRESH_BASE:-$cache/base.tar}
if [[ ! -f $base ]]; then
  command -v debootstrap >/dev/null || { echo "test-fresh-install: debootstrap is not installed" >&2; exit 1; }
  echo "test-fresh-install: making a minimal Debian 12 root (once)"
  rm -rf "$cache/base"
  debootstrap --variant=minbase bookworm "$cache/base" "$(mirror)" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log" >&2; exit 1; }
  tar -C "$cache/base" -cf "$base.new" . && mv "$base.new" "$base" && rm -rf "$cache/base"
fi

root=$(mktemp -d "$cache/run.XXXXXX")
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  rm -rf "$root"
}
trap cleanup EXIT
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
for m in proc sys dev dev/pts; do
  mkdir -p "$root/$m"
  mount --bind "/$m" "$root/$m"
  mounted+=("$root/$m")
done
mkdir -p "$root/var/cache/apt/archives"
mount --bind "$cache/archives" "$root/var/cache/apt/archives"
mounted+=("$root/var/cache/apt/archives")

mkdir -p "$root/debs" "$root/work"
cp "$@" "$root/debs/"
# The README's first C program, as a user copies it.
python3 scripts/check-doc-examples.py "$root/work/readme" README.md >/dev/null
cp "$root/work/readme/README_1.c" "$root/work/first.c"

chroot "$root" /bin/bash -euo pipefail -c '
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
apt-get update -qq
apt-get install -y -qq --no-install-recommends /debs/*.deb gcc libc6-dev pkg-config man-db >/var/log/zel-install.log 2>&1 ||
  { tail -n 30 /var/log/zel-install.log >&2; exit 1; }
cd /work
zel --version
zel make-sample in.png
cc first.c -o first $(pkg-config --cflags --libs zel)
./first
test -s out.png
zel gaussian-blur 5 in.png soft.png
zel info soft.png >/dev/null
MANPAGER=cat man zel 2>/dev/null | grep -q "gaussian-blur" || { echo "man zel shows no tool page" >&2; exit 1; }
MANPAGER=cat man zelGaussianBlur 2>/dev/null | grep -q "RETURN VALUE" ||
  { echo "man zelGaussianBlur shows no function page" >&2; exit 1; }
python3 -c "import zel"
' || { echo "test-fresh-install: the packages do not work on a fresh root" >&2; exit 1; }
echo "test-fresh-install: apt-get install ./*.deb on a fresh Debian 12 root, then the README program, the tool, man zel, man zelGaussianBlur and import zel work"
