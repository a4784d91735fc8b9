# SPDX-License-Identifier: MIT
"""The operations of zel on numpy arrays.

Every function takes an image as a numpy array of dtype uint8 (shape (h, w)
grey, (h, w, 3) RGB or (h, w, 4) RGBA; ``order=`` names another channel order,
``palette=`` makes an (h, w) array indexed; a boolean (h, w) array is a 1-bit
image) or a Pillow image, and returns a new array (or Pillow image) unless
``inplace=True``. ``out=`` writes the result into an existing array of the
right shape. A result code other than 0 raises :class:`zel.ZelError`.

The GIL is released while the library works, so threads of a Python program
run zel calls in parallel.
"""
from __future__ import annotations

import ctypes
import os
from typing import Any, Optional, Sequence, Tuple, Union

import numpy as np

from . import _lib
from ._colors import ColorLike, parse_color
from ._images import (Layout, Owned, Wrapped, check_array, expand_palette, is_pil, present, reorder, store_out,
                      to_array)
from ._records import (PX_ABGR, PX_ARGB, PX_BGRA, PX_GREY, PX_INDEXED, PX_RGBA, BitmapRecord, ColorRecord,
                       FilterMatrix, LoadInfo, LoadParameters, WorkRegion, ZelBitmapInfo, ZelPoint)
from .errors import ZelError, check

Image = Any  # a numpy array, or a Pillow image
Point = Tuple[int, int]


def _int(value: Any, name: str, lo: int = -2**31, hi: int = 2**31 - 1) -> int:
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{name}: expected an integer, got {type(value).__name__}")
    v = int(value)
    if not lo <= v <= hi:
        raise ValueError(f"{name}: expected {lo} .. {hi}, got {v}")
    return v


def _float(value: Any, name: str) -> float:
    if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError(f"{name}: expected a number, got {type(value).__name__}")
    return float(value)


def _point(p: Any, name: str) -> Tuple[int, int]:
    try:
        x, y = p
    except (TypeError, ValueError):
        raise TypeError(f"{name}: expected an (x, y) pair") from None
    return _int(x, f"{name}[0]"), _int(y, f"{name}[1]")


def _result(dst, layout: Layout, pil: bool, out: Optional[np.ndarray]):
    arr, rl = to_array(dst, layout.order if len(layout.order) >= 3 else None)
    if out is not None:
        return store_out(arr, out)
    return present(arr, rl, layout, pil)


def _apply(name: str, image: Image, call, *, inplace: bool = False, out: Optional[np.ndarray] = None,
           order: Optional[str] = None, palette: Any = None):
    """Runs call(source, destination) as the library's operation `name`:
    with a destination the source wraps the array's own memory (it is only
    read); in place the pixels are copied into a bitmap of the base library,
    changed there and copied back."""
    arr, layout = check_array(image, "image", order, palette)
    pil = is_pil(image)
    if inplace:
        if pil:
            raise TypeError("inplace: a Pillow image is not changed in place; use the returned image")
        if out is not None:
            raise TypeError("inplace and out exclude each other")
        if not image.flags.writeable:
            raise ValueError("image: the array is read-only and cannot be changed in place")
        with Owned.copy_of(arr, layout) as owned:
            check(call(owned.ptr, None), name)
            res, rl = to_array(owned.ptr, layout.order if len(layout.order) >= 3 else None)
            if res.shape != arr.shape or res.dtype != arr.dtype:
                raise ValueError(f"{name} changes the image's size or type; call it without inplace")
            image[...] = res.reshape(image.shape)
            if palette is not None and rl.palette is not None and isinstance(palette, np.ndarray) \
                    and palette.shape == rl.palette.shape and palette.flags.writeable:
                palette[...] = rl.palette
        return image
    src = Wrapped(arr, layout)
    dst = ctypes.POINTER(BitmapRecord)()
    code = call(src.pointer(), ctypes.pointer(dst))
    try:
        check(code, name)
        return _result(dst, layout, pil, out)
    finally:
        if dst:
            _lib.zelFreeBitmap(dst)


def _simple(cname: str, *args):
    fn = getattr(_lib, cname)
    return lambda s, d: fn(s, d, *args)


_COMMON = """
    image: numpy array (uint8; (h, w), (h, w, 3), (h, w, 4); bool for 1-bit) or Pillow image.
    inplace: change the array itself instead of returning a new one.
    out: an array of the result's shape and dtype to write the result into.
    order: channel order of a 3- or 4-channel array ("RGB", "BGR", "RGBA", "BGRA", "ARGB", "ABGR").
    palette: (n, 3) uint8 palette of an indexed (h, w) array; the result comes with its palette.

    Returns the new image (or the changed array when inplace). Raises ZelError on a result code."""


def _doc(text: str) -> str:
    return text.rstrip() + "\n" + _COMMON


def _define(pyname: str, cname: str, summary: str, params: Sequence[Tuple[str, str, Any]] = ()):
    """Defines a module function over an operation whose arguments after the
    destination are the given (name, kind, check) triples."""

    def fn(image: Image, *args, inplace: bool = False, out: Optional[np.ndarray] = None,
           order: Optional[str] = None, palette: Any = None, **kwargs):
        values = []
        names = [p[0] for p in params]
        if len(args) > len(params):
            raise TypeError(f"{pyname}() takes {len(params)} argument(s) after the image, got {len(args)}")
        given = dict(zip(names, args))
        for k, v in kwargs.items():
            if k not in names or k in given:
                raise TypeError(f"{pyname}() got an unexpected or repeated argument {k!r}")
            given[k] = v
        for pname, _, checker in params:
            if pname not in given:
                raise TypeError(f"{pyname}() missing argument {pname!r}")
            values.append(checker(given[pname], pname))
        return _apply(cname, image, _simple(cname, *values), inplace=inplace, out=out, order=order,
                      palette=palette)

    doc = summary + "\n"
    if params:
        doc += "\n" + "\n".join(f"    {p}: {kind}" for p, kind, _ in params)
    fn.__doc__ = _doc(doc)
    fn.__name__ = fn.__qualname__ = pyname
    globals()[pyname] = fn
    return fn


def _range(lo, hi):
    return lambda v, n: _int(v, n, lo, hi)


_anyint = _range(-2**31, 2**31 - 1)
_number = _float

# Tone and colour.
_define("negative", "zelNegative", "Inverts every colour (every bit of a 1-bit image).")
_define("brightness", "zelBrightness", "Adds a brightness offset to every channel.",
        [("brightness", "int, the offset added to each channel (results clamp to 0 .. 255)", _anyint)])
_define("contrast", "zelContrast", "Stretches (positive) or flattens (negative) contrast around the middle.",
        [("contrast", "int, the contrast change; useful range -255 .. 255", _anyint)])
_define("gamma", "zelGamma", "Gamma correction: each channel v becomes 255 * (v / 255) ** (1 / gamma).",
        [("gamma", "float, the gamma value (1.0 leaves the image unchanged)", _number)])
_define("log_correction", "zelLogCorrection", "Logarithmic tone curve that lifts the shadows.")
_define("adjust", "zelAdjust", "Brightness, contrast and gamma in one tone curve.",
        [("brightness", "int, as for brightness()", _anyint), ("contrast", "int, as for contrast()", _anyint),
         ("gamma", "float, as for gamma()", _number)])
_define("normalize", "zelNormalize", "Stretches the used range of each channel to 0 .. 255.")
_define("automatic_levels", "zelAutomaticLevels", "Sets the levels from the histogram, clipping its tails.")
_define("equalize", "zelEqualize", "Histogram equalisation of each channel.")
_define("automatic_contrast", "zelAutomaticContrast", "Contrast and brightness chosen from the histogram.")
_define("equalize_on_luminance", "zelEqualizeOnLuminance", "Equalises the luminance, keeping the hues.")
_define("adjust_hls", "zelAdjustHLS", "Shifts hue, lightness and saturation.",
        [("hue", "int, degrees added to the hue", _anyint),
         ("lightness", "int, percent added to the lightness (-100 .. 100)", _anyint),
         ("saturation", "int, percent added to the saturation (-100 .. 100)", _anyint)])
_define("sepia", "zelSepia", "Sepia toning.", [("level", "int, the strength of the brown tone", _anyint)])

# Convolution and smoothing.
for _py, _c, _s in [("enhance_detail", "zelEnhanceDetail", "3 x 3 detail enhancement."),
                    ("enhance_focus", "zelEnhanceFocus", "3 x 3 focus enhancement."),
                    ("focus_restoration", "zelFocusRestoration", "3 x 3 focus restoration."),
                    ("edge_detect_light", "zelEdgeDetectLight", "Light 3 x 3 edge detection."),
                    ("edge_detect_medium", "zelEdgeDetectMedium", "Medium 3 x 3 edge detection."),
                    ("edge_detect_heavy", "zelEdgeDetectHeavy", "Heavy 3 x 3 edge detection."),
                    ("emboss", "zelEmboss", "3 x 3 emboss."), ("emboss_more", "zelEmbossMore", "Stronger emboss."),
                    ("reduce_noise", "zelReduceNoise", "Noise reduction over a 5-pixel cross.")]:
    _define(_py, _c, _s + " 1-bit images are refused (17).")
_define("average", "zelAverage", "Box average (mean) filter.", [("size", "int, the window side, 2 .. 15", _anyint)])
_define("soften", "zelSoften", "Softens by percent.", [("percent", "int, 0 .. 100", _anyint)])
_define("blur", "zelBlur", "Blurs by percent.", [("percent", "int, 0 .. 100", _anyint)])
_define("gaussian_blur", "zelGaussianBlur", "Exact Gaussian blur.",
        [("size", "int, the window side in pixels, 2 .. 25", _anyint)])
_define("sharpen", "zelSharpen", "Sharpens by percent.", [("percent", "int, 0 .. 100", _anyint)])
_define("maximum", "zelMaximum", "Maximum (dilation) over a square window.",
        [("size", "int, the window side, 2 .. 15", _anyint)])
_define("minimum", "zelMinimum", "Minimum (erosion) over a square window.",
        [("size", "int, the window side, 2 .. 15", _anyint)])
_define("median_box", "zelMedianBox", "Median over a square window.",
        [("size", "int, the window side, 2 .. 15", _anyint)])
_define("median_cross", "zelMedianCross", "Median over a cross (the middle row and column of the window).",
        [("size", "int, the window side, 2 .. 15", _anyint)])


def drop_shadow(image: Image, softness: int = 4, offset: int = 4, keep_size: bool = False, *,
                inplace: bool = False, out: Optional[np.ndarray] = None, order: Optional[str] = None,
                palette: Any = None):
    """Adds a soft drop shadow below and right of the image.

    softness: int >= 0, blur passes of the shadow's edge.
    offset: int >= 0, pixels the shadow is moved right and down.
    keep_size: False grows the canvas by the shadow; True shrinks the image to
    keep its size (only then can it work in place).
    """
    s, o = _int(softness, "softness"), _int(offset, "offset")
    return _apply("zelDropShadow", image, _simple("zelDropShadow", s, o, 1 if keep_size else 0), inplace=inplace,
                  out=out, order=order, palette=palette)


drop_shadow.__doc__ = _doc(drop_shadow.__doc__)


def balance(image: Image, red: int = 0, green: int = 0, blue: int = 0, **kw):
    """Colour balance: adds red, green and blue offsets (ints; the C fields
    are 16-bit, so a negative offset is passed as its 16-bit pattern)."""
    rec = ColorRecord(*(_int(v, n, -32768, 65535) & 0xFFFF for v, n in ((red, "red"), (green, "green"),
                                                                       (blue, "blue"))), 0)
    return _apply("zelBalance", image, lambda s, d: _lib.zelBalance(s, d, ctypes.byref(rec)), **kw)


balance.__doc__ = _doc(balance.__doc__)


def sepia_ex(image: Image, level: int, tint: ColorLike, **kw):
    """Sepia toning towards a tint colour.

    level: int, the strength of the tone.
    tint: colour ("#rrggbb", "r,g,b", a CSS name or a tuple)."""
    rec = parse_color(tint, "tint")
    lv = _int(level, "level")
    return _apply("zelSepiaEx", image, lambda s, d: _lib.zelSepiaEx(s, d, lv, ctypes.byref(rec)), **kw)


sepia_ex.__doc__ = _doc(sepia_ex.__doc__)

# Swap modes by the channels they exchange on an RGB pixel.
SWAP_MODES = {"gb": 0, "bg": 0, "rb": 1, "br": 1, "rgb>gbr": 2, "rg": 3, "gr": 3, "rgb>brg": 4}


def swap_colors(image: Image, mode: Union[int, str], **kw):
    """Exchanges colour channels.

    mode: 0 or "gb" (green and blue), 1 or "rb" (red and blue), 2 or "rgb>gbr"
    (red takes green, green takes blue, blue takes red), 3 or "rg" (red and
    green), 4 or "rgb>brg" (red takes blue, green takes red, blue takes green)."""
    if isinstance(mode, str):
        if mode.lower() not in SWAP_MODES:
            raise ValueError(f"mode: one of {', '.join(sorted(SWAP_MODES))} or 0 .. 4, got {mode!r}")
        m = SWAP_MODES[mode.lower()]
    else:
        m = _int(mode, "mode", 0, 4)
    return _apply("zelSwapColors", image, _simple("zelSwapColors", m), **kw)


swap_colors.__doc__ = _doc(swap_colors.__doc__)


def count_colors(image: Image, *, order: Optional[str] = None, palette: Any = None) -> int:
    """The number of distinct colours of the image (an int). Raises
    MemoryError when the library runs out of memory."""
    arr, layout = check_array(image, "image", order, palette)
    src = Wrapped(arr, layout)
    n = _lib.zelGetNumberOfColorsUsed(src.pointer())
    if n == 0xFFFFFFFF:
        raise MemoryError("zelGetNumberOfColorsUsed: out of memory, or the image cannot be counted")
    return int(n)


def convolve(image: Image, matrix: Any, divisor: Optional[int] = None, bias: int = 0, **kw):
    """Convolution with a square matrix of 1 x 1 to 7 x 7 integer weights.

    matrix: n x n integers (-32768 .. 32767), 1 <= n <= 7.
    divisor: nonzero int; default the sum of the weights, or 1 when they sum to 0.
    bias: int added after the division."""
    m = np.asarray(matrix)
    if m.ndim != 2 or m.shape[0] != m.shape[1] or not 1 <= m.shape[0] <= 7:
        raise ValueError(f"matrix: expected a square matrix of side 1 .. 7, got shape {m.shape}")
    if not np.issubdtype(m.dtype, np.integer) or m.min() < -32768 or m.max() > 32767:
        raise ValueError("matrix: weights are integers -32768 .. 32767")
    if divisor is None:
        total = int(m.sum())
        divisor = total if total != 0 else 1
    fm = FilterMatrix()
    fm.Size = m.shape[0]
    for i, v in enumerate(m.reshape(-1)):
        fm.Matrix[i] = int(v)
    fm.Divisor = _int(divisor, "divisor", -32768, 32767)
    fm.Bias = _int(bias, "bias", -32768, 32767)
    if fm.Divisor == 0:
        raise ValueError("divisor: must not be 0")
    return _apply("zelConvolve", image, lambda s, d: _lib.zelConvolve(s, d, ctypes.byref(fm)), **kw)


convolve.__doc__ = _doc(convolve.__doc__)

# Drawing. Pen styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
# (thin pens only).
STYLES = {"solid": 0, "dash": 1, "dot": 2, "dashdot": 3, "dash-dot": 3, "dashdotdot": 4, "dash-dot-dot": 4}


def _style(style: Union[int, str]) -> int:
    if isinstance(style, str):
        if style.lower() not in STYLES:
            raise ValueError(f"style: one of {', '.join(STYLES)} or 0 .. 4, got {style!r}")
        return STYLES[style.lower()]
    return _int(style, "style", 0, 4)


def _color_ptr(color: Optional[ColorLike], name: str, keep: list):
    if color is None:
        return None
    rec = parse_color(color, name)
    keep.append(rec)
    return ctypes.byref(rec)


def _points(points: Any, name: str = "points"):
    p = np.asarray(points)
    if p.ndim != 2 or p.shape[1] != 2 or not np.issubdtype(p.dtype, np.integer):
        raise ValueError(f"{name}: expected a sequence of (x, y) integer pairs")
    arr = (ZelPoint * max(1, len(p)))()
    for i, (x, y) in enumerate(p):
        arr[i] = ZelPoint(_int(x, name), _int(y, name))
    return arr, len(p)


_DRAW_DOC = """
    color / line: pen colour ("#rrggbb[aa]", "r,g,b[,a]", a CSS name or a tuple).
    width: pen width in pixels (0 or 1 thin, up to 13 a round pen, wider a square).
    style: "solid", "dash", "dot", "dash-dot", "dash-dot-dot" or 0 .. 4 (thin pens only).
    fill: fill colour, or None for no fill.
    Returns a new image, or changes the array itself with inplace=True."""


def _draw(name: str, image: Image, call, inplace: bool, out, order, palette):
    return _apply(name, image, lambda s, d: call(s, d), inplace=inplace, out=out, order=order, palette=palette)


def draw_point(image: Image, point: Point, width: int = 1, color: ColorLike = "black", *, inplace: bool = False,
               out=None, order=None, palette=None):
    """Draws one pen dot centred on point (x, y)."""
    x, y = _point(point, "point")
    keep: list = []
    c = _color_ptr(color, "color", keep)
    w = _int(width, "width", 0, 2**32 - 1)
    return _draw("zelDrawPointColor", image, lambda s, d: _lib.zelDrawPointColor(s, x, y, w, c, d), inplace, out,
                 order, palette)


def draw_line(image: Image, start: Point, end: Point, width: int = 1, color: ColorLike = "black",
              style: Union[int, str] = "solid", *, inplace: bool = False, out=None, order=None, palette=None):
    """Draws a line from start to end (x, y), both ends included."""
    x0, y0 = _point(start, "start")
    x1, y1 = _point(end, "end")
    keep: list = []
    c = _color_ptr(color, "color", keep)
    w, st = _int(width, "width", 0, 2**32 - 1), _style(style)
    return _draw("zelDrawLineColor", image, lambda s, d: _lib.zelDrawLineColor(s, x0, y0, x1, y1, w, c, st, d),
                 inplace, out, order, palette)


def draw_rectangle(image: Image, origin: Point, size: Tuple[int, int], fill: Optional[ColorLike] = None,
                   width: int = 1, color: Optional[ColorLike] = "black", style: Union[int, str] = "solid", *,
                   inplace: bool = False, out=None, order=None, palette=None):
    """Draws a rectangle with its top-left corner at origin and size (w, h);
    color None draws no outline."""
    x, y = _point(origin, "origin")
    rw, rh = _point(size, "size")
    keep: list = []
    f, c = _color_ptr(fill, "fill", keep), _color_ptr(color, "color", keep)
    w, st = _int(width, "width", 0, 2**32 - 1), _style(style)
    return _draw("zelDrawRectangleColor", image,
                 lambda s, d: _lib.zelDrawRectangleColor(s, x, y, rw, rh, f, w if c else 0, c, st, d), inplace, out,
                 order, palette)


def draw_polyline(image: Image, points: Sequence[Point], width: int = 1, color: ColorLike = "black",
                  style: Union[int, str] = "solid", *, inplace: bool = False, out=None, order=None, palette=None):
    """Draws segments through the points in turn."""
    pts, n = _points(points)
    keep: list = []
    c = _color_ptr(color, "color", keep)
    w, st = _int(width, "width", 0, 2**32 - 1), _style(style)
    return _draw("zelDrawPolylineColor", image, lambda s, d: _lib.zelDrawPolylineColor(s, pts, n, w, c, st, d),
                 inplace, out, order, palette)


def draw_polygon(image: Image, points: Sequence[Point], fill: Optional[ColorLike] = None, width: int = 1,
                 color: Optional[ColorLike] = "black", style: Union[int, str] = "solid", *, inplace: bool = False,
                 out=None, order=None, palette=None):
    """Draws a closed polygon through the points, filled when fill is given."""
    pts, n = _points(points)
    keep: list = []
    f, c = _color_ptr(fill, "fill", keep), _color_ptr(color, "color", keep)
    w, st = _int(width, "width", 0, 2**32 - 1), _style(style)
    return _draw("zelDrawPolygonColor", image,
                 lambda s, d: _lib.zelDrawPolygonColor(s, pts, n, f, w if c else 0, c, st, d), inplace, out, order,
                 palette)


def draw_circle(image: Image, center: Point, radius: int, fill: Optional[ColorLike] = None, width: int = 1,
                color: Optional[ColorLike] = "black", style: Union[int, str] = "solid", *, inplace: bool = False,
                out=None, order=None, palette=None):
    """Draws a circle of radius pixels around center, filled when fill is given."""
    x, y = _point(center, "center")
    r = _int(radius, "radius")
    keep: list = []
    f, c = _color_ptr(fill, "fill", keep), _color_ptr(color, "color", keep)
    w, st = _int(width, "width", 0, 2**32 - 1), _style(style)
    return _draw("zelDrawCircleColor", image,
                 lambda s, d: _lib.zelDrawCircleColor(s, x, y, r, f, w if c else 0, c, st, d), inplace, out, order,
                 palette)


for _f in (draw_point, draw_line, draw_rectangle, draw_polyline, draw_polygon, draw_circle):
    _f.__doc__ = _f.__doc__ + _DRAW_DOC

# Text.


def _flags(italic, bold, strikeout, underline, antialias):
    return [1 if v else 0 for v in (italic, bold, strikeout, underline, antialias)]


def add_text(image: Image, text: str, position: Point = (0, 0), font: str = "DejaVu Sans", height: int = 16,
             angle: int = 0, color: ColorLike = "black", italic: bool = False, bold: bool = False,
             strikeout: bool = False, underline: bool = False, antialias: bool = True, *,
             inplace: bool = False, out=None, order=None, palette=None):
    """Draws text with its top-left corner at position (x, y).

    text, font: str (any Unicode; drawn through the UTF-16 entry).
    height: int, pixels (positive: cell height, negative: character height).
    angle: int, degrees counter-clockwise.
    On 4-channel images the text is also made opaque in the alpha plane, as
    the library does for 8-bit text."""
    if not isinstance(text, str) or not isinstance(font, str):
        raise TypeError("text and font: expected str")
    if "\0" in text or "\0" in font:
        raise ValueError("text and font: must not contain NUL characters")
    wtext, wfont = _lib.wide(text), _lib.wide(font)
    place = _text_place(position, height, angle, color, italic, bold, strikeout, underline, antialias)

    def draw(target):
        code = _lib.zelAddTextW(target, wtext, wfont, *place)
        if code == 0 and target.contents.ComponentsPerPixel == 4:
            _alpha_plane(target, wtext, wfont, place)
        return code

    call = _on_clone(draw)
    return _apply("zelAddTextW", image, call, inplace=inplace, out=out, order=order, palette=palette)


def _text_place(position, height, angle, color, italic, bold, strikeout, underline, antialias) -> list:
    """The C arguments of a text call after the strings, checked."""
    x, y = _point(position, "position")
    rec = parse_color(color, "color")
    return [x, y, _int(height, "height"), _int(angle, "angle"),
            *_flags(italic, bold, strikeout, underline, antialias), ctypes.byref(rec)]


def _on_clone(draw):
    """An operation call for text, which changes its bitmap in place: with a
    destination the text goes on a clone of the source, which becomes the
    result."""

    def call(s, d):
        if d is None:
            return draw(s)
        target = _lib.zelCloneBitmap(s)
        if not target:
            return 5
        d[0] = target
        return draw(target)

    return call


def _alpha_plane(target, wtext, wfont, place) -> None:
    """Draws the text white into the alpha plane, as zelAddText does for
    8-bit text: the alpha bytes as a grey bitmap, made RGB, drawn on, made
    grey again and written back."""
    rec = target.contents
    at = 3 if rec.PixelType in (PX_RGBA, PX_BGRA) else 0
    plane = _lib.zelAllockBitmap(PX_GREY, rec.Width, rec.Height, rec.RowAlignment, None)
    if not plane:
        return
    try:
        p = plane.contents
        p.Origin = rec.Origin
        if rec.Width and rec.Height:
            src = np.ctypeslib.as_array(rec.Data, shape=(rec.Height, rec.BytesPerLine))
            alpha = src[:, at:at + 4 * rec.Width:4]
            np.ctypeslib.as_array(p.Data, shape=(rec.Height, p.BytesPerLine))[:, :rec.Width] = alpha
        if _lib.zelChangeColorDepth(plane, None, 19, None) != 0:
            return
        white = ColorRecord(255, 255, 255, 0)
        _lib.zelAddTextW(plane, wtext, wfont, *place[:-1], ctypes.byref(white))
        if _lib.zelChangeColorDepth(plane, None, 9, None) != 0:
            return
        p = plane.contents
        if p.PixelType == PX_GREY and p.ComponentsPerPixel == 1 and rec.Width and rec.Height:
            grey = np.ctypeslib.as_array(p.Data, shape=(rec.Height, p.BytesPerLine))[:, :rec.Width]
            src = np.ctypeslib.as_array(rec.Data, shape=(rec.Height, rec.BytesPerLine))
            src[:, at:at + 4 * rec.Width:4] = grey
    finally:
        _lib.zelFreeBitmap(plane)


def add_text_latin1(image: Image, text: str, position: Point = (0, 0), font: str = "DejaVu Sans", height: int = 16,
                    angle: int = 0, color: ColorLike = "black", italic: bool = False, bold: bool = False,
                    strikeout: bool = False, underline: bool = False, antialias: bool = True, *,
                    inplace: bool = False, out=None, order=None, palette=None):
    """zelAddText itself: text and font are sent as 8-bit Latin-1 strings
    (a character outside Latin-1 raises ValueError). Arguments as add_text."""
    try:
        btext, bfont = text.encode("latin-1"), font.encode("latin-1")
    except UnicodeEncodeError:
        raise ValueError("text and font: only Latin-1 characters go through the 8-bit entry; use add_text") from None
    place = _text_place(position, height, angle, color, italic, bold, strikeout, underline, antialias)
    call = _on_clone(lambda target: _lib.zelAddText(target, btext, bfont, *place))
    return _apply("zelAddText", image, call, inplace=inplace, out=out, order=order, palette=palette)


def text_extent(text: str, font: str = "DejaVu Sans", height: int = 16, angle: int = 0, italic: bool = False,
                bold: bool = False, strikeout: bool = False, underline: bool = False,
                antialias: bool = True) -> Tuple[int, int]:
    """The (width, height) in pixels of the text's box (8-bit Latin-1 text)."""
    try:
        btext, bfont = text.encode("latin-1"), font.encode("latin-1")
    except UnicodeEncodeError:
        raise ValueError("text and font: the extent is measured for Latin-1 text") from None
    w, h = ctypes.c_int32(), ctypes.c_int32()
    check(_lib.zelGetTextExtent(btext, bfont, _int(height, "height"), _int(angle, "angle"),
                                *_flags(italic, bold, strikeout, underline, antialias), ctypes.byref(w),
                                ctypes.byref(h)), "zelGetTextExtent")
    return w.value, h.value

__all__ = ["negative", "brightness", "contrast", "gamma", "log_correction", "adjust", "normalize",
           "automatic_levels", "equalize", "automatic_contrast", "equalize_on_luminance", "balance", "adjust_hls",
           "sepia", "sepia_ex", "swap_colors", "count_colors", "convolve", "enhance_detail", "enhance_focus",
           "focus_restoration", "edge_detect_light", "edge_detect_medium", "edge_detect_heavy", "emboss",
           "emboss_more", "average", "soften", "blur", "gaussian_blur", "sharpen", "maximum", "minimum",
           "median_box", "median_cross", "reduce_noise", "drop_shadow", "draw_point", "draw_line",
           "draw_rectangle", "draw_polyline", "draw_polygon", "draw_circle", "add_text", "add_text_latin1",
           "text_extent"]
