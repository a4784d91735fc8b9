# SPDX-License-Identifier: MIT
"""The operations of zel on images.

An image is a numpy array of dtype uint8 ((h, w) grey, (h, w, 3) RGB,
(h, w, 4) RGBA; a boolean (h, w) array is a 1-bit image), a
:class:`zel.Indexed` (indices and palette) or a Pillow image; every operation
returns an image of the kind it was given. Arrays of other dtypes are refused
with a TypeError that names the conversion to call (:func:`zel.to_uint8`).

Keywords shared by the operations:

out
    An array of the result's shape and dtype (a zel.Indexed for an indexed
    image) that receives the result; it is returned. A wrong shape or dtype
    or a read-only array raises ParameterError naming ``out``.
inplace
    True writes the result into the image itself (an array or a zel.Indexed)
    and returns it.
order
    The channel order of a 3- or 4-channel array: "rgb" (the default), "bgr"
    (cv2's order), "rgba" (the default), "bgra", "argb" or "abgr". The
    result has the same order. Pillow images carry their own.
strict
    True (the default) refuses, with a ParameterError or TypeError, what the
    library would accept with a surprising answer: a filter on an indexed
    image (it would mix palette indices), a gamma of 0 or below (or not a
    number), a contrast outside -127 .. 127 (the curve turns over), colour
    components above 255. False passes the values on as the library takes
    them.

No copy is made that was not asked for: the source is read where it lies
(any unit-strided array: C-contiguous, a crop, padded rows) and a result is
the library's own buffer, freed by the base library when the array dies.
``out=`` and ``inplace=True`` add at most the one result buffer the operation
allocates; arrays that cannot be described by a row stride (a channel slice,
negative strides, Fortran order) are copied once. The GIL is released during
every call, so Python threads run zel calls in parallel.
"""
from __future__ import annotations

import ctypes
import math
from typing import Any, List, Optional, Sequence, Tuple, Union

import numpy as np

from . import _lib
from ._colors import ColorLike, parse_color
from ._images import ArrayOut, ImageT, Source, run_frame, run_in_place
from ._records import PX_GREY, PX_RGBA, PX_BGRA, ColorRecord, FilterMatrix, ZelPoint
from .errors import check, error, parameter_error

Point = Tuple[int, int]


def _int(value: Any, name: str, operation: str, lo: int = -2**31, hi: int = 2**31 - 1) -> int:
    """An integer argument, checked against lo .. hi."""
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{operation}: {name}: expected an integer, got {type(value).__name__}")
    v = int(value)
    if not lo <= v <= hi:
        raise parameter_error(operation, name, f"expected {lo} .. {hi}, got {v}")
    return v


def _float(value: Any, name: str, operation: str) -> float:
    if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError(f"{operation}: {name}: expected a number, got {type(value).__name__}")
    return float(value)


def _gamma(value: Any, operation: str, strict: bool) -> float:
    g = _float(value, "gamma", operation)
    if strict and not (math.isfinite(g) and g > 0):
        raise parameter_error(operation, "gamma", f"must be a finite number above 0, got {g} (strict=False "
                              "passes it on; the library's tables are then the formula's low eight bits)")
    return g


def _point(p: Any, name: str, operation: str) -> Point:
    try:
        x, y = p
    except (TypeError, ValueError):
        raise TypeError(f"{operation}: {name}: expected an (x, y) pair") from None
    return _int(x, f"{name}[0]", operation), _int(y, f"{name}[1]", operation)


def _color(color: ColorLike, name: str, operation: str, strict: bool) -> ColorRecord:
    return parse_color(color, name, operation, 255 if strict else 65535)


def negative(image: ImageT, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None) -> ImageT:
    """Inverts every colour (every bit of a 1-bit image; the palette of an indexed one).

    Keywords out=, inplace=, order= as the module's help says."""
    return run_frame("zelNegative", image, _lib.zelNegative, out=out, inplace=inplace, order=order)


def log_correction(image: ImageT, *, out: ArrayOut = None, inplace: bool = False,
                   order: Optional[str] = None) -> ImageT:
    """Logarithmic tone curve that lifts the shadows: v becomes 255 ln(v + 1) / ln 256.

    Keywords out=, inplace=, order= as the module's help says."""
    return run_frame("zelLogCorrection", image, _lib.zelLogCorrection, out=out, inplace=inplace, order=order)


def normalize(image: ImageT, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None) -> ImageT:
    """Stretches the used range of each channel to 0 .. 255.

    Keywords out=, inplace=, order= as the module's help says."""
    return run_frame("zelNormalize", image, _lib.zelNormalize, out=out, inplace=inplace, order=order)


def automatic_levels(image: ImageT, *, out: ArrayOut = None, inplace: bool = False,
                     order: Optional[str] = None) -> ImageT:
    """Sets the levels from the histogram, clipping its tails.

    Keywords out=, inplace=, order= as the module's help says."""
    return run_frame("zelAutomaticLevels", image, _lib.zelAutomaticLevels, out=out, inplace=inplace, order=order)


def equalize(image: ImageT, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None) -> ImageT:
    """Histogram equalisation of each channel.

    Keywords out=, inplace=, order= as the module's help says."""
    return run_frame("zelEqualize", image, _lib.zelEqualize, out=out, inplace=inplace, order=order)


def automatic_contrast(image: ImageT, *, out: ArrayOut = None, inplace: bool = False,
                       order: Optional[str] = None) -> ImageT:
    """Contrast and brightness chosen from the histogram.

    Keywords out=, inplace=, order= as the module's help says."""
    return run_frame("zelAutomaticContrast", image, _lib.zelAutomaticContrast, out=out, inplace=inplace, order=order)


def equalize_on_luminance(image: ImageT, *, out: ArrayOut = None, inplace: bool = False,
                          order: Optional[str] = None) -> ImageT:
    """Equalises the luminance, keeping the hues.

    Keywords out=, inplace=, order= as the module's help says."""
    return run_frame("zelEqualizeOnLuminance", image, _lib.zelEqualizeOnLuminance,
                     out=out, inplace=inplace, order=order)


def enhance_detail(image: ImageT, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
                   strict: bool = True) -> ImageT:
    """3 x 3 detail enhancement.

    Keywords out=, inplace=, order=, strict= as the module's help says."""
    return run_frame("zelEnhanceDetail", image, _lib.zelEnhanceDetail, out=out, inplace=inplace, order=order,
                     indices_meaningful=False, strict=strict)


def enhance_focus(image: ImageT, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
                  strict: bool = True) -> ImageT:
    """3 x 3 focus enhancement.

    Keywords out=, inplace=, order=, strict= as the module's help says."""
    return run_frame("zelEnhanceFocus", image, _lib.zelEnhanceFocus, out=out, inplace=inplace, order=order,
                     indices_meaningful=False, strict=strict)


def focus_restoration(image: ImageT, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
                      strict: bool = True) -> ImageT:
    """3 x 3 focus restoration.

    Keywords out=, inplace=, order=, strict= as the module's help says."""
    return run_frame("zelFocusRestoration", image, _lib.zelFocusRestoration, out=out, inplace=inplace, order=order,
                     indices_meaningful=False, strict=strict)


def edge_detect_light(image: ImageT, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
                      strict: bool = True) -> ImageT:
    """Light 3 x 3 edge detection.

    Keywords out=, inplace=, order=, strict= as the module's help says."""
    return run_frame("zelEdgeDetectLight", image, _lib.zelEdgeDetectLight, out=out, inplace=inplace, order=order,
                     indices_meaningful=False, strict=strict)


def edge_detect_medium(image: ImageT, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
                       strict: bool = True) -> ImageT:
    """Medium 3 x 3 edge detection.

    Keywords out=, inplace=, order=, strict= as the module's help says."""
    return run_frame("zelEdgeDetectMedium", image, _lib.zelEdgeDetectMedium, out=out, inplace=inplace, order=order,
                     indices_meaningful=False, strict=strict)


def edge_detect_heavy(image: ImageT, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
                      strict: bool = True) -> ImageT:
    """Heavy 3 x 3 edge detection.

    Keywords out=, inplace=, order=, strict= as the module's help says."""
    return run_frame("zelEdgeDetectHeavy", image, _lib.zelEdgeDetectHeavy, out=out, inplace=inplace, order=order,
                     indices_meaningful=False, strict=strict)


def emboss(image: ImageT, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
           strict: bool = True) -> ImageT:
    """3 x 3 emboss.

    Keywords out=, inplace=, order=, strict= as the module's help says."""
    return run_frame("zelEmboss", image, _lib.zelEmboss, out=out, inplace=inplace, order=order,
                     indices_meaningful=False, strict=strict)


def emboss_more(image: ImageT, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
                strict: bool = True) -> ImageT:
    """Stronger 3 x 3 emboss.

    Keywords out=, inplace=, order=, strict= as the module's help says."""
    return run_frame("zelEmbossMore", image, _lib.zelEmbossMore, out=out, inplace=inplace, order=order,
                     indices_meaningful=False, strict=strict)


def reduce_noise(image: ImageT, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
                 strict: bool = True) -> ImageT:
    """Noise reduction: the median of a 5-pixel cross.

    Keywords out=, inplace=, order=, strict= as the module's help says."""
    return run_frame("zelReduceNoise", image, _lib.zelReduceNoise, out=out, inplace=inplace, order=order,
                     indices_meaningful=False, strict=strict)


def brightness(image: ImageT, brightness: int, *, out: ArrayOut = None, inplace: bool = False,
               order: Optional[str] = None) -> ImageT:
    """Adds an offset to every channel (results clamp to 0 .. 255).

    brightness: the offset added to each channel.
    Keywords out=, inplace=, order= as the module's help says."""
    brightness = _int(brightness, "brightness", "brightness")
    return run_frame("zelBrightness", image, lambda s, d: _lib.zelBrightness(s, d, brightness),
                     out=out, inplace=inplace, order=order,
                     parameter="brightness")


def contrast(image: ImageT, contrast: int, *, out: ArrayOut = None, inplace: bool = False,
             order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Stretches (positive) or flattens (negative) the contrast around the middle.

    contrast: -127 .. 127; from 128 up the library's curve turns over and
    inverts the image. With strict=False any 32-bit value goes to the library.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    contrast = _int(contrast, "contrast", "contrast", *((-127, 127) if strict else ()))
    return run_frame("zelContrast", image, lambda s, d: _lib.zelContrast(s, d, contrast),
                     out=out, inplace=inplace, order=order,
                     parameter="contrast")


def average(image: ImageT, size: int = 3, *, out: ArrayOut = None, inplace: bool = False,
            order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Box average (mean) over a square window.

    size: the window side, 2 .. 15.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    size = _int(size, "size", "average", 2, 15)
    return run_frame("zelAverage", image, lambda s, d: _lib.zelAverage(s, d, size),
                     out=out, inplace=inplace, order=order,
                     parameter="size", indices_meaningful=False, strict=strict)


def soften(image: ImageT, percent: int = 50, *, out: ArrayOut = None, inplace: bool = False,
           order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Softens with a 3 x 3 weighting; a higher percent smooths more.

    percent: the strength, 0 .. 100.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    percent = _int(percent, "percent", "soften", 0, 100)
    return run_frame("zelSoften", image, lambda s, d: _lib.zelSoften(s, d, percent),
                     out=out, inplace=inplace, order=order,
                     parameter="percent", indices_meaningful=False, strict=strict)


def blur(image: ImageT, percent: int = 50, *, out: ArrayOut = None, inplace: bool = False,
         order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Blurs with a 3 x 3 weighting; a higher percent blurs more.

    percent: the strength, 0 .. 100.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    percent = _int(percent, "percent", "blur", 0, 100)
    return run_frame("zelBlur", image, lambda s, d: _lib.zelBlur(s, d, percent), out=out, inplace=inplace, order=order,
                     parameter="percent", indices_meaningful=False, strict=strict)


def gaussian_blur(image: ImageT, size: int = 3, *, out: ArrayOut = None, inplace: bool = False,
                  order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Exact Gaussian blur over a square window.

    size: the window side in pixels, 2 .. 25.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    size = _int(size, "size", "gaussian_blur", 2, 25)
    return run_frame("zelGaussianBlur", image, lambda s, d: _lib.zelGaussianBlur(s, d, size),
                     out=out, inplace=inplace, order=order,
                     parameter="size", indices_meaningful=False, strict=strict)


def sharpen(image: ImageT, percent: int = 50, *, out: ArrayOut = None, inplace: bool = False,
            order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Sharpens with a 3 x 3 weighting.

    percent: the strength, 0 .. 100.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    percent = _int(percent, "percent", "sharpen", 0, 100)
    return run_frame("zelSharpen", image, lambda s, d: _lib.zelSharpen(s, d, percent),
                     out=out, inplace=inplace, order=order,
                     parameter="percent", indices_meaningful=False, strict=strict)


def maximum(image: ImageT, size: int = 3, *, out: ArrayOut = None, inplace: bool = False,
            order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Maximum (dilation) over a square window.

    size: the window side, 2 .. 15.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    size = _int(size, "size", "maximum", 2, 15)
    return run_frame("zelMaximum", image, lambda s, d: _lib.zelMaximum(s, d, size),
                     out=out, inplace=inplace, order=order,
                     parameter="size", indices_meaningful=False, strict=strict)


def minimum(image: ImageT, size: int = 3, *, out: ArrayOut = None, inplace: bool = False,
            order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Minimum (erosion) over a square window.

    size: the window side, 2 .. 15.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    size = _int(size, "size", "minimum", 2, 15)
    return run_frame("zelMinimum", image, lambda s, d: _lib.zelMinimum(s, d, size),
                     out=out, inplace=inplace, order=order,
                     parameter="size", indices_meaningful=False, strict=strict)


def median_box(image: ImageT, size: int = 3, *, out: ArrayOut = None, inplace: bool = False,
               order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Median over a square window.

    size: the window side, 2 .. 15.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    size = _int(size, "size", "median_box", 2, 15)
    return run_frame("zelMedianBox", image, lambda s, d: _lib.zelMedianBox(s, d, size),
                     out=out, inplace=inplace, order=order,
                     parameter="size", indices_meaningful=False, strict=strict)


def median_cross(image: ImageT, size: int = 3, *, out: ArrayOut = None, inplace: bool = False,
                 order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Median over a cross (the middle row and column of the window).

    size: the window side, 2 .. 15.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    size = _int(size, "size", "median_cross", 2, 15)
    return run_frame("zelMedianCross", image, lambda s, d: _lib.zelMedianCross(s, d, size),
                     out=out, inplace=inplace, order=order,
                     parameter="size", indices_meaningful=False, strict=strict)


def gamma(image: ImageT, gamma: float, *, out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
          strict: bool = True) -> ImageT:
    """Gamma correction: each channel v becomes 255 (v / 255) ^ (1 / gamma).

    gamma: above 0; 1.0 leaves the image unchanged, above 1 lightens.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    g = _gamma(gamma, "gamma", strict)
    return run_frame("zelGamma", image, lambda s, d: _lib.zelGamma(s, d, g), out=out, inplace=inplace, order=order)


def adjust(image: ImageT, brightness: int = 0, contrast: int = 0, gamma: float = 1.0, *, out: ArrayOut = None,
           inplace: bool = False, order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Brightness, then contrast, then gamma in one tone curve.

    brightness: as for brightness(); contrast: as for contrast(); gamma: as
    for gamma() (0.9999 .. 1.0001 skips the gamma step).
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    b = _int(brightness, "brightness", "adjust")
    k = _int(contrast, "contrast", "adjust", *((-127, 127) if strict else ()))
    g = _gamma(gamma, "adjust", strict)
    return run_frame("zelAdjust", image, lambda s, d: _lib.zelAdjust(s, d, b, k, g), out=out, inplace=inplace,
                     order=order)


def balance(image: ImageT, red: int = 0, green: int = 0, blue: int = 0, *, out: ArrayOut = None,
            inplace: bool = False, order: Optional[str] = None) -> ImageT:
    """Colour balance: adds red, green and blue offsets (-255 .. 255) to the
    channels they name.

    Keywords out=, inplace=, order= as the module's help says."""
    offsets = [_int(v, n, "balance", -255, 255) & 0xFFFF for v, n in ((red, "red"), (green, "green"), (blue, "blue"))]
    rec = ColorRecord(offsets[0], offsets[1], offsets[2], 0)
    return run_frame("zelBalance", image, lambda s, d: _lib.zelBalance(s, d, ctypes.byref(rec)), out=out,
                     inplace=inplace, order=order)


def adjust_hls(image: ImageT, hue: int = 0, lightness: int = 0, saturation: int = 0, *, out: ArrayOut = None,
               inplace: bool = False, order: Optional[str] = None) -> ImageT:
    """Shifts hue (degrees), lightness and saturation (percent, -100 .. 100)
    of a colour image.

    Keywords out=, inplace=, order= as the module's help says."""
    h = _int(hue, "hue", "adjust_hls")
    li = _int(lightness, "lightness", "adjust_hls")
    sa = _int(saturation, "saturation", "adjust_hls")
    return run_in_place("zelAdjustHLS", image, lambda b: _lib.zelAdjustHLS(b, None, h, li, sa), out=out,
                        inplace=inplace, order=order)


def sepia(image: ImageT, level: int = 20, *, out: ArrayOut = None, inplace: bool = False,
          order: Optional[str] = None) -> ImageT:
    """Sepia toning of a colour image.

    level: the strength of the brown tone.
    Keywords out=, inplace=, order= as the module's help says."""
    lv = _int(level, "level", "sepia")
    return run_in_place("zelSepia", image, lambda b: _lib.zelSepia(b, None, lv), out=out, inplace=inplace,
                        order=order, parameter="level")


def sepia_ex(image: ImageT, level: int, tint: ColorLike, *, out: ArrayOut = None, inplace: bool = False,
             order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Desaturates a colour image by level and tints it with a colour.

    tint: "#rrggbb", "r,g,b", a CSS name or a tuple.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    rec = _color(tint, "tint", "sepia_ex", strict)
    lv = _int(level, "level", "sepia_ex")
    return run_in_place("zelSepiaEx", image, lambda b: _lib.zelSepiaEx(b, None, lv, ctypes.byref(rec)), out=out,
                        inplace=inplace, order=order, parameter="level")


# Swap modes by the channels they exchange on an RGB pixel.
SWAP_MODES = {"gb": 0, "bg": 0, "rb": 1, "br": 1, "rgb>gbr": 2, "rg": 3, "gr": 3, "rgb>brg": 4}


def swap_colors(image: ImageT, mode: Union[int, str], *, out: ArrayOut = None, inplace: bool = False,
                order: Optional[str] = None) -> ImageT:
    """Exchanges colour channels.

    mode: 0 or "gb" (green and blue), 1 or "rb" (red and blue), 2 or
    "rgb>gbr" (red takes green, green takes blue, blue takes red), 3 or "rg"
    (red and green), 4 or "rgb>brg" (red takes blue, green takes red, blue
    takes green).
    Keywords out=, inplace=, order= as the module's help says."""
    if isinstance(mode, str):
        if mode.lower() not in SWAP_MODES:
            raise parameter_error("swap_colors", "mode", f"one of {', '.join(sorted(SWAP_MODES))} or 0 .. 4, "
                                  f"got {mode!r}")
        m = SWAP_MODES[mode.lower()]
    else:
        m = _int(mode, "mode", "swap_colors", 0, 4)
    return run_frame("zelSwapColors", image, lambda s, d: _lib.zelSwapColors(s, d, m), out=out, inplace=inplace,
                     order=order, parameter="mode")


def count_colors(image: Any, *, order: Optional[str] = None) -> int:
    """The number of distinct colours of the image. Raises OutOfMemoryError
    when the library runs out of memory."""
    src = Source(image, "zelGetNumberOfColorsUsed", order)
    n = int(_lib.zelGetNumberOfColorsUsed(src.pointer()))
    if n == 0xFFFFFFFF:
        raise error(5, "zelGetNumberOfColorsUsed")
    return n


def convolve(image: ImageT, matrix: Any, divisor: Optional[int] = None, bias: int = 0, *, out: ArrayOut = None,
             inplace: bool = False, order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Convolution with a square matrix of integer weights.

    matrix: n x n integers (-32768 .. 32767), 1 <= n <= 7.
    divisor: nonzero, -32768 .. 32767; default the sum of the weights, or 1
    when they sum to 0.
    bias: -32768 .. 32767, added after the division.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    m = np.asarray(matrix)
    if m.ndim != 2 or m.shape[0] != m.shape[1] or not 1 <= m.shape[0] <= 7:
        raise parameter_error("convolve", "matrix", f"expected a square matrix of side 1 .. 7, got shape {m.shape}")
    if not np.issubdtype(m.dtype, np.integer) or m.min() < -32768 or m.max() > 32767:
        raise parameter_error("convolve", "matrix", "weights are integers -32768 .. 32767")
    if divisor is None:
        total = int(m.sum())
        divisor = total if total != 0 and -32768 <= total <= 32767 else 1
    fm = FilterMatrix()
    fm.Size = m.shape[0]
    for i, v in enumerate(m.reshape(-1)):
        fm.Matrix[i] = int(v)
    fm.Divisor = _int(divisor, "divisor", "convolve", -32768, 32767)
    fm.Bias = _int(bias, "bias", "convolve", -32768, 32767)
    if fm.Divisor == 0:
        raise parameter_error("convolve", "divisor", "must not be 0")
    return run_frame("zelConvolve", image, lambda s, d: _lib.zelConvolve(s, d, ctypes.byref(fm)), out=out,
                     inplace=inplace, order=order, parameter="matrix", indices_meaningful=False, strict=strict)


def drop_shadow(image: ImageT, softness: int = 4, offset: int = 4, keep_size: bool = False, *,
                out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
                strict: bool = True) -> ImageT:
    """Adds a soft drop shadow below and right of the image on white.

    softness: 0 or more, blur passes of the shadow's edge.
    offset: 0 or more, pixels the shadow is moved right and down.
    keep_size: False grows the canvas by the shadow; True shrinks the image
    to keep its size (only then can it work in place).
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    s_, o = _int(softness, "softness", "drop_shadow", 0), _int(offset, "offset", "drop_shadow", 0)
    k = 1 if keep_size else 0
    return run_frame("zelDropShadow", image, lambda s, d: _lib.zelDropShadow(s, d, s_, o, k), out=out,
                     inplace=inplace, order=order, indices_meaningful=False, strict=strict)


# Drawing. Pen styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot
# (thin pens only).
STYLES = {"solid": 0, "dash": 1, "dot": 2, "dashdot": 3, "dash-dot": 3, "dashdotdot": 4, "dash-dot-dot": 4}


def _style(style: Union[int, str], operation: str) -> int:
    if isinstance(style, str):
        if style.lower() not in STYLES:
            raise parameter_error(operation, "style", f"one of {', '.join(STYLES)} or 0 .. 4, got {style!r}")
        return STYLES[style.lower()]
    return _int(style, "style", operation, 0, 4)


class _Pen:
    """The checked pen arguments of a drawing call, kept alive for it."""

    def __init__(self, operation: str, width: int, color: Optional[ColorLike], style: Union[int, str],
                 fill: Optional[ColorLike], strict: bool):
        self.width = _int(width, "width", operation, 0, 2**31 - 1)
        self.style = _style(style, operation)
        self._color = None if color is None else _color(color, "color", operation, strict)
        self._fill = None if fill is None else _color(fill, "fill", operation, strict)
        # No outline colour: no outline (width 0 and no pen colour).
        if self._color is None:
            self.width = 0

    @property
    def color(self) -> Any:
        return None if self._color is None else ctypes.byref(self._color)

    @property
    def fill(self) -> Any:
        return None if self._fill is None else ctypes.byref(self._fill)


def _points(points: Any, operation: str) -> Tuple[Any, int]:
    p = np.asarray(points)
    if p.ndim != 2 or p.shape[1] != 2 or not np.issubdtype(p.dtype, np.integer):
        raise parameter_error(operation, "points", "expected a sequence of (x, y) integer pairs")
    arr = (ZelPoint * max(1, len(p)))()
    for i, (x, y) in enumerate(p):
        arr[i] = ZelPoint(_int(x, "points", operation), _int(y, "points", operation))
    return arr, len(p)


def draw_point(image: ImageT, point: Point, width: int = 1, color: ColorLike = "black", *, out: ArrayOut = None,
               inplace: bool = False, order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Draws one pen dot centred on point (x, y).

    width: pen width in pixels (0 or 1 thin, up to 13 a round pen, wider a
    square). color: "#rrggbb[aa]", "r,g,b[,a]", a CSS name or a tuple.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    x, y = _point(point, "point", "draw_point")
    pen = _Pen("draw_point", width, color, "solid", None, strict)
    return run_in_place("zelDrawPointColor", image,
                        lambda b: _lib.zelDrawPointColor(b, x, y, pen.width, pen.color, None), out=out,
                        inplace=inplace, order=order)


def draw_line(image: ImageT, start: Point, end: Point, width: int = 1, color: ColorLike = "black",
              style: Union[int, str] = "solid", *, out: ArrayOut = None, inplace: bool = False,
              order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Draws a line from start to end (x, y), both ends included.

    width, color: as for draw_point(). style: "solid", "dash", "dot",
    "dash-dot", "dash-dot-dot" or 0 .. 4 (thin pens only).
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    x0, y0 = _point(start, "start", "draw_line")
    x1, y1 = _point(end, "end", "draw_line")
    pen = _Pen("draw_line", width, color, style, None, strict)
    return run_in_place("zelDrawLineColor", image,
                        lambda b: _lib.zelDrawLineColor(b, x0, y0, x1, y1, pen.width, pen.color, pen.style, None),
                        out=out, inplace=inplace, order=order)


def draw_rectangle(image: ImageT, origin: Point, size: Tuple[int, int], fill: Optional[ColorLike] = None,
                   width: int = 1, color: Optional[ColorLike] = "black", style: Union[int, str] = "solid", *,
                   out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
                   strict: bool = True) -> ImageT:
    """Draws a rectangle with its top-left corner at origin and size (w, h),
    filled when fill is given; color None draws no outline.

    width, color, style: as for draw_line().
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    x, y = _point(origin, "origin", "draw_rectangle")
    rw, rh = _point(size, "size", "draw_rectangle")
    pen = _Pen("draw_rectangle", width, color, style, fill, strict)
    return run_in_place("zelDrawRectangleColor", image,
                        lambda b: _lib.zelDrawRectangleColor(b, x, y, rw, rh, pen.fill, pen.width, pen.color,
                                                             pen.style, None),
                        out=out, inplace=inplace, order=order)


def draw_polyline(image: ImageT, points: Sequence[Point], width: int = 1, color: ColorLike = "black",
                  style: Union[int, str] = "solid", *, out: ArrayOut = None, inplace: bool = False,
                  order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Draws segments through the points (x, y) in turn.

    width, color, style: as for draw_line().
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    pts, n = _points(points, "draw_polyline")
    pen = _Pen("draw_polyline", width, color, style, None, strict)
    return run_in_place("zelDrawPolylineColor", image,
                        lambda b: _lib.zelDrawPolylineColor(b, pts, n, pen.width, pen.color, pen.style, None),
                        out=out, inplace=inplace, order=order)


def draw_polygon(image: ImageT, points: Sequence[Point], fill: Optional[ColorLike] = None, width: int = 1,
                 color: Optional[ColorLike] = "black", style: Union[int, str] = "solid", *, out: ArrayOut = None,
                 inplace: bool = False, order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Draws a closed polygon through the points, filled when fill is given;
    color None draws no outline.

    width, color, style: as for draw_line().
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    pts, n = _points(points, "draw_polygon")
    pen = _Pen("draw_polygon", width, color, style, fill, strict)
    return run_in_place("zelDrawPolygonColor", image,
                        lambda b: _lib.zelDrawPolygonColor(b, pts, n, pen.fill, pen.width, pen.color, pen.style,
                                                           None),
                        out=out, inplace=inplace, order=order)


def draw_circle(image: ImageT, center: Point, radius: int, fill: Optional[ColorLike] = None, width: int = 1,
                color: Optional[ColorLike] = "black", style: Union[int, str] = "solid", *, out: ArrayOut = None,
                inplace: bool = False, order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Draws a circle of radius pixels around center, filled when fill is
    given; color None draws no outline.

    width, color, style: as for draw_line().
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    x, y = _point(center, "center", "draw_circle")
    r = _int(radius, "radius", "draw_circle", 0)
    pen = _Pen("draw_circle", width, color, style, fill, strict)
    return run_in_place("zelDrawCircleColor", image,
                        lambda b: _lib.zelDrawCircleColor(b, x, y, r, pen.fill, pen.width, pen.color, pen.style,
                                                          None),
                        out=out, inplace=inplace, order=order)


# Text.

class _TextPlace:
    """The checked C arguments of a text call after the two strings."""

    def __init__(self, operation: str, position: Point, height: int, angle: int, color: ColorLike, italic: bool,
                 bold: bool, strikeout: bool, underline: bool, antialias: bool, strict: bool):
        x, y = _point(position, "position", operation)
        self.color = _color(color, "color", operation, strict)
        flags = [1 if v else 0 for v in (italic, bold, strikeout, underline, antialias)]
        self.args: List[Any] = [x, y, _int(height, "height", operation), _int(angle, "angle", operation), *flags]


def _strings(text: str, font: str, operation: str) -> None:
    if not isinstance(text, str) or not isinstance(font, str):
        raise TypeError(f"{operation}: text and font: expected str")
    if "\0" in text or "\0" in font:
        raise parameter_error(operation, "text", "text and font must not contain NUL characters")


def add_text(image: ImageT, text: str, position: Point = (0, 0), font: str = "DejaVu Sans", height: int = 16,
             angle: int = 0, color: ColorLike = "black", italic: bool = False, bold: bool = False,
             strikeout: bool = False, underline: bool = False, antialias: bool = True, *, out: ArrayOut = None,
             inplace: bool = False, order: Optional[str] = None, strict: bool = True) -> ImageT:
    """Draws text with its top-left corner at position (x, y).

    text, font: any Unicode (drawn through the UTF-16 entry).
    height: pixels (positive: cell height, negative: character height).
    angle: degrees counter-clockwise.
    On 4-channel images the text is also made opaque in the alpha plane, as
    the library's 8-bit entry does.
    Keywords out=, inplace=, order=, strict= as the module's help says."""
    _strings(text, font, "add_text")
    wtext, wfont = _lib.wide(text), _lib.wide(font)
    place = _TextPlace("add_text", position, height, angle, color, italic, bold, strikeout, underline, antialias,
                       strict)

    def draw(target: Any) -> int:
        code = int(_lib.zelAddTextW(target, wtext, wfont, *place.args, ctypes.byref(place.color)))
        if code == 0 and target.contents.ComponentsPerPixel == 4:
            _alpha_plane(target, wtext, wfont, place.args)
        return code

    return run_in_place("zelAddTextW", image, draw, out=out, inplace=inplace, order=order)


def _alpha_plane(target: Any, wtext: Any, wfont: Any, args: List[Any]) -> None:
    """Draws the text white into the alpha plane, as zelAddText does for
    8-bit text: the alpha bytes as a grey bitmap, made RGB, drawn on, made
    grey again and written back."""
    rec = target.contents
    at = 3 if rec.PixelType in (PX_RGBA, PX_BGRA) else 0
    plane = _lib.zelAllockBitmap(PX_GREY, rec.Width, rec.Height, 1, None)
    if not plane or not (rec.Width and rec.Height):
        _lib.zelFreeBitmap(plane)
        return
    try:
        src = np.ctypeslib.as_array(rec.Data, shape=(rec.Height, rec.BytesPerLine))
        p = plane.contents
        np.ctypeslib.as_array(p.Data, shape=(rec.Height, p.BytesPerLine))[:, :rec.Width] = \
            src[:, at:at + 4 * rec.Width:4]
        if _lib.zelChangeColorDepth(plane, None, 19, None) != 0:
            return
        white = ColorRecord(255, 255, 255, 0)
        _lib.zelAddTextW(plane, wtext, wfont, *args, ctypes.byref(white))
        if _lib.zelChangeColorDepth(plane, None, 9, None) != 0:
            return
        p = plane.contents
        if p.PixelType == PX_GREY and p.ComponentsPerPixel == 1:
            grey = np.ctypeslib.as_array(p.Data, shape=(rec.Height, p.BytesPerLine))[:, :rec.Width]
            src[:, at:at + 4 * rec.Width:4] = grey
    finally:
        _lib.zelFreeBitmap(plane)


def add_text_latin1(image: ImageT, text: str, position: Point = (0, 0), font: str = "DejaVu Sans",
                    height: int = 16, angle: int = 0, color: ColorLike = "black", italic: bool = False,
                    bold: bool = False, strikeout: bool = False, underline: bool = False, antialias: bool = True, *,
                    out: ArrayOut = None, inplace: bool = False, order: Optional[str] = None,
                    strict: bool = True) -> ImageT:
    """zelAddText itself: text and font go as 8-bit Latin-1 strings (a
    character outside Latin-1 raises ParameterError). Arguments as add_text()."""
    _strings(text, font, "add_text_latin1")
    try:
        btext, bfont = text.encode("latin-1"), font.encode("latin-1")
    except UnicodeEncodeError:
        raise parameter_error("add_text_latin1", "text", "only Latin-1 characters go through the 8-bit entry; "
                              "use add_text") from None
    place = _TextPlace("add_text_latin1", position, height, angle, color, italic, bold, strikeout, underline,
                       antialias, strict)
    return run_in_place("zelAddText", image,
                        lambda b: _lib.zelAddText(b, btext, bfont, *place.args, ctypes.byref(place.color)),
                        out=out, inplace=inplace, order=order)


def text_extent(text: str, font: str = "DejaVu Sans", height: int = 16, angle: int = 0, italic: bool = False,
                bold: bool = False, strikeout: bool = False, underline: bool = False,
                antialias: bool = True) -> Tuple[int, int]:
    """The (width, height) in pixels of the text's box (Latin-1 text)."""
    _strings(text, font, "text_extent")
    try:
        btext, bfont = text.encode("latin-1"), font.encode("latin-1")
    except UnicodeEncodeError:
        raise parameter_error("text_extent", "text", "the extent is measured for Latin-1 text") from None
    w, h = ctypes.c_int32(), ctypes.c_int32()
    flags = [1 if v else 0 for v in (italic, bold, strikeout, underline, antialias)]
    check(_lib.zelGetTextExtent(btext, bfont, _int(height, "height", "text_extent"),
                                _int(angle, "angle", "text_extent"), *flags, ctypes.byref(w), ctypes.byref(h)),
          "zelGetTextExtent")
    return w.value, h.value

