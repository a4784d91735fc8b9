#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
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
#
# usage: fetch-libjpeg-turbo-source.sh --source-list [APT_ETC]
#   prints the private deb-src list made from the apt configuration under
#   APT_ETC (default /etc/apt) and does nothing else.
set -euo pipefail

# The private deb-src list: one deb822 entry per Debian archive and suite of
# the machine's apt configuration, whatever mix of one-line .list files and
# deb822 .sources files lists them. An archive listed twice (a one-line entry
# in sources.list and a deb822 entry with Signed-By, as Debian 12 machines
# often have) is written once, with the union of the components and the
# Signed-By that one of the entries gives: apt refuses the same archive with
# two different Signed-By values ("Conflicting values set for option
# Signed-By"). Only entries whose URI names a Debian archive are taken, and
# deb822 entries with "Enabled: no" are left out.
debian_source_list() {
  local etc=$1 f
  shopt -s nullglob
  {
    for f in "$etc"/sources.list.d/*.sources; do
      # deb822: paragraphs of "Field: value" lines, continuation lines
      # starting with a blank, comment lines starting with "#".
      awk -v RS= '
        {
          delete v; name = ""
          n = split($0, lines, "\n")
          for (i = 1; i <= n; i++) {
            line = lines[i]
            if (line ~ /^#/) continue
            if (line ~ /^[ \t]/ && name != "") { v[name] = v[name] "\037" line; continue }
            colon = index(line, ":")
            if (colon == 0) continue
            name = tolower(substr(line, 1, colon - 1))
            value = substr(line, colon + 1)
            sub(/^[ \t]+/, "", value); sub(/[ \t]+$/, "", value)
            v[name] = value
          }
          if (tolower(v["enabled"]) == "no" || (" " v["types"] " ") !~ /[ \t]deb[ \t]/) next
          nu = split(v["uris"], uris, /[ \t]+/)
          ns = split(v["suites"], suites, /[ \t]+/)
          for (a = 1; a <= nu; a++) {
            if (uris[a] !~ /debian/) continue
            for (b = 1; b <= ns; b++) printf "%s\t%s\t%s\t%s\n", uris[a], suites[b], v["components"], v["signed-by"]
          }
        }' "$f"
    done
    for f in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
      [[ -f "$f" ]] || continue
      # One-line entries: deb [options] URI SUITE COMPONENTS...
      awk '
        /^[ \t]*deb[ \t]/ {
          line = $0; sub(/^[ \t]*deb[ \t]+/, "", line); sub(/[ \t]*#.*$/, "", line)
          signed = ""
          if (substr(line, 1, 1) == "[") {
            close_at = index(line, "]")
            if (close_at == 0) next
            options = substr(line, 2, close_at - 2)
            line = substr(line, close_at + 1)
            no = split(options, opts, /[ \t]+/)
            for (i = 1; i <= no; i++) if (opts[i] ~ /^signed-by=/) signed = substr(opts[i], 11)
          }
          nf = split(line, w, /[ \t]+/)
          first = (w[1] == "") ? 2 : 1
          if (nf < first + 1 || w[first] !~ /debian/) next
          components = ""
          for (i = first + 2; i <= nf; i++) components = components (components == "" ? "" : " ") w[i]
          printf "%s\t%s\t%s\t%s\n", w[first], w[first + 1], components, signed
        }' "$f"
    done
  } | awk -F '\t' '
    {
      uri = $1; sub(/\/+$/, "", uri)
      key = uri " " $2
      if (!(key in seen)) { seen[key] = 1; order[++count] = key; uriOf[key] = uri; suiteOf[key] = $2; comps[key] = ""; signedOf[key] = "" }
      nc = split($3, c, /[ \t]+/)
      for (i = 1; i <= nc; i++)
        if (c[i] != "" && (" " comps[key] " ") !~ (" " c[i] " ")) comps[key] = comps[key] (comps[key] == "" ? "" : " ") c[i]
      if (signedOf[key] == "" && $4 != "") signedOf[key] = $4
    }
    END {
      for (k = 1; k <= count; k++) {
        key = order[k]
        printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", uriOf[key], suiteOf[key], comps[key] == "" ? "main" : comps[key]
        if (signedOf[key] != "") { s = signedOf[key]; gsub(/\037/, "\n", s); printf "Signed-By: %s\n", s }
        printf "\n"
      }
    }'
}

if [[ "${1:-}" == "--source-list" ]]; then
  debian_source_list "${2:-/etc/apt}"
  exit 0
fi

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
  debian_source_list /etc/apt > "$apt_dir/parts/debian-src.sources"
  if ! grep -qs . "$apt_dir/parts/debian-src.sources"; then
    rm -f "$apt_dir/parts/debian-src.sources"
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
