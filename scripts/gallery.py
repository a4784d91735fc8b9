#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Helpers of scripts/gallery.sh, with the standard library only.

    gallery.py detail IN.png X Y W H F OUT.bmp  the area (X, Y, W x H) of IN, every
                                              pixel an F x F block, as a 24-bit BMP
    gallery.py same A.png B.png               exit 0 when both decode to the
                                              same size, type and pixels
"""
import struct
import sys
import zlib


def read_png(path):
    """(width, height, channels, rows) of an 8-bit non-interlaced PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    if interlace or depth not in (1, 8):
        sys.exit(f"{path}: only 8-bit (or 1-bit grey) non-interlaced PNG files are read here")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = (width * channels * depth + 7) // 8
    bpp = max(1, channels * depth // 8)
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else b if pb <= pc else c
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, (colour, depth, palette), rows


def write_bmp(output, width, height, pixel):
    """A 24-bit BMP of width x height whose pixel (x, y) is pixel(x, y) = (r, g, b)."""
    pad = (4 - (width * 3) % 4) % 4
    body = bytearray()
    for y in reversed(range(height)):  # BMP rows bottom-up, pixels blue, green, red
        for x in range(width):
            r, g, b = pixel(x, y)
            body += bytes((b, g, r))
        body += b"\0" * pad
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 0, 0, 0, 0)
    with open(output, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(body), 0, 0, 54) + header + body)


def rgb_rows(path):
    width, height, (colour, depth, palette), rows = read_png(path)
    if depth != 8 or colour not in (0, 2, 3, 6):
        sys.exit(f"{path}: an 8-bit grey, palette, RGB or RGBA picture was expected")

    def at(x, y):
        row = rows[y]
        if colour == 0:
            return (row[x],) * 3
        if colour == 3:
            i = row[x]
            return tuple(palette[3 * i:3 * i + 3])
        n = 3 if colour == 2 else 4
        return tuple(row[n * x:n * x + 3])
    return width, height, at


def detail(source, x0, y0, w, h, factor, output):
    """The area (x0, y0, w x h) of source, each pixel drawn as a factor x factor block."""
    width, height, at = rgb_rows(source)
    if x0 < 0 or y0 < 0 or x0 + w > width or y0 + h > height:
        sys.exit(f"{source}: the detail lies outside the {width} x {height} picture")
    write_bmp(output, w * factor, h * factor, lambda x, y: at(x0 + x // factor, y0 + y // factor))


def main():
    if len(sys.argv) == 9 and sys.argv[1] == "detail":
        x0, y0, w, h, factor = (int(v) for v in sys.argv[3:8])
        detail(sys.argv[2], x0, y0, w, h, factor, sys.argv[8])
    elif len(sys.argv) == 4 and sys.argv[1] == "same":
        a, b = read_png(sys.argv[2]), read_png(sys.argv[3])
        sys.exit(0 if a == b else 1)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
