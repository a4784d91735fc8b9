#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes BMP files of every header, compression, bit depth, row order and
palette length that real files use, and damaged ones, into a folder, with what
a reader should make of each.

For every case NAME the folder gets NAME.bmp and a line in manifest.txt:
    NAME good|damaged|refused CODE
"good" files also get NAME.truth: the pixels the file means, as an 8-byte
header (width, height, little-endian 32-bit) and top-down RGBA bytes. When
Pillow is importable, every file Pillow reads also gets NAME.pil in the same
form, and good files are checked to read in Pillow as their truth (but for
the few named in PILLOW_DIFFERS). "refused" files must be refused with CODE.

Usage: bmp_variants.py FOLDER
"""
import os
import random
import struct
import sys


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def i32(v):
    return struct.pack("<i", v)


class Image:
    """Pixels as top-down rows of (r, g, b, a) tuples, plus what the file stores."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.rgba = [[(0, 0, 0, 255)] * width for _ in range(height)]

    def truth(self):
        out = bytearray(struct.pack("<II", self.width, self.height))
        for row in self.rgba:
            for p in row:
                out += bytes(p)
        return bytes(out)


def pack_indices(indices, bits):
    """One row of indices, most significant bits first, padded to 4 bytes."""
    out = bytearray()
    acc, n = 0, 0
    for v in indices:
        acc = (acc << bits) | v
        n += bits
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    while len(out) % 4:
        out.append(0)
    return bytes(out)


def pad4(row):
    return row + b"\0" * (-len(row) % 4)


def info_header(size, width, height, bits, compression, image_size, colors, masks=None):
    """A BITMAPINFOHEADER and its later versions (52, 56, 108, 124 bytes) or
    an OS/2 2.x header (64 bytes, or a short variant of 16 to 60 bytes)."""
    h = i32(width) + i32(height) + u16(1) + u16(bits) + u32(compression) + u32(image_size)
    h += i32(2835) + i32(2835) + u32(colors) + u32(0)
    if size >= 52 and size != 64:
        m = list(masks or (0, 0, 0, 0)) + [0] * 4
        h += u32(m[0]) + u32(m[1]) + u32(m[2])
        if size >= 56:
            h += u32(m[3])
        if size >= 108:
            h += u32(0x73524742) + b"\0" * 36 + u32(0) * 3  # sRGB, endpoints, gamma
        if size >= 124:
            h += u32(4) + u32(0) * 3  # intent, profile data, size, reserved
    body = (u32(size) + h)[:size]
    return body + b"\0" * (size - len(body))


def bmp_file(dib_header, table, pixels, off_bits=None):
    start = 14 + len(dib_header) + len(table)
    off = start if off_bits is None else off_bits
    data = dib_header + table
    if off > start:
        data += b"\0" * (off - start)
    total = 14 + len(data) + len(pixels)
    return b"BM" + u32(total) + u32(0) + u32(off) + data + pixels


def random_palette(rng, n):
    return [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(n)]


def table_bytes(palette, entry_size):
    out = bytearray()
    for r, g, b in palette:
        out += bytes((b, g, r)) + (b"\0" if entry_size == 4 else b"")
    return bytes(out)


def indexed(rng, width, height, bits, palette, used=None, header=40, top_down=False, clr_used=None,
            off_gap=0):
    """An uncompressed 1/2/4/8-bit file with the pixels it means."""
    used = used or len(palette)
    img = Image(width, height)
    rows = []
    for y in range(height):
        idx = [rng.randrange(used) for _ in range(width)]
        img.rgba[y] = [palette[i] + (255,) if i < len(palette) else (0, 0, 0, 255) for i in idx]
        rows.append(pack_indices(idx, bits))
    stored = rows if top_down else rows[::-1]
    pixels = b"".join(stored)
    if header == 12:
        hdr = u32(12) + u16(width) + u16(height) + u16(1) + u16(bits)
        table = table_bytes(palette, 3)
    else:
        colors = len(palette) if clr_used is None else clr_used
        hdr = info_header(header, width, -height if top_down else height, bits, 0, len(pixels), colors)
        table = table_bytes(palette, 4)
    off = 14 + len(hdr) + len(table) + off_gap
    return bmp_file(hdr, table, pixels, off), img


def rle_stream(rng, rows, bits, width, delta=False, even_absolute=False):
    """A valid RLE8 or RLE4 stream of bottom-up rows of indices: encoded runs,
    absolute runs (three or more pixels; with even_absolute, only even
    lengths), an end-of-line after every row and an end-of-bitmap; with delta,
    the first row's start skipped by a delta escape (those pixels are index 0)."""
    out = bytearray()
    for r, row in enumerate(rows):
        x = 0
        if delta and r == 0:
            out += bytes((0, 2, 3, 0))
            x = 3
        while x < width:
            n = min(width - x, rng.randrange(1, 9))
            if n >= 3 and rng.random() < 0.5 and not (even_absolute and n % 2):
                run = row[x:x + n]
                out += bytes((0, n))
                if bits == 8:
                    data = bytes(run)
                else:
                    data = pack_indices(run, 4)[: (n + 1) // 2]
                out += data
                if len(data) % 2:
                    out.append(0)
            else:
                # An encoded run repeats one index (RLE4: two, alternating).
                a = row[x]
                b = row[x + 1] if bits == 4 and n > 1 else a
                for i in range(n):
                    row[x + i] = a if i % 2 == 0 else b
                out += bytes((n, a if bits == 8 else (a << 4) | b))
            x += n
        out += bytes((0, 0))
    out += bytes((0, 1))
    return bytes(out)


def rle(rng, width, height, bits, delta=False, header=40, even_absolute=False):
    palette = random_palette(rng, 1 << bits)
    bottom_up = [[rng.randrange(1 << bits) for _ in range(width)] for _ in range(height)]
    stream = rle_stream(rng, bottom_up, bits, width, delta, even_absolute)
    if delta:
        bottom_up[0][0:3] = [0, 0, 0]
    img = Image(width, height)
    for y in range(height):
        img.rgba[y] = [palette[i] + (255,) for i in bottom_up[height - 1 - y]]
    compression = 1 if bits == 8 else 2
    hdr = info_header(header, width, height, bits, compression, len(stream), len(palette))
    return bmp_file(hdr, table_bytes(palette, 4), stream), img


def scaled(v, bits):
    return v * 255 // ((1 << bits) - 1)


def sixteen(rng, width, height, layout, header=40, top_down=False):
    """16-bit rows: 5-5-5 (BI_RGB) or bit fields 5-5-5 / 5-6-5."""
    fields = {"555": (0x7C00, 0x03E0, 0x001F), "565": (0xF800, 0x07E0, 0x001F)}[layout[0]]
    widths = (5, 5, 5) if layout[0] == "555" else (5, 6, 5)
    bitfields = layout[1]
    img = Image(width, height)
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            r, g, b = (rng.randrange(1 << w) for w in widths)
            word = (r << (widths[1] + widths[2])) | (g << widths[2]) | b
            row += u16(word)
            img.rgba[y][x] = (scaled(r, widths[0]), scaled(g, widths[1]), scaled(b, widths[2]), 255)
        rows.append(pad4(bytes(row)))
    pixels = b"".join(rows if top_down else rows[::-1])
    compression = 3 if bitfields else 0
    hdr = info_header(header, width, -height if top_down else height, 16, compression, len(pixels), 0,
                      fields + (0,) if header >= 52 else None)
    extra = b"".join(u32(m) for m in fields) if bitfields and header == 40 else b""
    return bmp_file(hdr + extra, b"", pixels), img


def truecolor(rng, width, height, bits, header=40, top_down=False, alpha="none", bitfields=None):
    """24- and 32-bit rows. alpha: "none" (fourth bytes zero), "bytes" (the
    fourth bytes vary), for bit fields "mask" (an alpha mask) or "none"."""
    img = Image(width, height)
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            r, g, b = rng.randrange(256), rng.randrange(256), rng.randrange(256)
            a = rng.randrange(256) if alpha in ("bytes", "mask") else 0
            if bits == 24:
                row += bytes((b, g, r))
            elif bitfields == "rgba":
                row += bytes((r, g, b, a))
            else:
                row += bytes((b, g, r, a))
            img.rgba[y][x] = (r, g, b, a if alpha in ("bytes", "mask") else 255)
        rows.append(pad4(bytes(row)))
    pixels = b"".join(rows if top_down else rows[::-1])
    masks = None
    compression = 0
    if bitfields is not None:
        compression = 3
        amask = 0xFF000000 if alpha == "mask" else 0
        masks = (0xFF0000, 0xFF00, 0xFF, amask) if bitfields == "bgra" else (0xFF, 0xFF00, 0xFF0000, amask)
    hdr = info_header(header, width, -height if top_down else height, bits, compression, len(pixels), 0,
                      masks if header >= 52 else None)
    extra = b"".join(u32(m) for m in masks[:3]) if masks and header == 40 else b""
    return bmp_file(hdr + extra, b"", pixels), img


def cases(rng):
    """(name, kind, bytes, image or None, code)."""
    out = []

    def good(name, made):
        out.append((name, "good", made[0], made[1], 0))

    # Every bit count and header of palette files, both row orders.
    for bits in (1, 2, 4, 8):
        for header in (12, 16, 40, 64, 108, 124):
            for top_down in (False, True):
                if top_down and header == 12:
                    continue  # OS/2 1.x sizes are unsigned: no top-down rows
                pal = random_palette(rng, 1 << bits)
                good(f"pal{bits}_h{header}_{'td' if top_down else 'bu'}",
                     indexed(rng, 13, 5, bits, pal, header=header, top_down=top_down))
    # Palettes shorter than 2^bits, pixels within them; and a gap before the pixels.
    good("pal8_short", indexed(rng, 9, 4, 8, random_palette(rng, 20)))
    good("pal4_short", indexed(rng, 9, 4, 4, random_palette(rng, 5)))
    good("pal8_gap", indexed(rng, 9, 4, 8, random_palette(rng, 256), off_gap=10))
    # Two table colours of a 1-bit file in either polarity.
    good("pal1_white_black", indexed(rng, 17, 3, 1, [(255, 255, 255), (0, 0, 0)]))
    good("pal1_colours", indexed(rng, 17, 3, 1, [(200, 30, 40), (10, 220, 90)]))
    # Run-length rows.
    for bits in (8, 4):
        good(f"rle{bits}", rle(rng, 11, 6, bits))
        good(f"rle{bits}_delta", rle(rng, 11, 6, bits, delta=True))
    # RLE4 with absolute runs of even lengths only, which Pillow reads too.
    good("rle4_even_runs", rle(rng, 11, 6, 4, even_absolute=True))
    # 16 bits.
    for layout in (("555", False), ("555", True), ("565", True)):
        for header in (40, 56, 124):
            for top_down in (False, True):
                name = f"rgb16_{layout[0]}{'_bf' if layout[1] else ''}_h{header}_{'td' if top_down else 'bu'}"
                good(name, sixteen(rng, 7, 4, layout, header, top_down))
    # 24 and 32 bits, the alpha rule.
    for header in (12, 40, 64, 124):
        if header == 12:
            continue
        for top_down in (False, True):
            td = "td" if top_down else "bu"
            good(f"rgb24_h{header}_{td}", truecolor(rng, 5, 3, 24, header, top_down))
            good(f"rgb32_opaque_h{header}_{td}", truecolor(rng, 5, 3, 32, header, top_down))
            good(f"rgb32_alpha_h{header}_{td}", truecolor(rng, 5, 3, 32, header, top_down, alpha="bytes"))
    for header in (40, 56, 108, 124):
        good(f"bf32_bgrx_h{header}", truecolor(rng, 5, 3, 32, header, bitfields="bgra"))
        if header >= 56:
            good(f"bf32_bgra_h{header}", truecolor(rng, 5, 3, 32, header, alpha="mask", bitfields="bgra"))
            good(f"bf32_rgba_h{header}", truecolor(rng, 5, 3, 32, header, alpha="mask", bitfields="rgba"))
    # OS/2 1.x 24-bit.
    img = Image(4, 2)
    rows = []
    for y in range(2):
        row = bytearray()
        for x in range(4):
            r, g, b = rng.randrange(256), rng.randrange(256), rng.randrange(256)
            row += bytes((b, g, r))
            img.rgba[y][x] = (r, g, b, 255)
        rows.append(pad4(bytes(row)))
    good("rgb24_h12", (bmp_file(u32(12) + u16(4) + u16(2) + u16(1) + u16(24), b"", b"".join(rows[::-1])), img))

    # Damaged files: what Pillow loads, or a refusal with a code.
    def damaged(name, data):
        out.append((name, "damaged", data, None, 0))

    def refused(name, data, code):
        out.append((name, "refused", data, None, code))

    pal = random_palette(rng, 256)
    hdr = info_header(40, 8, 3, 8, 1, 0, 256)
    overrun = bytes((20, 7, 0, 0, 3, 9, 0, 0, 0, 1))           # an encoded run past the row end
    damaged("rle8_run_overrun", bmp_file(hdr, table_bytes(pal, 4), overrun))
    absolute = bytes((0, 12) + tuple(range(1, 13)) + (0, 0, 0, 1))  # an absolute run past the row end
    damaged("rle8_absolute_overrun", bmp_file(hdr, table_bytes(pal, 4), absolute))
    rows_over = bytes((8, 1, 0, 0) * 6 + (0, 1))                 # more rows than the image has
    damaged("rle8_rows_overrun", bmp_file(hdr, table_bytes(pal, 4), rows_over))
    damaged("rle8_no_end", bmp_file(hdr, table_bytes(pal, 4), bytes((8, 5, 0, 0, 4, 6))))
    damaged("rle8_delta_out", bmp_file(hdr, table_bytes(pal, 4), bytes((0, 2, 200, 200, 3, 4, 0, 1))))
    hdr4 = info_header(40, 8, 3, 4, 2, 0, 16)
    damaged("rle4_run_overrun", bmp_file(hdr4, table_bytes(pal[:16], 4), bytes((30, 0x12, 0, 0, 0, 1))))
    data, _ = indexed(rng, 9, 4, 8, random_palette(rng, 4), used=200)  # indices past a short palette
    damaged("pal8_index_past_table", data)
    data, _ = indexed(rng, 31, 20, 8, pal)
    damaged("pal8_truncated", data[: len(data) - 100])
    data, _ = truecolor(rng, 30, 20, 24)
    damaged("rgb24_truncated", data[: len(data) // 2])
    damaged("rgb24_cut_in_header", data[:30])
    refused("zero_width", bmp_file(info_header(40, 0, 16777087, 24, 0, 0, 0), b"", b"\0" * 26), 22)
    refused("zero_height", bmp_file(info_header(40, 4, 0, 24, 0, 0, 0), b"", b"\0" * 16), 22)
    refused("absurd_size", bmp_file(info_header(40, 0x7FFFFFFF, 0x7FFFFFFF, 24, 0, 0, 0), b"", b"\0" * 16), 22)
    refused("bad_bit_count", bmp_file(info_header(40, 4, 4, 7, 0, 0, 0), b"", b"\0" * 64), 22)
    refused("embedded_jpeg", bmp_file(info_header(40, 4, 4, 0, 4, 4, 0), b"", b"\xFF\xD8\xFF\xE0"), 26)
    refused("embedded_png", bmp_file(info_header(40, 4, 4, 0, 5, 8, 0), b"", b"\x89PNG\r\n\x1A\n"), 26)
    return out


def pillow_rgba(path):
    """Pillow's pixels of a file and whether it gave them an alpha, or None."""
    try:
        from PIL import Image as PilImage
    except ImportError:
        return None
    try:
        with PilImage.open(path) as im:
            im.load()
            has_alpha = "A" in im.getbands()
            rgba = im.convert("RGBA")
            return struct.pack("<II", rgba.width, rgba.height) + rgba.tobytes(), has_alpha
    except Exception:
        return None


# Good files that Pillow (9.4, Debian 12) reads otherwise than they mean: its
# delta escape takes two bytes more than the escape has, and an RLE4 absolute
# run of an odd length one byte less. For these the truth stands alone.
PILLOW_DIFFERS = {"rle8_delta", "rle4", "rle4_delta"}


def check_against_pillow(name, truth, pil, pil_has_alpha):
    """The generator's own check: Pillow reads a good file as its truth (RGB;
    alpha where Pillow gives one), so the truth is what a well-kept reader
    reads."""
    if name in PILLOW_DIFFERS:
        return
    same = len(truth) == len(pil) and all(
        truth[i] == pil[i] for i in range(8, len(truth)) if pil_has_alpha or (i - 8) % 4 != 3)
    if not same:
        raise SystemExit(f"bmp_variants: Pillow reads {name} otherwise than the generator means it")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(20261230)
    lines = []
    for name, kind, data, img, code in cases(rng):
        path = os.path.join(folder, name + ".bmp")
        with open(path, "wb") as f:
            f.write(data)
        if img is not None:
            with open(os.path.join(folder, name + ".truth"), "wb") as f:
                f.write(img.truth())
        pil = pillow_rgba(path)
        if pil is not None:
            with open(os.path.join(folder, name + ".pil"), "wb") as f:
                f.write(pil[0])
            if img is not None:
                check_against_pillow(name, img.truth(), pil[0], pil[1])
        lines.append(f"{name} {kind} {code}\n")
    with open(os.path.join(folder, "manifest.txt"), "w") as f:
        f.writelines(lines)


if __name__ == "__main__":
    main()
