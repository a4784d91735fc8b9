# SPDX-License-Identifier: MIT
"""Files, packed DIBs, DIB sections, device-dependent bitmaps, the clipboard,
screen capture and the lossless JPEG transform."""
from __future__ import annotations

import ctypes
import os
from typing import Any, Literal, Optional, Tuple, Union, overload

import numpy as np

from . import _lib
from ._colors import ColorLike, parse_color
from numpy.typing import NDArray

from ._images import Indexed, Source, expand_palette, reorder, result_of
from ._records import COLORMAP_BYTES, PX_BINARY, BitmapRecord, WorkRegion, ZelBitmapInfo
from .errors import check, parameter_error

PathLike = Union[str, "os.PathLike[str]"]
Image = Union[NDArray[Any], Indexed]


def _two_colours(ptr: Any) -> Optional[NDArray[np.uint8]]:
    """The colour map of a 1-bit record when it is not black then white
    (a file's own two table colours, or white then black), else None."""
    rec = ptr.contents
    if rec.PixelType != PX_BINARY or not rec.ColorMap:
        return None
    m = np.ctypeslib.as_array(rec.ColorMap, shape=(COLORMAP_BYTES,))
    palette = np.stack([m[0:2], m[256:258], m[512:514]], axis=1).copy()
    return None if (palette == [[0, 0, 0], [255, 255, 255]]).all() else palette


def _image_result(ptr: Any, operation: str, order: Optional[str], keep_palette: bool) -> Image:
    """An array over a new record of the base library: a colour array in
    the order asked for (default RGB or RGBA), an indexed result as a
    zel.Indexed with keep_palette, else expanded to RGB. A 1-bit image is a
    boolean array when its two colours are black and white; other colours
    (or white then black) make it an indexed image of those two colours."""
    two = _two_colours(ptr)
    arr, layout, palette = result_of(ptr, operation)
    if two is not None:
        arr, palette = arr.astype(np.uint8), two
    if palette is not None:
        indexed = Indexed(arr, palette)
        return indexed if keep_palette else expand_palette(indexed)
    if layout.channels >= 3:
        want = (order or ("RGB" if layout.channels == 3 else "RGBA")).upper()
        arr, layout = reorder(arr, layout, want)
    return arr


def _out_record() -> Any:
    return ctypes.POINTER(BitmapRecord)()


class Closing:
    """Something released by close(), on leaving a with block or when collected."""

    def close(self) -> None:  # pragma: no cover - every subclass has its own
        raise NotImplementedError

    def __del__(self) -> None:
        self.close()

    def __enter__(self) -> Any:
        return self

    def __exit__(self, *exc: Any) -> None:
        self.close()


class GdiBitmap(Closing):
    """A DIB section or device-dependent bitmap handle that zel made; deleted
    by close() (or when collected). ``info`` holds GetObject's facts."""

    def __init__(self, handle: Optional[int]):
        self.handle = handle
        self.info = ZelBitmapInfo()
        _lib.GetObject(handle, ctypes.sizeof(self.info), ctypes.byref(self.info))

    @property
    def width(self) -> int:
        return int(self.info.bmWidth)

    @property
    def height(self) -> int:
        return int(self.info.bmHeight)

    @property
    def bits_per_pixel(self) -> int:
        return int(self.info.bmBitsPixel)

    def to_array(self, order: Optional[str] = None, keep_palette: bool = False) -> Image:
        """The bitmap's pixels read back (zelConvertDDBIntoBitmap)."""
        return from_ddb(self, order=order, keep_palette=keep_palette)

    def close(self) -> None:
        if self.handle:
            _lib.DeleteObject(self.handle)
            self.handle = None


def _block_bytes(block: Any) -> bytes:
    p = _lib.GlobalLock(block)
    try:
        return ctypes.string_at(p, _lib.GlobalSize(block)) if p else b""
    finally:
        if p:
            _lib.GlobalUnlock(block)
        _lib.GlobalFree(block)


def _to_block(data: Any) -> Any:
    buf = memoryview(data).cast("B")
    block = _lib.GlobalAlloc(0x0042, len(buf))  # movable and zeroed
    if not block:
        raise MemoryError("a global memory block could not be allocated")
    p = _lib.GlobalLock(block)
    if len(buf):
        ctypes.memmove(p, (ctypes.c_char * len(buf)).from_buffer_copy(buf), len(buf))
    _lib.GlobalUnlock(block)
    return block


def to_dib(image: Any, *, order: Optional[str] = None) -> bytes:
    """The image as a packed DIB (BITMAPINFOHEADER, colour table, rows), as bytes."""
    src = Source(image, "zelConvertBitmapIntoDIB", order)
    block = ctypes.c_void_p()
    check(_lib.zelConvertBitmapIntoDIB(src.pointer(), ctypes.byref(block)), "zelConvertBitmapIntoDIB")
    return _block_bytes(block)


@overload
def from_dib(data: Any, *, order: Optional[str] = ..., keep_palette: Literal[False] = ...) -> NDArray[Any]: ...


@overload
def from_dib(data: Any, *, order: Optional[str] = ..., keep_palette: bool) -> Image: ...


def from_dib(data: Any, *, order: Optional[str] = None, keep_palette: bool = False) -> Image:
    """An image from a packed DIB (bytes-like). The bytes are copied into a
    global memory block and read through it, so no read goes past them.

    order: channel order of a returned colour array (default "rgb" or "rgba").
    keep_palette: return an indexed result as a zel.Indexed instead of RGB."""
    block = _to_block(data)
    out = _out_record()
    try:
        check(_lib.zelConvertDIBIntoBitmap(block, ctypes.byref(out)), "zelConvertDIBIntoBitmap")
    finally:
        _lib.GlobalFree(block)
    return _image_result(out, "zelConvertDIBIntoBitmap", order, keep_palette)


@overload
def from_dib_memory(data: Any, *, order: Optional[str] = ..., keep_palette: Literal[False] = ...) -> NDArray[Any]: ...


@overload
def from_dib_memory(data: Any, *, order: Optional[str] = ..., keep_palette: bool) -> Image: ...


def from_dib_memory(data: Any, *, order: Optional[str] = None, keep_palette: bool = False) -> Image:
    """zelConvertDIBMemoryIntoBitmap on a copy of the bytes in a global block
    (the library bounds the read by the block). Keywords as from_dib()."""
    block = _to_block(data)
    out = _out_record()
    try:
        p = _lib.GlobalLock(block)
        try:
            check(_lib.zelConvertDIBMemoryIntoBitmap(p, ctypes.byref(out)), "zelConvertDIBMemoryIntoBitmap")
        finally:
            _lib.GlobalUnlock(block)
    finally:
        _lib.GlobalFree(block)
    return _image_result(out, "zelConvertDIBMemoryIntoBitmap", order, keep_palette)


def to_dib_section(image: Any, *, order: Optional[str] = None) -> GdiBitmap:
    """A DIB section holding the image's pixels (a GdiBitmap; close() deletes it)."""
    src = Source(image, "zelConvertBitmapIntoDIBSection", order)
    h = ctypes.c_void_p()
    check(_lib.zelConvertBitmapIntoDIBSection(src.pointer(), ctypes.byref(h)), "zelConvertBitmapIntoDIBSection")
    return GdiBitmap(h.value)


def to_ddb(image: Any, background: Optional[ColorLike] = None, *, order: Optional[str] = None) -> GdiBitmap:
    """A device-dependent bitmap of the image (a GdiBitmap). With background,
    4-channel pixels are blended over that colour by their alpha."""
    src = Source(image, "zelConvertBitmapIntoDDB", order)
    h = ctypes.c_void_p()
    if background is None:
        check(_lib.zelConvertBitmapIntoDDB(src.pointer(), ctypes.byref(h)), "zelConvertBitmapIntoDDB")
    else:
        rec = parse_color(background, "background", "to_ddb")
        check(_lib.zelConvertBitmapIntoDDBEx(src.pointer(), ctypes.byref(h), ctypes.byref(rec)),
              "zelConvertBitmapIntoDDBEx")
    return GdiBitmap(h.value)


@overload
def from_ddb(bitmap: Union[GdiBitmap, int], *, order: Optional[str] = ...,
             keep_palette: Literal[False] = ...) -> NDArray[Any]: ...


@overload
def from_ddb(bitmap: Union[GdiBitmap, int], *, order: Optional[str] = ..., keep_palette: bool) -> Image: ...


def from_ddb(bitmap: Union[GdiBitmap, int], *, order: Optional[str] = None, keep_palette: bool = False) -> Image:
    """The pixels of a device-dependent bitmap or DIB section. Keywords as from_dib()."""
    handle = bitmap.handle if isinstance(bitmap, GdiBitmap) else bitmap
    out = _out_record()
    check(_lib.zelConvertDDBIntoBitmap(handle, ctypes.byref(out)), "zelConvertDDBIntoBitmap")
    return _image_result(out, "zelConvertDDBIntoBitmap", order, keep_palette)


def _path(path: PathLike) -> bytes:
    return os.fsencode(os.fspath(path))


def load_into_dib(path: PathLike) -> bytes:
    """An image file as a packed DIB (bytes)."""
    block = ctypes.c_void_p()
    check(_lib.zelLoadBitmapIntoDIB(_path(path), ctypes.byref(block), None, None), "zelLoadBitmapIntoDIB",
          os.fspath(path))
    return _block_bytes(block)


def load_into_dib_section(path: PathLike) -> GdiBitmap:
    """An image file as a DIB section (GdiBitmap)."""
    h = ctypes.c_void_p()
    check(_lib.zelLoadBitmapIntoDIBSection(_path(path), ctypes.byref(h), None, None), "zelLoadBitmapIntoDIBSection",
          os.fspath(path))
    return GdiBitmap(h.value)


def load_into_ddb(path: PathLike) -> GdiBitmap:
    """An image file as a device-dependent bitmap (GdiBitmap)."""
    h = ctypes.c_void_p()
    check(_lib.zelLoadBitmapIntoDDB(_path(path), ctypes.byref(h), None, None), "zelLoadBitmapIntoDDB",
          os.fspath(path))
    return GdiBitmap(h.value)


def clipboard_export(image: Any, *, order: Optional[str] = None) -> None:
    """Puts the image on the clipboard as a packed DIB."""
    src = Source(image, "zelExportIntoClipboard", order)
    check(_lib.zelExportIntoClipboard(src.pointer()), "zelExportIntoClipboard")


@overload
def clipboard_import(*, order: Optional[str] = ..., keep_palette: Literal[False] = ...) -> NDArray[Any]: ...


@overload
def clipboard_import(*, order: Optional[str] = ..., keep_palette: bool) -> Image: ...


def clipboard_import(*, order: Optional[str] = None, keep_palette: bool = False) -> Image:
    """The image on the clipboard (SystemStepError when there is none).
    Keywords as from_dib()."""
    out = _out_record()
    check(_lib.zelImportFromClipboard(ctypes.byref(out)), "zelImportFromClipboard")
    return _image_result(out, "zelImportFromClipboard", order, keep_palette)


def capture(window: Optional[int] = None, area: Optional[Tuple[int, int, int, int]] = None, *,
            order: Optional[str] = None) -> Image:
    """Captures the screen: the whole screen, an X11 window (its id) or an
    area (x, y, width, height) of the screen or of the window's client area.
    Linux needs an X display (DISPLAY)."""
    stand_in = None
    if window is not None:
        if _lib.WindowFromX11 is None:
            raise TypeError("capture: window: X11 window ids are taken on Linux only")
        stand_in = _lib.WindowFromX11(int(window))
        if not stand_in:
            raise parameter_error("capture", "window", f"no X11 window {window} on the display")
    region = None
    if area is not None:
        try:
            region = WorkRegion(*(int(v) for v in area))
        except TypeError:
            raise TypeError("capture: area: expected (x, y, width, height)") from None
    out = _out_record()
    try:
        check(_lib.zelImportFromHWND(stand_in, ctypes.byref(region) if region else None, ctypes.byref(out)),
              "zelImportFromHWND")
    finally:
        if stand_in:
            _lib.DestroyWindowStandIn(stand_in)
    return _image_result(out, "zelImportFromHWND", order, False)


# Lossless JPEG transforms by name.
TRANSFORMS = {"none": 0, "rewrite": 0, "rotate-90": 1, "rotate-180": 2, "rotate-270": 3, "flip-vertical": 4,
              "flip-horizontal": 5, "exif": 6, "auto": 6}


def jpeg_transform(path: PathLike, transform: Union[str, int]) -> None:
    """Rotates or flips a JPEG file in place without loss.

    transform: "rotate-90", "rotate-180", "rotate-270", "flip-vertical",
    "flip-horizontal", "exif" (upright by its EXIF orientation, which becomes
    1) or "rewrite" (optimised tables only); or the code 0 .. 6. Partial edge
    blocks are trimmed. Raises SystemStepError (255) on any failure; the file
    is then as it was."""
    if isinstance(transform, str):
        if transform.lower() not in TRANSFORMS:
            raise parameter_error("jpeg_transform", "transform", f"one of {', '.join(TRANSFORMS)}, got {transform!r}")
        code = TRANSFORMS[transform.lower()]
    else:
        if isinstance(transform, bool) or not isinstance(transform, int) or not 0 <= transform <= 65535:
            raise parameter_error("jpeg_transform", "transform", "a name or a code 0 .. 65535")
        code = transform
    name = _lib.wide(os.fspath(path))
    check(_lib.zelJpegLosslessTransform(name, code), "zelJpegLosslessTransform", os.fspath(path))


@overload
def load(path: PathLike, *, order: Optional[str] = ..., keep_palette: Literal[False] = ...) -> NDArray[Any]: ...


@overload
def load(path: PathLike, *, order: Optional[str] = ..., keep_palette: bool) -> Image: ...


def load(path: PathLike, *, order: Optional[str] = None, keep_palette: bool = False) -> Image:
    """Reads an image file (PNG, JPEG, BMP, GIF, TIFF or WebP) through the
    base library's readers, those of the zel tool. Grey files give (h, w) arrays, colour files (h, w, 3) or
    (h, w, 4); 16-bit PNG files give uint16 arrays, everything else uint8;
    1-bit files give boolean arrays, or a palette image of their two table
    colours when those are not black then white. The array is the base library's own
    buffer. A failure raises FileError naming the file.

    order: channel order of a returned colour array (default "rgb" or "rgba").
    keep_palette: return a palette file as a zel.Indexed instead of RGB."""
    out = _out_record()
    check(_lib.zelLoadBitmap(_path(path), ctypes.byref(out), None, None), "zelLoadBitmap", os.fspath(path))
    return _image_result(out, "zelLoadBitmap", order, keep_palette)


# File formats by extension and name (the base library's numbers).
FORMATS = {"png": 1, "jpeg": 2, "jpg": 2, "bmp": 3, "gif": 4, "tiff": 5, "tif": 5, "webp": 6}


def _format(name: str, operation: str, parameter: str) -> int:
    key = name.lower().lstrip(".")
    if key not in FORMATS:
        raise parameter_error(operation, parameter, f"one of {', '.join(FORMATS)}, got {name!r}")
    return FORMATS[key]


def _quality(quality: int, operation: str) -> int:
    if isinstance(quality, bool) or not isinstance(quality, int) or not 0 <= quality <= 100:
        raise parameter_error(operation, "quality", f"0 .. 100 (JPEG 1 .. 100), got {quality!r}")
    return quality


def save(path: PathLike, image: Any, *, quality: int = 92, order: Optional[str] = None) -> None:
    """Writes the image through the base library's writers (those of the zel
    tool), in the format of the file's extension: .png, .jpg/.jpeg, .bmp,
    .gif, .tif/.tiff or .webp; uint16 arrays (and Pillow I;16 images) make
    16-bit PNG files. An existing file is replaced only by a complete new
    one. A failure raises FileError naming the file.

    quality: for JPEG 1 .. 100 and for WebP 0 .. 100; ignored by the others."""
    fmt = _format(os.path.splitext(os.fspath(path))[1] or "?", "save", "path")
    q = _quality(quality, "save")
    src = Source(image, "zelSaveBitmap", order, sixteen=True)
    check(_lib.zelSaveBitmap(_path(path), src.pointer(), fmt, q), "zelSaveBitmap", os.fspath(path))


@overload
def decode(data: Any, *, order: Optional[str] = ..., keep_palette: Literal[False] = ...) -> NDArray[Any]: ...


@overload
def decode(data: Any, *, order: Optional[str] = ..., keep_palette: bool) -> Image: ...


def decode(data: Any, *, order: Optional[str] = None, keep_palette: bool = False) -> Image:
    """An image from the bytes of an image file (bytes-like), read as load()
    reads the file; the buffer is read where it lies. Keywords as load()."""
    try:
        raw = np.frombuffer(data, np.uint8)
    except (TypeError, ValueError):  # a buffer that is not contiguous
        raw = np.frombuffer(bytes(memoryview(data)), np.uint8)
    out = _out_record()
    check(_lib.zelLoadBitmapFromMemory(raw.ctypes.data, raw.size, ctypes.byref(out), None, None),
          "zelLoadBitmapFromMemory")
    return _image_result(out, "zelLoadBitmapFromMemory", order, keep_palette)


def encode(image: Any, format: str = "png", *, quality: int = 92, order: Optional[str] = None) -> bytes:
    """The bytes of an image file holding the image, exactly as save() would
    write them. format: "png", "jpeg", "bmp", "gif", "tiff" or "webp"."""
    fmt = _format(format, "encode", "format")
    q = _quality(quality, "encode")
    src = Source(image, "zelSaveBitmapToMemory", order, sixteen=True)
    block, size = ctypes.c_void_p(), ctypes.c_size_t()
    check(_lib.zelSaveBitmapToMemory(src.pointer(), fmt, q, ctypes.byref(block), ctypes.byref(size)),
          "zelSaveBitmapToMemory")
    try:
        return ctypes.string_at(block, size.value)
    finally:
        _lib.zelMemoryFree(block)
