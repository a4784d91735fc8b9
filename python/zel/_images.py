# SPDX-License-Identifier: MIT
"""Images (numpy arrays, indexed arrays, Pillow images) as bitmap records
over their own memory, and the library's result bitmaps as arrays over the
library's memory.

No copy is made that the caller did not ask for: a source array whose pixels
are unit-strided (C-contiguous, a crop, rows with padding) is handed to the
library by pointer and row stride; a result is the base library's own buffer
wrapped as an array, freed by the base library when the array dies. Only
arrays that cannot be described by a row stride (a channel slice, negative
strides, Fortran order) and one-bit images (packed eight pixels a byte) are
copied, once.
"""
from __future__ import annotations

import ctypes
import sys
from typing import Any, Callable, Dict, NamedTuple, Optional, Protocol, Tuple, TypeVar, Union, cast

import numpy as np
from numpy.typing import NDArray

from . import _lib
from ._records import (BitmapRecord, COLORMAP_BYTES, ORIGIN_BOTTOM_UP, PX_ABGR, PX_ARGB, PX_BGR, PX_BGRA, PX_BINARY,
                       PX_GREY, PX_INDEXED, PX_RGB, PX_RGBA)
from .errors import error, parameter_error, type_error

# Channel orders of 3- and 4-channel arrays and the pixel type of each.
ORDERS = {"RGB": PX_RGB, "BGR": PX_BGR, "RGBA": PX_RGBA, "BGRA": PX_BGRA, "ARGB": PX_ARGB, "ABGR": PX_ABGR}
TYPE_ORDER = {v: k for k, v in ORDERS.items()}
_INT32_MAX = 2**31 - 1

try:  # Pillow is optional
    from PIL import Image as _PILImage  # type: ignore[import]
except ImportError:  # pragma: no cover - without Pillow
    _PILImage = None


class Indexed(NamedTuple):
    """An indexed image: (h, w) uint8 indices into an (n, 3) uint8 palette
    (1 <= n <= 256). Operations take one and return one."""
    indices: NDArray[np.uint8]
    palette: NDArray[np.uint8]


class PillowImage(Protocol):
    """What the package needs of a Pillow image (PIL.Image.Image)."""

    @property
    def mode(self) -> str: ...

    @property
    def size(self) -> Tuple[int, int]: ...


#: An image argument; every operation returns the kind it was given.
ImageT = TypeVar("ImageT", NDArray[Any], Indexed, PillowImage)
ArrayOut = Union[NDArray[Any], Indexed, None]

# Pillow modes the package does not pass on, with the conversion to call.
_PIL_REFUSED = {
    "I;16": "zel.to_uint8(np.asarray(image)) (16-bit values scaled to 8 bits), or zel.save() for the 16 bits",
    "I": "zel.to_uint8(np.asarray(image), max_value=...) with the range the values use",
    "F": "zel.to_uint8(np.asarray(image), max_value=...) with the range the values use (1.0 or 255.0)",
    "LA": "image.convert('RGBA') (grey and alpha as RGBA)",
    "PA": "image.convert('RGBA')",
    "La": "image.convert('RGBA')",
    "RGBa": "image.convert('RGBA')",
    "CMYK": "image.convert('RGB')",
    "YCbCr": "image.convert('RGB')",
    "LAB": "image.convert('RGB')",
    "HSV": "image.convert('RGB')",
    "RGBX": "image.convert('RGB')",
}


class Layout(NamedTuple):
    """What an array stands for: pixel type, order name ("L", "P", "1",
    "RGB" ...) and bits per component (1, 8 or 16)."""
    pixel_type: int
    order: str
    bits: int = 8

    @property
    def channels(self) -> int:
        return len(self.order) if len(self.order) >= 3 else 1


def is_pil(obj: Any) -> bool:
    return _PILImage is not None and isinstance(obj, _PILImage.Image)


def _palette(p: Any, operation: str) -> NDArray[np.uint8]:
    a = np.asarray(p)
    if a.ndim != 2 or a.shape[1] != 3 or not 1 <= a.shape[0] <= 256:
        raise parameter_error(operation, "palette", f"expected shape (n, 3) with 1 <= n <= 256, got {a.shape}")
    if a.dtype != np.uint8:
        if not np.issubdtype(a.dtype, np.integer) or a.size and (a.min() < 0 or a.max() > 255):
            raise type_error(operation, "palette", "expected uint8 values 0 .. 255")
        a = a.astype(np.uint8)
    return a


def _from_pil(image: Any, operation: str, name: str, sixteen: bool) -> Tuple[Any, Layout, Optional[NDArray[np.uint8]]]:
    mode = image.mode
    if mode == "1":
        return np.asarray(image, dtype=bool), Layout(PX_BINARY, "1", 1), None
    if mode in ("L", "RGB", "RGBA"):
        return np.asarray(image), Layout(PX_GREY if mode == "L" else ORDERS[mode], mode), None
    if mode == "P":
        pal = np.asarray(image.getpalette("RGB") or [0, 0, 0], np.uint8).reshape(-1, 3)[:256]
        return np.asarray(image), Layout(PX_INDEXED, "P"), pal
    if sixteen and mode.startswith("I;16"):
        a = np.asarray(image).astype("=u2", copy=False)
        return a, Layout(PX_GREY, "L", 16), None
    key = "I;16" if mode.startswith("I;16") else mode
    hint = _PIL_REFUSED.get(key, "image.convert('RGB') or image.convert('RGBA')")
    raise type_error(operation, name, f"a Pillow image of mode {mode!r} is not taken; call {hint} first")


def _layout_of(a: NDArray[Any], operation: str, name: str, order: Optional[str], sixteen: bool) -> Layout:
    if a.dtype == bool:
        if a.ndim != 2:
            raise parameter_error(operation, name, f"a boolean (1-bit) image has shape (h, w), got {a.shape}")
        if order not in (None, "1"):
            raise parameter_error(operation, "order", "a boolean image takes no channel order")
        return Layout(PX_BINARY, "1", 1)
    if a.dtype == np.uint8:
        bits = 8
    elif a.dtype == np.uint16 and sixteen:
        bits = 16
    else:
        hint = "zel.to_uint8(image)" if a.dtype == np.uint16 else \
            "zel.to_uint8(image, max_value=...) with the range the values use"
        raise type_error(operation, name, f"dtype {a.dtype} is not taken (the operations work on 8 bits per "
                         f"component); call {hint} first")
    if a.ndim == 2:
        if order not in (None, "L"):
            raise parameter_error(operation, "order", f"a grey image of shape (h, w) takes no channel order {order!r}")
        return Layout(PX_GREY, "L", bits)
    if a.ndim != 3 or a.shape[2] not in (3, 4):
        raise parameter_error(operation, name, f"expected shape (h, w), (h, w, 3) or (h, w, 4), got {a.shape}")
    channels = a.shape[2]
    want = (order or ("RGB" if channels == 3 else "RGBA")).upper()
    if want not in ORDERS or len(want) != channels:
        valid = ", ".join(o.lower() for o in ORDERS if len(o) == channels)
        raise parameter_error(operation, "order", f"{order!r} does not fit {channels} channels (one of {valid})")
    return Layout(ORDERS[want], want, bits)


def _unit_strided(a: NDArray[Any], channels: int) -> bool:
    """Whether the record can describe the array as it lies: pixels and
    components at unit strides, rows a positive stride apart."""
    item = a.itemsize
    if a.shape[0] == 0 or a.shape[1] == 0:
        return True
    pixel = item * channels
    if a.strides[1] != pixel and a.shape[1] > 1:
        return False
    if a.ndim == 3 and a.strides[2] != item:
        return False
    row = a.strides[0]
    if a.shape[0] > 1 and not (a.shape[1] * pixel <= row <= _INT32_MAX):
        return False
    # A record holds Height x BytesPerLine bytes from Data: the last row's
    # stride must lie inside the memory the array is a view of (a crop that
    # ends at the last row and cuts columns off would reach past it).
    root = a
    while isinstance(root.base, np.ndarray):
        root = root.base
    end = a.ctypes.data + (a.shape[0] * row if a.shape[0] > 1 else a.shape[1] * pixel)
    return bool(a.flags.aligned) and end <= np.byte_bounds(root)[1]


def _color_map(storage: Any, layout: Layout, palette: Optional[NDArray[np.uint8]]) -> int:
    """Writes the colour map of a grey, indexed or one-bit record into
    storage (1024 bytes); returns the colour count."""
    m = np.frombuffer(storage, np.uint8, COLORMAP_BYTES)
    if layout.pixel_type == PX_BINARY:
        m[[1, 257, 513]] = 255
        return 2
    # The grey ramp, as the base library's allocator gives it, under the
    # palette's entries: what the histogram operations see beyond them.
    ramp = np.arange(256, dtype=np.uint8)
    m[0:256], m[256:512], m[512:768] = ramp, ramp, ramp
    if layout.pixel_type == PX_INDEXED and palette is not None:
        n = palette.shape[0]
        m[0:n], m[256:256 + n], m[512:512 + n] = palette[:, 0], palette[:, 1], palette[:, 2]
        return n
    return 256


class Source:
    """A bitmap record over an image argument's pixels.

    ``kind`` is "array", "indexed" or "pil"; ``array`` the pixels the record
    describes (the caller's own array when ``shared``, else its one copy);
    ``palette`` the palette of an indexed image."""

    def __init__(self, image: Any, operation: str, order: Optional[str] = None, *, name: str = "image",
                 sixteen: bool = False):
        self.palette: Optional[NDArray[np.uint8]] = None
        self.pil_info: Dict[str, Any] = {}
        if is_pil(image):
            if order is not None:
                raise parameter_error(operation, "order", "a Pillow image's channel order is its mode")
            self.kind = "pil"
            self.pil_info = dict(image.info)
            a, self.layout, self.palette = _from_pil(image, operation, name, sixteen)
        elif isinstance(image, Indexed):
            self.kind = "indexed"
            a = image.indices
            if not isinstance(a, np.ndarray) or a.dtype != np.uint8 or a.ndim != 2:
                raise type_error(operation, name, "the indices of an indexed image are a (h, w) uint8 array")
            if order not in (None, "P"):
                raise parameter_error(operation, "order", "an indexed image takes no channel order")
            self.palette = _palette(image.palette, operation)
            self.layout = Layout(PX_INDEXED, "P")
        elif isinstance(image, np.ndarray):
            self.kind = "array"
            a = image
            if a.ndim == 3 and a.shape[2] == 1:
                a = a[:, :, 0]
            self.layout = _layout_of(a, operation, name, order, sixteen)
        else:
            raise type_error(operation, name, "expected a numpy array, a zel.Indexed or a Pillow image, "
                             f"got {type(image).__name__}")
        if a.shape[0] > _INT32_MAX or a.shape[1] > _INT32_MAX:
            raise parameter_error(operation, name, f"{a.shape[1]} x {a.shape[0]} is too large for a bitmap")
        layout = self.layout
        self.shared = layout.pixel_type != PX_BINARY and _unit_strided(a, layout.channels)
        if not self.shared and layout.pixel_type != PX_BINARY:
            a = np.ascontiguousarray(a)
        if a.dtype.byteorder == (">" if sys.byteorder == "little" else "<"):
            a, self.shared = a.astype(a.dtype.newbyteorder("=")), False
        self.array = a
        h, w = a.shape[0], a.shape[1]
        rec = BitmapRecord()
        rec.PixelType, rec.Width, rec.Height, rec.RowAlignment = layout.pixel_type, w, h, 1
        rec.BitsPerComponent = layout.bits
        rec.ComponentsPerPixel = layout.channels
        rec.BytesPerPixel = 0 if layout.pixel_type == PX_BINARY else layout.channels * a.itemsize
        rec.TransparentColorIndex = -1
        if layout.pixel_type == PX_BINARY:
            pixels = np.packbits(a, axis=1) if w else np.zeros((h, 0), np.uint8)
            rec.BytesPerLine = (w + 7) // 8
        else:
            pixels = a
            rec.BytesPerLine = a.strides[0] if h > 1 else w * layout.channels * a.itemsize
        self._pixels = pixels
        if w and h:
            rec.Data = ctypes.cast(ctypes.c_void_p(pixels.ctypes.data), ctypes.POINTER(ctypes.c_uint8))
        if layout.pixel_type in (PX_GREY, PX_INDEXED, PX_BINARY):
            self._map = ctypes.create_string_buffer(COLORMAP_BYTES)
            rec.ColorCount = _color_map(self._map, layout, self.palette)
            rec.ColorMap = ctypes.cast(self._map, ctypes.POINTER(ctypes.c_uint8))
            transparency = self.pil_info.get("transparency")
            if layout.pixel_type == PX_INDEXED and isinstance(transparency, int) and 0 <= transparency < 256:
                rec.TransparentColorIndex = transparency
        self.record = rec

    def pointer(self) -> Any:
        return ctypes.pointer(self.record)

    def written_back(self, target: NDArray[Any]) -> None:
        """After an operation changed the record's pixels in place: copies
        them into target when the record did not point at target itself."""
        if self.layout.pixel_type == PX_BINARY:
            w = self.array.shape[1]
            np.copyto(target, np.unpackbits(self._pixels, axis=1, count=w).astype(bool))
        elif not self.shared:
            np.copyto(target, self.array)


class _BaseBitmap:
    """Owns a record of the base library; the arrays made over its pixels
    hold this object, which frees the record when the last of them dies."""

    def __init__(self, ptr: Any):
        self.ptr = ptr
        self.__array_interface__: Dict[str, Any] = {}

    def __del__(self) -> None:
        free = getattr(_lib, "zelFreeBitmap", None)
        if self.ptr and free is not None:
            free(self.ptr)
            self.ptr = None


def result_of(ptr: Any, operation: str) -> Tuple[NDArray[Any], Layout, Optional[NDArray[np.uint8]]]:
    """A new record of the base library as an array over its own pixels (the
    array owns the record) with its layout and palette; one-bit and
    bottom-up records are copied and freed at once."""
    owner = _BaseBitmap(ptr)
    rec = ptr.contents
    h, w, t, bits = rec.Height, rec.Width, rec.PixelType, rec.BitsPerComponent
    palette = None
    if t == PX_INDEXED:
        n = rec.ColorCount if 0 < rec.ColorCount <= 256 else 256
        if rec.ColorMap:
            m = np.ctypeslib.as_array(rec.ColorMap, shape=(COLORMAP_BYTES,))
            palette = np.stack([m[0:n], m[256:256 + n], m[512:512 + n]], axis=1).copy()
        else:
            palette = np.repeat(np.arange(n, dtype=np.uint8)[:, None], 3, axis=1)
    if t == PX_BINARY:
        layout = Layout(t, "1", 1)
        if not (w and h):
            return np.zeros((h, w), bool), layout, None
        raw = np.ctypeslib.as_array(rec.Data, shape=(h, rec.BytesPerLine))
        arr = np.unpackbits(raw, axis=1, count=w).astype(bool)
        return (arr[::-1].copy() if rec.Origin & ORIGIN_BOTTOM_UP else arr), layout, None
    if t in TYPE_ORDER:
        layout = Layout(t, TYPE_ORDER[t], bits)
    elif t in (PX_GREY, PX_INDEXED):
        layout = Layout(t, "L" if t == PX_GREY else "P", bits)
    else:
        raise error(50, operation, detail=f"the result has pixel type {t}, which has no array form")
    if bits not in (8, 16):
        raise error(50, operation, detail=f"the result has {bits} bits per component")
    item = bits // 8
    c = layout.channels
    shape: Tuple[int, ...] = (h, w) if c == 1 else (h, w, c)
    dtype: np.dtype[Any] = np.dtype(np.uint8) if item == 1 else np.dtype("=u2")
    if not (w and h):
        return np.zeros(shape, dtype), layout, palette
    strides: Tuple[int, ...] = (rec.BytesPerLine, item * c) if c == 1 else (rec.BytesPerLine, item * c, item)
    owner.__array_interface__ = {"shape": shape, "typestr": dtype.str, "strides": strides, "version": 3,
                                 "data": (ctypes.addressof(rec.Data.contents), False)}
    arr = np.asarray(owner)
    if rec.Origin & ORIGIN_BOTTOM_UP:
        arr = arr[::-1].copy()
    return arr, layout, palette


def reorder(arr: NDArray[Any], layout: Layout, order: str) -> Tuple[NDArray[Any], Layout]:
    """The pixels in another channel order of the same channel count (a copy)."""
    order = order.upper()
    if order == layout.order:
        return arr, layout
    if order not in ORDERS or len(order) != len(layout.order):
        raise parameter_error("", "order", f"{order!r} does not fit {len(layout.order)} channels")
    idx = [layout.order.index(ch) for ch in order]
    return np.ascontiguousarray(arr[:, :, idx]), Layout(ORDERS[order], order, layout.bits)


def present(arr: NDArray[Any], layout: Layout, palette: Optional[NDArray[np.uint8]], src: Source) -> Any:
    """What a function returns for a source of the given kind."""
    if src.kind == "pil":
        assert _PILImage is not None
        if layout.pixel_type == PX_INDEXED:
            img = _PILImage.fromarray(np.ascontiguousarray(arr), "P")
            img.putpalette(np.ascontiguousarray(palette).reshape(-1).tolist())
            if "transparency" in src.pil_info:
                img.info["transparency"] = src.pil_info["transparency"]
            return img
        if layout.pixel_type == PX_BINARY:
            return _PILImage.fromarray(arr)
        if layout.order not in ("L", "RGB", "RGBA"):
            arr, layout = reorder(arr, layout, "RGBA" if layout.channels == 4 else "RGB")
        return _PILImage.fromarray(np.ascontiguousarray(arr), layout.order)
    if src.kind == "indexed" or layout.pixel_type == PX_INDEXED:
        assert palette is not None
        return Indexed(arr, palette)
    return arr


def _target(image: Any, src: Source, operation: str, out: ArrayOut, inplace: bool) -> Optional[Any]:
    """The array (or indexed image) a result is written into, checked."""
    if inplace:
        if out is not None:
            raise parameter_error(operation, "inplace", "inplace=True and out= exclude each other")
        if src.kind == "pil":
            raise parameter_error(operation, "inplace", "a Pillow image is not changed in place; use the result")
        out, name = image, "image"
    elif out is None:
        return None
    else:
        name = "out"
    arrays = [out.indices, out.palette] if isinstance(out, Indexed) else [out]
    if not all(isinstance(a, np.ndarray) for a in arrays):
        raise type_error(operation, name, "expected a numpy array (a zel.Indexed of arrays for an indexed image)")
    if isinstance(out, Indexed) != (src.layout.pixel_type == PX_INDEXED):
        raise parameter_error(operation, name, "an indexed image is written into a zel.Indexed, others into arrays")
    for a in arrays:
        if not a.flags.writeable:
            raise parameter_error(operation, name, "the array is read-only")
    pixels = arrays[0]
    if pixels.dtype != src.array.dtype:
        raise parameter_error(operation, name, f"expected dtype {src.array.dtype}, got {pixels.dtype}")
    return out


def _store(target: Any, arr: NDArray[Any], palette: Optional[NDArray[np.uint8]], operation: str,
           name: str) -> None:
    pixels = target.indices if isinstance(target, Indexed) else target
    if pixels.shape != arr.shape and not (pixels.ndim == 3 and pixels.shape[2] == 1 and pixels.shape[:2] == arr.shape):
        raise parameter_error(operation, name, f"expected shape {arr.shape}, got {pixels.shape}")
    if isinstance(target, Indexed):
        # The result's palette may have more entries than the target's (the
        # histogram operations count 256); those the indices use must fit.
        assert palette is not None
        n = target.palette.shape[0]
        if target.palette.ndim != 2 or target.palette.shape[1] != 3 or palette.shape[0] < n or \
                (palette.shape[0] > n and arr.size and int(arr.max()) >= n):
            raise parameter_error(operation, name, f"the palette of the result has {palette.shape[0]} entries, "
                                  f"which do not fit a palette of shape {target.palette.shape}")
        np.copyto(target.palette, palette[:n])
    np.copyto(pixels, arr.reshape(pixels.shape))


def run_frame(operation: str, image: ImageT, call: Callable[[Any, Any], Any], *, out: ArrayOut = None,
              inplace: bool = False, order: Optional[str] = None, parameter: str = "",
              indices_meaningful: bool = True, strict: bool = True) -> ImageT:
    """Runs call(source, destination) for an operation that makes a new
    bitmap: the source is read where it lies; the result is the library's
    buffer, wrapped (no out), or copied into the target (out= or in place)
    and freed. parameter names the argument a code 16 is about.

    indices_meaningful False (the neighbourhood filters): with strict, an
    indexed image is refused, since the filter would mix palette indices."""
    src = Source(image, operation, order)
    if strict and not indices_meaningful and src.layout.pixel_type == PX_INDEXED:
        hint = "image.convert('RGB')" if src.kind == "pil" else "zel.expand_palette(image)"
        raise type_error(operation, "image", "a filter on an indexed image would mix palette indices; call "
                         f"{hint} first, or pass strict=False to filter the indices as the library does")
    target = _target(image, src, operation, out, inplace)
    dst = ctypes.POINTER(BitmapRecord)()
    code = int(call(src.pointer(), ctypes.byref(dst)))
    if code != 0:
        if dst:
            _lib.zelFreeBitmap(dst)
        raise error(code, operation, parameter if code == 16 else "")
    arr, layout, palette = result_of(dst, operation)
    if target is None:
        return cast(ImageT, present(arr, layout, palette, src))
    _store(target, arr, palette, operation, "image" if inplace else "out")
    return cast(ImageT, target)


def run_in_place(operation: str, image: ImageT, call: Callable[[Any], Any], *, out: ArrayOut = None,
                 inplace: bool = False, order: Optional[str] = None, parameter: str = "") -> ImageT:
    """Runs call(bitmap) for an operation that changes its bitmap in place
    (drawing, text, HLS and sepia): on the caller's array itself (inplace),
    on out= after the source is copied into it, or on a new bitmap of the
    base library holding a copy of the source, which becomes the result."""
    src = Source(image, operation, order)
    target = _target(image, src, operation, out, inplace)
    if target is not None:
        pixels = target.indices if isinstance(target, Indexed) else target
        if target is not image:
            _store(target, src.array, src.palette, operation, "out")
        tsrc = Source(target, operation, order if src.layout.channels >= 3 else None, name="out")
        code = int(call(tsrc.pointer()))
        if code != 0:
            raise error(code, operation, parameter if code == 16 else "")
        tsrc.written_back(pixels)
        return cast(ImageT, target)
    lay = src.layout
    h, w = src.array.shape[0], src.array.shape[1]
    ptr = _lib.zelAllockBitmapEx(lay.pixel_type, w, h, 1, lay.bits)
    if not ptr:
        raise error(5, operation, detail="the base library could not allocate the result bitmap")
    owner = _BaseBitmap(ptr)
    rec = ptr.contents
    if w and h:
        rows = np.ctypeslib.as_array(rec.Data, shape=(h, rec.BytesPerLine))
        if lay.pixel_type == PX_BINARY:
            rows[:, :src.record.BytesPerLine] = src._pixels
        else:
            rows[:, :w * lay.channels * src.array.itemsize] = src.array.reshape(h, -1).view(np.uint8)
    if rec.ColorMap:
        ctypes.memmove(rec.ColorMap, src.record.ColorMap, COLORMAP_BYTES)
        rec.ColorCount = src.record.ColorCount
    rec.TransparentColorIndex = src.record.TransparentColorIndex
    code = int(call(ptr))
    if code != 0:
        raise error(code, operation, parameter if code == 16 else "")
    owner.ptr = None  # result_of takes the record over
    arr, layout, palette = result_of(ptr, operation)
    return cast(ImageT, present(arr, layout, palette, src))


def expand_palette(image: Indexed) -> NDArray[np.uint8]:
    """An indexed image as an (h, w, 3) RGB array (indices beyond the
    palette are black)."""
    pal = _palette(image.palette, "expand_palette")
    full = np.zeros((256, 3), np.uint8)
    full[:pal.shape[0]] = pal
    return full[np.asarray(image.indices, np.uint8)]


def to_uint8(image: NDArray[Any], max_value: Optional[float] = None) -> NDArray[np.uint8]:
    """An array of another dtype as uint8, by one documented rule: values
    0 .. max_value map linearly onto 0 .. 255, rounded to nearest
    (v * 255 / max_value + 0.5, truncated), values outside clamped.

    max_value defaults to 65535 for uint16, 1 for bool and 255 for uint8
    (returned as it is); other dtypes (int32, float) must name it, since
    their range is not known (1.0 or 255.0 for float images, for example).
    NaN is refused."""
    a = np.asarray(image)
    if a.dtype == np.uint8 and max_value in (None, 255):
        return a
    if max_value is None:
        if a.dtype == np.uint16:
            max_value = 65535
        elif a.dtype == bool:
            max_value = 1
        else:
            raise type_error("to_uint8", "max_value", f"an array of dtype {a.dtype} needs max_value, the value "
                             "that becomes 255")
    if not max_value > 0:
        raise parameter_error("to_uint8", "max_value", f"must be above 0, got {max_value}")
    f = a.astype(np.float64)
    if np.isnan(f).any():
        raise parameter_error("to_uint8", "image", "holds NaN")
    scaled: NDArray[np.uint8] = np.clip(np.floor(f * (255.0 / max_value) + 0.5), 0, 255).astype(np.uint8)
    return scaled
