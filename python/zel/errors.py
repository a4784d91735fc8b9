# SPDX-License-Identifier: MIT
"""Result codes as exceptions."""
from __future__ import annotations

# The sentence of every code the library and the base library return.
RESULT_TEXT = {
    0: "success",
    1: "a working bitmap or working memory could not be allocated",
    5: "memory or a bitmap record could not be obtained",
    16: "a parameter is out of range",
    17: "the operation does not support the bitmap's pixel type",
    20: "the file could not be opened",
    21: "the file is not in a format that can be read",
    22: "the file is damaged",
    23: "the pixel type cannot be produced from the file",
    50: "the bitmap or an argument cannot be used",
    255: "a step outside the pixel algorithms failed",
}


def result_text(code: int) -> str:
    """A short English sentence for a result code."""
    return RESULT_TEXT.get(code, f"unknown result code {code}")


class ZelError(Exception):
    """An operation of the library returned a result code other than 0.

    ``code`` is the result code, ``text`` its meaning, ``operation`` the C
    function that returned it."""

    def __init__(self, code: int, operation: str = ""):
        self.code = code
        self.text = result_text(code)
        self.operation = operation
        where = f"{operation}: " if operation else ""
        super().__init__(f"{where}{self.text} (result code {code})")


class MemoryError_(ZelError):
    """Codes 1 and 5: memory could not be obtained."""


class ParameterError(ZelError):
    """Code 16: a parameter is out of range."""


class PixelTypeError(ZelError):
    """Code 17: the operation does not support the pixel type."""


class UnusableError(ZelError):
    """Code 50: the bitmap or an argument cannot be used at all."""


class SystemStepError(ZelError):
    """Code 255: the JPEG transform, the clipboard or a capture failed."""


class FileError(ZelError):
    """Codes 20 to 23: a file could not be read."""


_CLASSES = {1: MemoryError_, 5: MemoryError_, 16: ParameterError, 17: PixelTypeError, 50: UnusableError,
            255: SystemStepError, 20: FileError, 21: FileError, 22: FileError, 23: FileError}


def check(code: int, operation: str) -> None:
    """Raises the ZelError subclass of a non-zero code."""
    if code != 0:
        raise _CLASSES.get(code, ZelError)(code, operation)
