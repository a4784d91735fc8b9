#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes a copy of a JPEG file with an EXIF block that holds an orientation.

    add-exif-orientation.py INPUT.jpg OUTPUT.jpg ORIENTATION

The block (APP1 "Exif", little-endian TIFF, one IFD with the orientation tag)
goes right after the start-of-image marker; the rest of the file is copied.
"""
import struct
import sys


def main():
    source, target, orientation = sys.argv[1], sys.argv[2], int(sys.argv[3])
    data = open(source, "rb").read()
    if data[:2] != b"\xff\xd8":
        sys.exit(f"{source}: not a JPEG file")
    tiff = b"II*\x00" + struct.pack("<I", 8)
    tiff += struct.pack("<H", 1) + struct.pack("<HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack("<I", 0)
    payload = b"Exif\x00\x00" + tiff
    app1 = b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload
    open(target, "wb").write(data[:2] + app1 + data[2:])


if __name__ == "__main__":
    main()
