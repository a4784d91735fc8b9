#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the tree's includes point down only, and draws them.

Every quoted #include of the libraries and the tool is resolved to a file of
the tree and so to a room (a top-level folder; platform/posix and
platform/win32 are rooms of their own). Each room may include only the rooms
listed for it in ALLOWED; the public headers are rooms apart because the
types header sits below everything while zel.h belongs to the extension
library. Tests, benchmarks, fuzz targets and examples may include anything.

  check-includes.py            exit 1 and name every include that runs up
  check-includes.py --draw F   also write F, a page with the drawing of the
                               rooms and their arrows (Mermaid)
  check-includes.py --check F  also fail when F is not the current drawing
"""
import argparse
import collections
import os
import re
import subprocess
import sys

# Room -> the rooms it may include (its own room is always allowed).
# Lowest first. "types" is include/zel_types.h, "zelbase.h" the base
# library's public header, "zel.h" the extension library's public headers.
ALLOWED = {
    "types": set(),
    "common": {"types", "zelbase.h"},  # record layouts only; common calls neither library
    "zelbase.h": {"types"},
    "base": {"types", "zelbase.h", "common"},
    "zel.h": {"types"},
    "platform": {"types", "zelbase.h", "zel.h", "common"},
    "platform/posix": {"types", "zelbase.h", "zel.h", "common", "platform"},
    "platform/win32": {"types", "zelbase.h", "zel.h", "common", "platform"},
    "core": {"types", "zelbase.h", "zel.h", "common", "platform"},
    "tone": {"types", "zelbase.h", "zel.h", "common", "core"},
    "filters": {"types", "zelbase.h", "zel.h", "common", "core"},
    "draw": {"types", "zelbase.h", "zel.h", "common", "core"},
    "win": {"types", "zelbase.h", "zel.h", "common", "core", "platform"},
    "jpeg": {"types", "zelbase.h", "zel.h", "common", "core", "platform"},
    "cli": {"types", "zelbase.h", "zel.h", "common"},
}
FREE = ("tests/", "bench/", "fuzz/", "examples/", "python/")
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def room(path):
    if path == "include/zel_types.h":
        return "types"
    if path.startswith("include/"):
        return "zel.h"
    if path in ("base/zelbase.h", "base/zelbase_test.h"):  # its interface and test seams
        return "zelbase.h"
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0]


def tree_files(top):
    """The tree's files: git's list in a checkout, else every file below the
    top but the build trees and hidden folders (a copy of the sources)."""
    try:
        listed = subprocess.run(["git", "-C", top, "ls-files"], capture_output=True, text=True, check=True)
        return listed.stdout.split()
    except (OSError, subprocess.CalledProcessError):
        pass
    files = []
    for folder, subfolders, names in os.walk(top):
        subfolders[:] = sorted(d for d in subfolders if not d.startswith((".", "build", "out")))
        files += [os.path.relpath(os.path.join(folder, n), top) for n in names]
    return files


def edges(top):
    files = tree_files(top)
    known = set(files)
    found = collections.defaultdict(list)
    unresolved = []
    for f in files:
        if not f.endswith((".c", ".cpp", ".h")) or f.startswith(FREE):
            continue
        with open(os.path.join(top, f), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                name = m.group(1)
                # The compilers' search order: beside the file, then the
                # include folders the build gives (the top, include/, base/).
                # A header the build writes from a template (zel_version.h
                # from zel_version.h.in) belongs to the template's room.
                for candidate in (os.path.normpath(os.path.join(os.path.dirname(f), name)), name,
                                  "include/" + name, "base/" + name):
                    if candidate in known:
                        break
                    if candidate + ".in" in known:
                        candidate += ".in"
                        break
                else:
                    unresolved.append(f"{f}:{number}: {name}")
                    continue
                a, b = room(f), room(candidate)
                if a != b:
                    found[(a, b)].append(f"{f}:{number}")
    return found, unresolved


def drawing(found):
    lines = ["<!-- SPDX-License-Identifier: MIT -->",
             "# How the rooms of the tree include each other",
             "",
             "Drawn by `scripts/check-includes.py --draw docs/includes.md` from the quoted",
             "includes of the libraries and the tool (tests, benchmarks, fuzz targets and",
             "examples left out); the test suite fails when an arrow runs back up or this",
             "page is out of date. `types` is `include/zel_types.h`, `zel.h` the other",
             "public headers of the extension library, `zelbase.h` the base library's",
             "public header.",
             "",
             "```mermaid",
             "graph TD"]
    ids = {}

    def node(name):
        if name not in ids:
            ids[name] = "n" + str(len(ids))
            lines.append(f'  {ids[name]}["{name}"]')
        return ids[name]

    for name in ALLOWED:
        if any(name in pair for pair in found):
            node(name)
    for a, b in sorted(found):
        lines.append(f"  {node(a)} --> {node(b)}")
    lines += ["```", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--draw", metavar="FILE")
    parser.add_argument("--check", metavar="FILE")
    args = parser.parse_args()
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found, unresolved = edges(top)
    bad = 0
    for line in unresolved:
        print(f"unresolved include: {line}", file=sys.stderr)
        bad += 1
    for (a, b), where in sorted(found.items()):
        if a not in ALLOWED or b not in ALLOWED[a]:
            for w in where:
                print(f"{w}: {a} includes {b}, which it may not", file=sys.stderr)
                bad += 1
    page = drawing(found)
    if args.draw:
        with open(args.draw, "w", encoding="utf-8") as out:
            out.write(page)
    if args.check:
        with open(args.check, encoding="utf-8") as current:
            if current.read() != page:
                print(f"{args.check} is out of date: run scripts/check-includes.py --draw {args.check}",
                      file=sys.stderr)
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
