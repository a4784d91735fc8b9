# SPDX-License-Identifier: MIT
"""zel: image processing on numpy arrays.

Every operation of the zel library is a function here: tone and colour
(``brightness``, ``gamma``, ``equalize``, ``adjust_hls``, ``sepia``,
``swap_colors``, ``count_colors`` ...), filters (``gaussian_blur``,
``median_box``, ``sharpen``, ``convolve`` ...), drawing (``draw_line``,
``draw_circle`` ...), text (``add_text``, ``text_extent``), the Windows
interchange forms (``to_dib``, ``from_dib``, DIB sections, DDBs), the
clipboard, screen ``capture`` and the lossless ``jpeg_transform``.

Arrays of shape (h, w) are grey, (h, w, 3) RGB and (h, w, 4) RGBA; ``order=``
names another channel order and ``palette=`` makes an (h, w) array indexed.
Result codes other than 0 raise :class:`ZelError`. The GIL is released during
every call, so Python threads run zel calls in parallel.
"""
from ._lib import LIBRARY_PATH
from . import _memory_bound  # noqa: F401  (warns once about an unreadable ZEL_JPEG_MAX_MEMORY)
from .errors import (FileError, MemoryError_ as OutOfMemoryError, ParameterError, PixelTypeError,
                     SystemStepError, UnusableError, ZelError, result_text)
from .interchange import (GdiBitmap, capture, clipboard_export, clipboard_import, from_ddb, from_dib,
                          from_dib_memory, jpeg_transform, load, load_into_ddb, load_into_dib,
                          load_into_dib_section, save, to_ddb, to_dib, to_dib_section)
from .operations import *  # noqa: F401,F403  (the operations)
from .operations import __all__ as _ops_all

__version__ = "1.0.0"


def version() -> str:
    """The package's version (the library it wraps has the same)."""
    return __version__


__all__ = ["ZelError", "ParameterError", "PixelTypeError", "UnusableError", "SystemStepError", "FileError",
           "OutOfMemoryError", "result_text", "version", "GdiBitmap", "capture", "clipboard_export",
           "clipboard_import", "from_ddb", "from_dib", "from_dib_memory", "jpeg_transform", "load",
           "load_into_ddb", "load_into_dib", "load_into_dib_section", "save", "to_ddb", "to_dib",
           "to_dib_section", "LIBRARY_PATH"] + list(_ops_all)
