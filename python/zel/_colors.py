# SPDX-License-Identifier: MIT
"""Colours given as "#rrggbb[aa]", "r,g,b[,a]", a CSS name or a tuple."""
from __future__ import annotations

from typing import Sequence, Union

from ._records import ColorRecord
from .errors import parameter_error

ColorLike = Union[str, Sequence[int]]

# The names used most; with Pillow installed, every CSS name works.
_NAMES = {"black": (0, 0, 0), "white": (255, 255, 255), "red": (255, 0, 0), "lime": (0, 255, 0),
          "green": (0, 128, 0), "blue": (0, 0, 255), "yellow": (255, 255, 0), "cyan": (0, 255, 255),
          "magenta": (255, 0, 255), "grey": (128, 128, 128), "gray": (128, 128, 128), "orange": (255, 165, 0)}


def parse_color(color: ColorLike, name: str = "color", operation: str = "", maximum: int = 255) -> ColorRecord:
    """A ColorRecord from a colour argument; alpha defaults to 255. Components
    above maximum (255, or 65535 with strict=False) are refused."""
    values: Sequence[int]
    if isinstance(color, str):
        text = color.strip()
        if text.startswith("#") and len(text) in (7, 9):
            try:
                values = [int(text[i:i + 2], 16) for i in range(1, len(text), 2)]
            except ValueError:
                raise parameter_error(operation, name, f"{color!r} is not a #rrggbb[aa] colour") from None
        elif "," in text:
            try:
                values = [int(v) for v in text.split(",")]
            except ValueError:
                raise parameter_error(operation, name, f"{color!r} is not an r,g,b[,a] colour") from None
        elif text.lower() in _NAMES:
            values = _NAMES[text.lower()]
        else:
            try:
                from PIL import ImageColor  # type: ignore[import]
                values = ImageColor.getrgb(text)
            except (ImportError, ValueError):
                raise parameter_error(operation, name,
                                      f"unknown colour {color!r} (use #rrggbb, r,g,b or a CSS name)") from None
    else:
        try:
            values = [int(v) for v in color]
        except TypeError:
            raise TypeError(f"{operation}: {name}: expected a colour string or a sequence of 3 or 4 integers") from None
    if len(values) not in (3, 4):
        raise parameter_error(operation, name, f"expected 3 or 4 components, got {len(values)}")
    for v in values:
        if not 0 <= v <= maximum:
            raise parameter_error(operation, name, f"components are 0 .. {maximum}, got {v}"
                                  + (" (strict=False passes up to 65535 on)" if maximum == 255 else ""))
    r, g, b = values[:3]
    a = values[3] if len(values) == 4 else 255
    return ColorRecord(r, g, b, a)
