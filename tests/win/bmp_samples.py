# SPDX-License-Identifier: MIT
"""BMP files as common tools write them, and the pixels Pillow decodes from them.

  bmp_samples.py make DIR     writes DIR/NAME.bmp and DIR/NAME.rgb (Pillow's
                              decoding as RGB bytes) for every sample, and
                              DIR/manifest.txt with "NAME WIDTH HEIGHT" lines;
                              also DIR/NAME.png sources for the writer check.
  bmp_samples.py check DIR    compares every DIR/NAME.out.bmp (written by zel
                              from DIR/NAME.png) with the PNG, through Pillow;
                              prints "bad NAME" lines and exits 1 on a mismatch.

Pillow writes the 1-, 8-, 24- and 32-bit bottom-up forms; the forms no tool
writes readily (4-bit, 16-bit 555 and 565, top-down rows, bit-field masks, a V5
header, a gap before the pixels, a white-on-black 1-bit table) are built here
byte by byte.
"""
import os
import struct
import sys

from PIL import Image


def picture(w, h):
    im = Image.new("RGB", (w, h))
    px = im.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = ((x * 53 + y * 7) % 256, (y * 41 + 30) % 256, (x * y * 13 + 90) % 256)
    return im


def row_bytes(bits, w):
    return ((bits * w + 31) // 32) * 4


def bmp(w, h, bits, rows, table=b"", compression=0, masks=b"", top_down=False, header_size=40, gap=0):
    """rows: list of row byte strings, top row first (padded here)."""
    stride = row_bytes(bits, w)
    body = b"".join(r.ljust(stride, b"\0") for r in (rows if top_down else rows[::-1]))
    clr = len(table) // 4
    height = -h if top_down else h
    info = struct.pack("<IiiHHIIiiII", header_size, w, height, 1, bits, compression, len(body), 2835, 2835, clr, 0)
    if header_size > 40:
        extra = masks.ljust(16, b"\0") if header_size >= 56 else masks
        info += extra + b"\0" * (header_size - 40 - len(extra))
        masks = b""
    off = 14 + len(info) + len(masks) + len(table) + gap
    data = info + masks + table + b"\0" * gap + body
    return b"BM" + struct.pack("<IHHI", 14 + len(data), 0, 0, off) + data


def quads(colours):
    return b"".join(bytes((b, g, r, 0)) for (r, g, b) in colours)


def make(d):
    os.makedirs(d, exist_ok=True)
    files = {}
    base = picture(13, 7)
    # Pillow's own BMP files.
    for mode in ("1", "L", "P", "RGB", "RGBA"):
        im = base.convert(mode) if mode != "P" else base.quantize(16)
        if mode == "RGBA":
            im.putalpha(200)
        path = os.path.join(d, "pillow_%s.bmp" % mode)
        im.save(path)
        files["pillow_%s" % mode] = path
    w, h = 5, 3
    pal16 = [(i * 16, 255 - i * 16, (i * 40) % 256) for i in range(16)]
    idx = [[(x * 3 + y * 5) % 16 for x in range(w)] for y in range(h)]

    def nibbles(row):
        out = bytearray()
        for x in range(0, len(row), 2):
            hi = row[x]
            lo = row[x + 1] if x + 1 < len(row) else 0
            out.append(hi << 4 | lo)
        return bytes(out)

    rgb = [[((x * 60) % 256, (y * 90) % 256, (x * y * 30 + 10) % 256) for x in range(w)] for y in range(h)]

    def w555(r, g, b):
        return struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3))

    def w565(r, g, b):
        return struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3))

    samples = {
        "four_bit": bmp(w, h, 4, [nibbles(r) for r in idx], quads(pal16)),
        "four_bit_top_down": bmp(w, h, 4, [nibbles(r) for r in idx], quads(pal16), top_down=True),
        "eight_bit_top_down": bmp(w, h, 8, [bytes(r) for r in idx], quads(pal16), top_down=True),
        "rgb24_top_down": bmp(w, h, 24, [b"".join(bytes((b, g, r)) for (r, g, b) in row) for row in rgb], top_down=True),
        "rgb24_gap": bmp(w, h, 24, [b"".join(bytes((b, g, r)) for (r, g, b) in row) for row in rgb], gap=6),
        "rgb555": bmp(w, h, 16, [b"".join(w555(*p) for p in row) for row in rgb]),
        "rgb565": bmp(w, h, 16, [b"".join(w565(*p) for p in row) for row in rgb], compression=3,
                      masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)),
        "rgb565_top_down": bmp(w, h, 16, [b"".join(w565(*p) for p in row) for row in rgb], compression=3,
                               masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F), top_down=True),
        "rgb32": bmp(w, h, 32, [b"".join(bytes((b, g, r, 255)) for (r, g, b) in row) for row in rgb]),
        "rgb32_bitfields": bmp(w, h, 32, [b"".join(bytes((b, g, r, 255)) for (r, g, b) in row) for row in rgb],
                               compression=3, masks=struct.pack("<III", 0xFF0000, 0xFF00, 0xFF)),
        "rgb32_v5": bmp(w, h, 32, [b"".join(bytes((b, g, r, 255)) for (r, g, b) in row) for row in rgb],
                        compression=3, masks=struct.pack("<IIII", 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
                        header_size=124),
        "one_bit_white_on_black": bmp(9, 2, 1, [b"\xA5\x80", b"\x3C\x00"], quads([(255, 255, 255), (0, 0, 0)])),
    }
    for name, data in samples.items():
        path = os.path.join(d, name + ".bmp")
        with open(path, "wb") as f:
            f.write(data)
        files[name] = path
    with open(os.path.join(d, "manifest.txt"), "w") as m:
        for name, path in files.items():
            im = Image.open(path).convert("RGB")
            with open(os.path.join(d, name + ".rgb"), "wb") as f:
                f.write(im.tobytes())
            m.write("%s %d %d\n" % (name, im.size[0], im.size[1]))
    # Sources for the writer: the types a PNG can carry.
    for mode in ("1", "L", "P", "RGB", "RGBA"):
        im = base.convert(mode) if mode != "P" else base.quantize(16)
        if mode == "RGBA":
            im.putalpha(128)
        im.save(os.path.join(d, "source_%s.png" % mode))


def check(d):
    bad = 0
    for name in sorted(os.listdir(d)):
        if not name.endswith(".out.bmp"):
            continue
        stem = name[: -len(".out.bmp")]
        want = Image.open(os.path.join(d, stem + ".png")).convert("RGB")
        got = Image.open(os.path.join(d, name))
        if got.size != want.size or got.convert("RGB").tobytes() != want.tobytes():
            print("bad", stem)
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        sys.exit(check(sys.argv[2]))
