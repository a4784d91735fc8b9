# SPDX-License-Identifier: MIT
"""zel: image processing on numpy arrays.

Every operation of the zel library is a function here: tone and colour
(``brightness``, ``gamma``, ``equalize``, ``adjust_hls``, ``sepia``,
``swap_colors``, ``count_colors`` ...), filters (``gaussian_blur``,
``median_box``, ``sharpen``, ``convolve`` ...), drawing (``draw_line``,
``draw_circle`` ...), text (``add_text``, ``text_extent``), files and their
bytes in memory (``load``, ``save``, ``decode``, ``encode``), the Windows
interchange forms (``to_dib``, ``from_dib``, DIB sections, DDBs), the
clipboard, screen ``capture`` and the lossless ``jpeg_transform``.

Arrays of shape (h, w) are grey, (h, w, 3) RGB and (h, w, 4) RGBA; ``order=``
names another channel order (``order="bgr"`` for cv2's arrays), a
:class:`Indexed` holds indices and a palette, and Pillow images come back as
Pillow images. Sources are read where they lie and results are the library's
own buffers; see ``help(zel.operations)`` for ``out=``, ``inplace=`` and
``strict=``. Failures raise :class:`ZelError` subclasses that are also the
fitting builtins (see ``help(zel.errors)``). The GIL is released during every
call, so Python threads run zel calls in parallel.
"""
from ._images import Indexed, expand_palette, to_uint8
from ._lib import LIBRARY_PATH
from . import _memory_bound  # noqa: F401  (warns once about an unreadable ZEL_JPEG_MAX_MEMORY)
from .errors import (FileError, OutOfMemoryError, ParameterError, PixelTypeError, SystemStepError, UnusableError,
                     ZelError, result_text)
from .interchange import (GdiBitmap, capture, clipboard_export, clipboard_import, decode, encode, from_ddb,
                          from_dib, from_dib_memory, jpeg_transform, load, load_into_ddb, load_into_dib,
                          load_into_dib_section, save, to_ddb, to_dib, to_dib_section)
from .operations import (add_text, add_text_latin1, adjust, adjust_hls, automatic_contrast, automatic_levels, average,
                         balance, blur, brightness, contrast, convolve, count_colors, draw_circle, draw_line,
                         draw_point, draw_polygon, draw_polyline, draw_rectangle, drop_shadow, edge_detect_heavy,
                         edge_detect_light, edge_detect_medium, emboss, emboss_more, enhance_detail, enhance_focus,
                         equalize, equalize_on_luminance, focus_restoration, gamma, gaussian_blur, log_correction,
                         maximum, median_box, median_cross, minimum, negative, normalize, reduce_noise, sepia,
                         sepia_ex, sharpen, soften, swap_colors, text_extent)

__version__ = "1.0.0"


def version() -> str:
    """The package's version (the library it wraps has the same)."""
    return __version__


__all__ = ["ZelError", "ParameterError", "PixelTypeError", "UnusableError", "SystemStepError", "FileError",
           "OutOfMemoryError", "result_text", "version", "Indexed", "expand_palette", "to_uint8", "GdiBitmap",
           "capture", "clipboard_export", "clipboard_import", "decode", "encode", "from_ddb", "from_dib",
           "from_dib_memory", "jpeg_transform", "load", "load_into_ddb", "load_into_dib", "load_into_dib_section",
           "save", "to_ddb",
           "to_dib", "to_dib_section", "LIBRARY_PATH",
           # the operations
           "negative", "brightness", "contrast", "gamma", "log_correction", "adjust", "normalize",
           "automatic_levels", "equalize", "automatic_contrast", "equalize_on_luminance", "balance", "adjust_hls",
           "sepia", "sepia_ex", "swap_colors", "count_colors", "convolve", "enhance_detail", "enhance_focus",
           "focus_restoration", "edge_detect_light", "edge_detect_medium", "edge_detect_heavy", "emboss",
           "emboss_more", "average", "soften", "blur", "gaussian_blur", "sharpen", "maximum", "minimum",
           "median_box", "median_cross", "reduce_noise", "drop_shadow", "draw_point", "draw_line",
           "draw_rectangle", "draw_polyline", "draw_polygon", "draw_circle", "add_text", "add_text_latin1",
           "text_extent"]
