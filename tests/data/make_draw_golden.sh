#!/bin/sh
# SPDX-License-Identifier: MIT
# Regenerates the drawing golden images with the zel tool:
#   tests/data/make_draw_golden.sh path/to/zel
# Each draw_canvas_*.png gets every command of draw_scene.txt, in order, and
# becomes draw_golden_*.png. The drawing tests replay the scene through the
# same commands and require identical pixels, so look at the pictures before
# committing new ones.
set -eu
zel=$1
here=$(cd "$(dirname "$0")" && pwd)
for kind in rgb rgba grey indexed; do
    set --
    while IFS= read -r op; do
        case $op in ''|'#'*) continue ;; esac
        set -- "$@" "$op"
    done < "$here/draw_scene.txt"
    "$zel" run --keep-type "$here/draw_canvas_$kind.png" "$here/draw_golden_$kind.png" "$@"
done
