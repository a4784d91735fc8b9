#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The private deb-src list of fetch-libjpeg-turbo-source.sh holds each Debian
# archive and suite once, whatever mix of one-line and deb822 entries the apt
# configuration has (a Debian 12 machine may list the same archive in
# sources.list and, with Signed-By, in debian.sources), and apt reads it
# without "Conflicting values set for option Signed-By". No network needed.
# usage: fetch_source_list_test.sh PATH/TO/fetch-libjpeg-turbo-source.sh
set -euo pipefail
script=${1:?usage: fetch_source_list_test.sh FETCH_SCRIPT}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
etc="$dir/etc"
mkdir -p "$etc/sources.list.d"

cat > "$etc/sources.list" <<'LIST'
# the installer's one-line entries
deb http://deb.debian.org/debian bookworm main contrib
deb-src http://deb.debian.org/debian bookworm main
deb http://deb.debian.org/debian-security bookworm-security main # security
deb [arch=amd64 signed-by=/usr/share/keyrings/other.gpg] http://deb.debian.org/debian/ bookworm-updates main non-free-firmware
deb https://packages.example.com/apt stable main
LIST
cat > "$etc/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
cat > "$etc/sources.list.d/extra.sources" <<'SOURCES'
Types: deb deb-src
URIs: http://ftp.de.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZzzzzzzzzzzzzzzzzzzzzzzzzzzzzz
 -----END PGP PUBLIC KEY BLOCK-----

Types: deb
URIs: http://deb.debian.org/debian
Suites: trixie
Components: main
Enabled: no

Types: deb
URIs: https://packages.example.com/apt
Suites: stable
Components: main
SOURCES
echo "deb http://deb.debian.org/debian bookworm main" > "$etc/sources.list.d/again.list"

bash "$script" --source-list "$etc" > "$dir/list.sources"

cat > "$dir/expected" <<'EXPECTED'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://ftp.de.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: 
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZzzzzzzzzzzzzzzzzzzzzzzzzzzzzz
 -----END PGP PUBLIC KEY BLOCK-----

EXPECTED
if ! diff -u "$dir/expected" "$dir/list.sources"; then
  echo "FAIL: the private list is not the expected one" >&2
  exit 1
fi

# apt itself reads the list: each archive once, no conflicting options. The
# entry with the made-up inline key is left out here (apt checks the key).
# apt-cache only warns of an archive configured twice; apt-get update then
# stops on the conflicting Signed-By values.
if command -v apt-cache >/dev/null; then
  mkdir -p "$dir/parts" "$dir/lists/partial" "$dir/cache/archives/partial"
  awk -v RS= -v ORS='\n\n' '!/BEGIN PGP/' "$dir/list.sources" > "$dir/parts/debian-src.sources"
  if ! apt-cache -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$dir/parts" \
       -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache" -o "Debug::NoLocking=1" policy \
       > "$dir/apt.log" 2>&1 || grep -q "Conflicting\|configured multiple times\|^E:" "$dir/apt.log"; then
    cat "$dir/apt.log" >&2
    echo "FAIL: apt does not read the private list" >&2
    exit 1
  fi
fi
echo "ok"
