#!/usr/bin/env bash
# Fetches and unpacks Debian's libjpeg-turbo source package of one version into
# a build directory, without changing the machine's apt configuration: apt reads
# a private source list (a deb-src copy of the machine's Debian entries) and
# keeps its package lists in a private state directory under OUTDIR.
#
# usage: fetch-libjpeg-turbo-source.sh OUTDIR VERSION [ARCHIVE_DIR]
#   OUTDIR       receives apt/ (private state), archives/ (the .dsc and its
#                tarballs) and src/ (the unpacked tree with Debian's patches)
#   VERSION      Debian version, e.g. 1:2.1.5-2 (that of libjpeg62-turbo-dev)
#   ARCHIVE_DIR  optional: a directory that already holds the .dsc and its
#                tarballs; nothing is downloaded then
# Prints the path of the unpacked tree on success.
set -euo pipefail

out=${1:?usage: fetch-libjpeg-turbo-source.sh OUTDIR VERSION [ARCHIVE_DIR]}
version=${2:?usage: fetch-libjpeg-turbo-source.sh OUTDIR VERSION [ARCHIVE_DIR]}
archive_dir=${3:-}

upstream=${version#*:}           # drop the epoch: 1:2.1.5-2 -> 2.1.5-2
dsc_name="libjpeg-turbo_${upstream}.dsc"
tree="$out/src"
stamp="$tree/.zel-version"

if [[ -f "$stamp" && "$(cat "$stamp")" == "$version" && -f "$tree/transupp.c" ]]; then
  echo "$tree"
  exit 0
fi

fail() {
  cat >&2 <<MSG
fetch-libjpeg-turbo-source: $1
The lossless transform needs transupp.c from Debian's libjpeg-turbo source
package, version $version (the version of the installed libjpeg62-turbo-dev).
To provide it, either
  - allow network access to a Debian mirror and install dpkg-dev
    (apt-get install dpkg-dev), then configure again; or
  - download libjpeg-turbo_${upstream}.dsc and the tarballs it names
    (apt-get source --download-only libjpeg-turbo=$version) into a directory
    and configure with -DZEL_LIBJPEG_TURBO_ARCHIVES=that-directory.
MSG
  exit 1
}

command -v dpkg-source >/dev/null || fail "dpkg-source is missing (package dpkg-dev)"

mkdir -p "$out/archives"
if [[ -n "$archive_dir" ]]; then
  [[ -f "$archive_dir/$dsc_name" ]] || fail "$archive_dir has no $dsc_name"
  cp -f "$archive_dir"/libjpeg-turbo_* "$out/archives/"
elif [[ ! -f "$out/archives/$dsc_name" ]]; then
  command -v apt-get >/dev/null || fail "apt-get is missing"
  apt_dir="$out/apt"
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial"
  rm -f "$apt_dir/parts/"*
  # A deb-src copy of the machine's Debian entries (deb822 .sources files and
  # one-line .list files); only entries whose URI names a Debian archive.
  shopt -s nullglob
  n=0
  for f in /etc/apt/sources.list.d/*.sources; do
    awk -v RS= -v ORS='\n\n' '/(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ {
        sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" \
      > "$apt_dir/parts/src$n.sources"
    n=$((n + 1))
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f "$f" ]] || continue
    sed -n -E 's/^[[:space:]]*deb[[:space:]]+(.*debian.*)$/deb-src \1/p' "$f" > "$apt_dir/parts/src$n.list"
    n=$((n + 1))
  done
  if ! grep -qs . "$apt_dir/parts/"*; then
    codename=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
    [[ -n "$codename" ]] || fail "no Debian entry in the apt configuration"
    printf 'deb-src http://deb.debian.org/debian %s main\ndeb-src http://deb.debian.org/debian %s-updates main\ndeb-src http://deb.debian.org/debian-security %s-security main\n' \
      "$codename" "$codename" "$codename" > "$apt_dir/parts/fallback.list"
  fi
  apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/parts"
               -o "Dir::State::Lists=$apt_dir/lists" -o "Debug::NoLocking=1" -qq)
  apt-get "${apt_options[@]}" update >&2 || fail "apt-get update with the private source list failed"
  (cd "$out/archives" && apt-get "${apt_options[@]}" source --download-only "libjpeg-turbo=$version" >&2) \
    || fail "apt-get source libjpeg-turbo=$version failed"
fi

rm -rf "$tree"
dpkg-source --no-check -x "$out/archives/$dsc_name" "$tree" >&2 || fail "dpkg-source could not unpack $dsc_name"
[[ -f "$tree/transupp.c" ]] || fail "the unpacked tree has no transupp.c"
echo "$version" > "$stamp"
echo "$tree"
