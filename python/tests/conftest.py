# SPDX-License-Identifier: MIT
"""Fixtures of the package's tests: random images of every layout, and a
direct route to the C library that shares no code with the package."""
import ctypes

import numpy as np
import pytest

import zel
from zel import _lib

PX = {"L": 2, "P": 4, "RGB": 16, "RGBA": 32, "BGR": 64, "ABGR": 128, "BGRA": 256, "ARGB": 512, "1": 1}
CHANNELS = {"L": 1, "P": 1, "1": 1, "RGB": 3, "BGR": 3, "RGBA": 4, "BGRA": 4, "ARGB": 4, "ABGR": 4}
LAYOUTS = ["L", "P", "RGB", "BGR", "RGBA", "BGRA", "ARGB", "ABGR"]


def random_image(layout, h=23, w=37, seed=1):
    """A random image of a layout: (image, keyword arguments that describe
    it); "P" gives a zel.Indexed."""
    rng = np.random.default_rng(seed)
    if layout == "1":
        return rng.integers(0, 2, (h, w)).astype(bool), {}
    c = CHANNELS[layout]
    shape = (h, w) if c == 1 else (h, w, c)
    a = rng.integers(0, 256, shape, dtype=np.uint8)
    if layout == "P":
        pal = rng.integers(0, 256, (40, 3), dtype=np.uint8)
        return zel.Indexed((a % 40).astype(np.uint8), pal), {}
    if layout in ("L",):
        return a, {}
    return a, {"order": layout}


class Direct:
    """Calls the C library the plain way: a bitmap of the base library with
    the array's bytes copied in, the operation with a destination, the
    destination's rows read out."""

    def __init__(self):
        self.base, self.lib = _lib.base, _lib.lib

    def record(self, a, layout, palette=None):
        if isinstance(a, zel.Indexed):
            a, palette = a
        h, w = a.shape[0], a.shape[1]
        ptr = _lib.zelAllockBitmap(PX[layout], w, h, 4, None)
        rec = ptr.contents
        rows = np.packbits(a, axis=1) if layout == "1" else a.reshape(h, -1)
        for y in range(h):
            ctypes.memmove(ctypes.addressof(rec.Data.contents) + y * rec.BytesPerLine, rows[y].tobytes(),
                           rows.shape[1])
        if palette is not None:
            n = len(palette)
            for i, (r, g, b) in enumerate(palette):
                rec.ColorMap[i], rec.ColorMap[256 + i], rec.ColorMap[512 + i] = int(r), int(g), int(b)
            rec.ColorCount = n
        return ptr

    def rows(self, ptr):
        """(pixel type, width, height, [row bytes], palette bytes) of a record,
        top row first; the palette is that of an indexed record, else b""."""
        rec = ptr.contents
        used = {1: (rec.Width + 7) // 8}.get(rec.PixelType, rec.Width * max(1, rec.BytesPerPixel))
        rows = [ctypes.string_at(ctypes.addressof(rec.Data.contents) + y * rec.BytesPerLine, used)
                for y in range(rec.Height)] if rec.Width and rec.Height else []
        if rec.Origin & 16:
            rows.reverse()
        palette = b""
        if rec.PixelType == 4:
            m = ctypes.string_at(rec.ColorMap, 768)
            n = rec.ColorCount
            palette = bytes(b for i in range(n) for b in (m[i], m[256 + i], m[512 + i]))
        return rec.PixelType, rec.Width, rec.Height, rows, palette

    def call(self, cname, a, layout, *args, drawing=False):
        palette = None
        if isinstance(a, zel.Indexed):
            a, palette = a
        src = self.record(a, layout, palette)
        dst = ctypes.POINTER(_lib.BitmapRecord)()
        fn = getattr(_lib, cname)
        try:
            code = fn(src, *args, ctypes.byref(dst)) if drawing else fn(src, ctypes.byref(dst), *args)
            if code != 0:
                return code, None
            return 0, self.rows(dst)
        finally:
            _lib.zelFreeBitmap(src)
            if dst:
                _lib.zelFreeBitmap(dst)


@pytest.fixture(scope="session")
def direct():
    return Direct()


def rows_of(result, layout):
    """The same (type, width, height, rows, palette) view of what the package
    returned."""
    arr = result.indices if isinstance(result, zel.Indexed) else result
    palette = result.palette.tobytes() if isinstance(result, zel.Indexed) else b""
    h, w = arr.shape[0], arr.shape[1]
    rows = np.packbits(arr, axis=1) if arr.dtype == bool else arr.reshape(h, -1)
    return PX[layout], w, h, [r.tobytes() for r in rows], palette


def copy_image(image):
    """An independent, writeable copy of an array or a zel.Indexed."""
    if isinstance(image, zel.Indexed):
        return zel.Indexed(image.indices.copy(), image.palette.copy())
    return image.copy()


def empty_like(image):
    """A zeroed target of the same kind and shape for out=."""
    if isinstance(image, zel.Indexed):
        return zel.Indexed(np.zeros_like(image.indices), np.zeros_like(image.palette))
    return np.zeros_like(image)
