#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes zel(1) with help2man from the tool itself: the synopsis and options of
# `zel --help`, then a COMMANDS section with the `zel COMMAND --help` text of
# every command `zel --help` lists, so the page cannot drift from the tool.
# The page is written compressed (gzip -9n) beside OUT as OUT.gz.
#
#   zel-man.sh ZEL HELP2MAN OUT
set -euo pipefail
zel=$1 help2man=$2 out=$3
mkdir -p "$(dirname "$out")"
include="$out.include"
commands=$("$zel" --help | awk '/^Subcommands:/ {on = 1; next} on && /^  [a-z]/ {print $1}')
[[ -n $commands ]] || { echo "zel-man.sh: zel --help lists no commands" >&2; exit 1; }
{
  echo "[COMMANDS]"
  for c in $commands; do
    echo ".SS $c"
    echo ".nf"
    # Lines that start with a dot or an apostrophe would be read as requests.
    "$zel" "$c" --help | sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/"
    echo ".fi"
  done
} >"$include"
"$help2man" --no-info --no-discard-stderr --section 1 \
  --name "run the zel library's image operations on image files" \
  --include "$include" --output "$out" "$zel"
gzip -9nf "$out"
