#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Extracts the C examples of the README and of docs/*.md for the test command.

    check-doc-examples.py OUTDIR FILE.md...

Every ```c block must be a complete program (it has a main function). Each is
written to OUTDIR/<file>_<n>.c, with a CMakeLists.txt that builds them all
against an installed zel through find_package(zel), and a list of the sources
(sources.txt) for the pkg-config build.
"""
import os
import re
import sys


def main():
    outdir, files = sys.argv[1], sys.argv[2:]
    os.makedirs(outdir, exist_ok=True)
    names = []
    for path in files:
        text = open(path, encoding="utf-8").read()
        stem = re.sub(r"[^A-Za-z0-9]+", "_", os.path.splitext(os.path.basename(path))[0])
        for n, block in enumerate(re.findall(r"^```c\n(.*?)^```", text, re.S | re.M), start=1):
            if not re.search(r"\bint\s+main\s*\(", block):
                sys.exit(f"{path}: C example {n} is not a complete program (no main)")
            name = f"{stem}_{n}"
            with open(os.path.join(outdir, name + ".c"), "w", encoding="utf-8") as out:
                out.write(block)
            names.append(name)
    if not names:
        sys.exit("no C examples found")
    with open(os.path.join(outdir, "CMakeLists.txt"), "w") as cm:
        cm.write("cmake_minimum_required(VERSION 3.20)\nproject(zel_doc_examples C)\nfind_package(zel REQUIRED)\n")
        for name in names:
            cm.write(f"add_executable({name} {name}.c)\ntarget_link_libraries({name} PRIVATE zel::zel)\n")
    with open(os.path.join(outdir, "sources.txt"), "w") as src:
        src.write("\n".join(names) + "\n")
    print(f"{len(names)} C examples")


if __name__ == "__main__":
    main()
