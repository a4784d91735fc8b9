# SPDX-License-Identifier: MIT
"""numpy arrays (and Pillow images) as bitmap records, and back."""
from __future__ import annotations

import ctypes
from typing import Any, Optional, Sequence, Tuple

import numpy as np

from . import _lib
from ._records import (BitmapRecord, COLORMAP_BYTES, ORIGIN_BOTTOM_UP, PX_ABGR, PX_ARGB, PX_BGR, PX_BGRA, PX_BINARY,
                       PX_GREY, PX_INDEXED, PX_RGB, PX_RGBA)

# Channel orders of 3- and 4-channel arrays and the pixel type of each.
ORDERS = {"RGB": PX_RGB, "BGR": PX_BGR, "RGBA": PX_RGBA, "BGRA": PX_BGRA, "ARGB": PX_ARGB, "ABGR": PX_ABGR}
TYPE_ORDER = {v: k for k, v in ORDERS.items()}

try:  # Pillow is optional
    from PIL import Image as _PILImage
except ImportError:  # pragma: no cover - without Pillow
    _PILImage = None


class Layout:
    """What an array stands for: pixel type, order name and palette."""

    def __init__(self, pixel_type: int, order: str, palette: Optional[np.ndarray] = None, pil_mode: str = ""):
        self.pixel_type = pixel_type
        self.order = order
        self.palette = palette
        self.pil_mode = pil_mode


def _palette_array(palette: Any) -> np.ndarray:
    p = np.asarray(palette)
    if p.dtype != np.uint8:
        if not np.issubdtype(p.dtype, np.integer) or p.size and (p.min() < 0 or p.max() > 255):
            raise TypeError("palette: expected uint8 values 0..255 of shape (n, 3)")
        p = p.astype(np.uint8)
    if p.ndim != 2 or p.shape[1] != 3 or not 1 <= p.shape[0] <= 256:
        raise ValueError(f"palette: expected shape (n, 3) with 1 <= n <= 256, got {p.shape}")
    return p


def from_pil(image: Any) -> Tuple[np.ndarray, Layout]:
    mode = image.mode
    if mode == "1":
        return np.asarray(image, dtype=bool), Layout(PX_BINARY, "1", pil_mode=mode)
    if mode == "L":
        return np.asarray(image), Layout(PX_GREY, "L", pil_mode=mode)
    if mode == "P":
        pal = np.asarray(image.getpalette()[:768], np.uint8).reshape(-1, 3)
        return np.asarray(image), Layout(PX_INDEXED, "P", pal, pil_mode=mode)
    if mode in ("RGB", "RGBA"):
        return np.asarray(image), Layout(ORDERS[mode], mode, pil_mode=mode)
    converted = image.convert("RGBA" if "A" in mode else "RGB")
    return np.asarray(converted), Layout(ORDERS[converted.mode], converted.mode, pil_mode=converted.mode)


def is_pil(obj: Any) -> bool:
    return _PILImage is not None and isinstance(obj, _PILImage.Image)


def check_array(a: Any, name: str = "image", order: Optional[str] = None,
                palette: Any = None) -> Tuple[np.ndarray, Layout]:
    """The array of an argument and its layout, or TypeError / ValueError."""
    if is_pil(a):
        if order is not None or palette is not None:
            raise TypeError(f"{name}: order and palette are taken from the Pillow image itself")
        return from_pil(a)
    if not isinstance(a, np.ndarray):
        raise TypeError(f"{name}: expected a numpy array or a Pillow image, got {type(a).__name__}")
    if a.dtype == bool:
        if a.ndim != 2:
            raise ValueError(f"{name}: a boolean (1-bit) image has shape (h, w), got {a.shape}")
        if order not in (None, "1") or palette is not None:
            raise ValueError(f"{name}: a boolean image takes no order or palette")
        return a, Layout(PX_BINARY, "1")
    if a.dtype != np.uint8:
        raise TypeError(f"{name}: expected dtype uint8 (or bool for 1-bit images), got {a.dtype}")
    if a.ndim == 3 and a.shape[2] == 1:
        a = a[:, :, 0]
    if a.ndim == 2:
        if palette is not None:
            if order not in (None, "P"):
                raise ValueError(f"{name}: an indexed image takes no channel order")
            return a, Layout(PX_INDEXED, "P", _palette_array(palette))
        if order not in (None, "L"):
            raise ValueError(f"{name}: a grey image of shape (h, w) takes no channel order {order!r}")
        return a, Layout(PX_GREY, "L")
    if a.ndim != 3 or a.shape[2] not in (3, 4):
        raise ValueError(f"{name}: expected shape (h, w), (h, w, 3) or (h, w, 4), got {a.shape}")
    if palette is not None:
        raise ValueError(f"{name}: a palette goes with an image of shape (h, w)")
    channels = a.shape[2]
    if order is None:
        order = "RGB" if channels == 3 else "RGBA"
    order = order.upper()
    if order not in ORDERS or len(order) != channels:
        valid = [o for o in ORDERS if len(o) == channels]
        raise ValueError(f"{name}: order {order!r} does not fit {channels} channels (one of {', '.join(valid)})")
    return a, Layout(ORDERS[order], order)


def _require_contiguous(a: np.ndarray, name: str) -> None:
    if not a.flags.c_contiguous:
        raise ValueError(f"{name}: the array is not C-contiguous; pass np.ascontiguousarray({name})")
    if a.shape[0] > 2**31 - 1 or a.shape[1] > 2**31 - 1:
        raise ValueError(f"{name}: too large for a bitmap")


def _fill_color_map(rec: BitmapRecord, layout: Layout, storage: Optional[ctypes.Array] = None) -> None:
    """Writes the colour map of a grey or indexed record: the palette, or the grey ramp."""
    if layout.pixel_type == PX_INDEXED:
        pal = layout.palette
        m = np.zeros(COLORMAP_BYTES, np.uint8)
        n = pal.shape[0]
        m[0:n], m[256:256 + n], m[512:512 + n] = pal[:, 0], pal[:, 1], pal[:, 2]
        rec.ColorCount = n
    elif layout.pixel_type == PX_GREY:
        ramp = np.arange(256, dtype=np.uint8)
        m = np.concatenate([ramp, ramp, ramp, np.zeros(256, np.uint8)])
        rec.ColorCount = 256
    else:
        return
    if storage is not None:
        ctypes.memmove(storage, m.ctypes.data, COLORMAP_BYTES)
        rec.ColorMap = ctypes.cast(storage, ctypes.POINTER(ctypes.c_uint8))
    elif rec.ColorMap:
        ctypes.memmove(rec.ColorMap, m.ctypes.data, COLORMAP_BYTES)


def _row_bytes(layout: Layout, width: int, channels: int) -> int:
    return (width + 7) // 8 if layout.pixel_type == PX_BINARY else width * channels


def _pixel_rows(a: np.ndarray, layout: Layout) -> np.ndarray:
    """The array as rows of bytes, as the record stores them."""
    if layout.pixel_type == PX_BINARY:
        return np.packbits(a, axis=1)
    return a.reshape(a.shape[0], -1)


class Wrapped:
    """A record that points at an array's own memory: only ever a source read
    with a destination, never handed over in place (the library would release
    its buffers)."""

    def __init__(self, a: np.ndarray, layout: Layout, name: str = "image"):
        _require_contiguous(a, name)
        width = a.shape[1]
        if layout.pixel_type == PX_BINARY:
            a = np.ascontiguousarray(np.packbits(a, axis=1))
        self._keep = a
        self._map = ctypes.create_string_buffer(COLORMAP_BYTES)
        rec = BitmapRecord()
        h, w = a.shape[0], width
        channels = 1 if a.ndim == 2 else a.shape[2]
        rec.PixelType = layout.pixel_type
        rec.Width, rec.Height = w, h
        rec.BytesPerLine = _row_bytes(layout, w, channels)
        rec.RowAlignment = 1
        rec.BitsPerComponent = 1 if layout.pixel_type == PX_BINARY else 8
        rec.ComponentsPerPixel = channels if layout.pixel_type != PX_BINARY else 1
        rec.BytesPerPixel = 0 if layout.pixel_type == PX_BINARY else channels
        rec.TransparentColorIndex = -1
        if layout.pixel_type == PX_BINARY:
            ctypes.memmove(self._map, bytes([0, 255] + [0] * 254 + [0, 255] + [0] * 254 + [0, 255] + [0] * 254), 768)
            rec.ColorMap = ctypes.cast(self._map, ctypes.POINTER(ctypes.c_uint8))
            rec.ColorCount = 2
        _fill_color_map(rec, layout, self._map)
        if a.size:
            rec.Data = ctypes.cast(ctypes.c_void_p(a.ctypes.data), ctypes.POINTER(ctypes.c_uint8))
        self.record = rec
        self.layout = layout

    def pointer(self):
        return ctypes.pointer(self.record)


class Closing:
    """Something released by close(), on leaving a with block or when collected."""

    def close(self) -> None:  # pragma: no cover - every subclass has its own
        raise NotImplementedError

    def __del__(self):
        self.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Owned(Closing):
    """A bitmap record of the base library holding a copy of an array (or a
    result); freed with zelFreeBitmap when closed or collected."""

    def __init__(self, ptr):
        if not ptr:
            raise MemoryError("the base library could not allocate a bitmap")
        self.ptr = ptr

    @classmethod
    def copy_of(cls, a: np.ndarray, layout: Layout) -> "Owned":
        h, w = a.shape[0], a.shape[1]
        channels = 1 if a.ndim == 2 else a.shape[2]
        owned = cls(_lib.zelAllockBitmap(layout.pixel_type, w, h, 1, None))
        rec = owned.ptr.contents
        _fill_color_map(rec, layout)
        if a.size:
            rows = _pixel_rows(a, layout)
            dst = np.ctypeslib.as_array(rec.Data, shape=(h, rec.BytesPerLine))
            dst[:, :rows.shape[1]] = rows
        return owned

    def close(self) -> None:
        if self.ptr:
            _lib.zelFreeBitmap(self.ptr)
            self.ptr = None


def to_array(ptr, order: Optional[str] = None) -> Tuple[np.ndarray, Layout]:
    """A copy of a record's pixels as an array and its layout. order, for
    colour records, asks for another channel order of the same channel count."""
    rec = ptr.contents
    h, w, t = rec.Height, rec.Width, rec.PixelType
    if rec.BitsPerComponent not in (1, 8):
        raise ValueError(f"a bitmap of {rec.BitsPerComponent} bits per component has no uint8 array form")
    channels = {PX_RGB: 3, PX_BGR: 3}.get(t, 4 if t in (PX_RGBA, PX_BGRA, PX_ARGB, PX_ABGR) else 1)
    row = (w + 7) // 8 if t == PX_BINARY else w * channels
    if h and w:
        raw = np.ctypeslib.as_array(rec.Data, shape=(h, rec.BytesPerLine))[:, :row].copy()
    else:
        raw = np.zeros((h, row), np.uint8)
    if rec.Origin & ORIGIN_BOTTOM_UP:
        raw = raw[::-1].copy()
    palette = None
    if t == PX_BINARY:
        arr = np.unpackbits(raw, axis=1, count=w).astype(bool) if w else np.zeros((h, 0), bool)
        layout = Layout(t, "1")
    elif channels == 1:
        arr = raw
        if t == PX_INDEXED:
            n = rec.ColorCount if 0 < rec.ColorCount <= 256 else 256
            m = np.ctypeslib.as_array(rec.ColorMap, shape=(COLORMAP_BYTES,)) if rec.ColorMap else None
            palette = (np.stack([m[0:n], m[256:256 + n], m[512:512 + n]], axis=1).copy() if m is not None
                       else np.stack([np.arange(n, dtype=np.uint8)] * 3, axis=1))
            layout = Layout(t, "P", palette)
        else:
            layout = Layout(PX_GREY, "L")
    else:
        arr = raw.reshape(h, w, channels)
        layout = Layout(t, TYPE_ORDER[t])
        if order is not None and order.upper() != layout.order:
            arr, layout = reorder(arr, layout, order.upper())
    return arr, layout


def reorder(arr: np.ndarray, layout: Layout, order: str) -> Tuple[np.ndarray, Layout]:
    if order not in ORDERS or len(order) != len(layout.order):
        raise ValueError(f"order {order!r} does not fit {len(layout.order)} channels")
    idx = [layout.order.index(ch) for ch in order]
    return np.ascontiguousarray(arr[:, :, idx]), Layout(ORDERS[order], order)


def expand_palette(arr: np.ndarray, layout: Layout) -> Tuple[np.ndarray, Layout]:
    pal = layout.palette
    full = np.zeros((256, 3), np.uint8)
    full[:pal.shape[0]] = pal
    return full[arr], Layout(PX_RGB, "RGB")


def present(arr: np.ndarray, layout: Layout, like: Optional[Layout], pil: bool):
    """What a function returns: the array (with its palette for indexed
    images), or a Pillow image when the caller passed one."""
    if pil and _PILImage is not None:
        if layout.pixel_type == PX_INDEXED:
            img = _PILImage.fromarray(arr, "P")
            img.putpalette(layout.palette.reshape(-1).tolist())
            return img
        if layout.pixel_type == PX_BINARY:
            return _PILImage.fromarray(arr)
        if layout.order not in ("L", "RGB", "RGBA"):
            arr, layout = reorder(arr, layout, "RGBA" if len(layout.order) == 4 else "RGB")
        return _PILImage.fromarray(arr, layout.order)
    if layout.pixel_type == PX_INDEXED:
        return arr, layout.palette
    return arr


def store_out(result: np.ndarray, out: Optional[np.ndarray]) -> np.ndarray:
    if out is None:
        return result
    if not isinstance(out, np.ndarray):
        raise TypeError("out: expected a numpy array")
    if out.shape != result.shape or out.dtype != result.dtype:
        raise ValueError(f"out: expected shape {result.shape} and dtype {result.dtype}, got {out.shape} {out.dtype}")
    out[...] = result
    return out
