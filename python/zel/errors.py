# SPDX-License-Identifier: MIT
"""Result codes as exceptions.

Every exception of the package is a :class:`ZelError` and also the builtin
that fits, so ``except ValueError`` catches a bad parameter whether the
library or the package found it:

=====================  ==========  ====================================
class                  also a      result codes
=====================  ==========  ====================================
``ParameterError``     ValueError  16, and the package's own checks
``UnusableError``      ValueError  50
``PixelTypeError``     TypeError   17, and arrays of an unusable type
``OutOfMemoryError``   MemoryError 1, 5
``FileError``          OSError     20 to 26 (``filename`` names the file)
``SystemStepError``    OSError     255 (JPEG transform, clipboard, capture)
=====================  ==========  ====================================

Each carries ``code``, ``operation`` (the C function, or the Python
function for checks made here), ``parameter`` (the argument at fault, or
"") and ``text``; all of them survive pickling, so an error raised on a
Dask worker reaches the client as it was raised.
"""
from __future__ import annotations

from typing import Any, Dict, Optional, Tuple, Type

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
    24: "the file could not be written or put in place",
    25: "the file's format is not available in this build of the library",
    26: "the file holds a variant of its format that cannot be read",
    50: "the bitmap or an argument cannot be used",
    255: "a step outside the pixel algorithms failed",
}


def result_text(code: int) -> str:
    """A short English sentence for a result code."""
    return RESULT_TEXT.get(code, f"unknown result code {code}")


class ZelError(Exception):
    """An operation failed: the library returned a result code other than 0,
    or the package refused an argument before calling it.

    ``code`` is the result code, ``text`` its meaning, ``operation`` the
    function that failed, ``parameter`` the argument at fault ("" when none
    is known) and ``detail`` the package's own explanation ("" when none)."""

    def __init__(self, code: int, operation: str = "", parameter: str = "", detail: str = "",
                 filename: Optional[str] = None):
        self.code = code
        self.text = result_text(code)
        self.operation = operation
        self.parameter = parameter
        self.detail = detail
        self.filename = filename
        Exception.__init__(self, self._message())

    def _message(self) -> str:
        where = ": ".join(p for p in (self.operation, self.filename or "", self.parameter) if p)
        what = self.detail or self.text
        return f"{where}: {what} (result code {self.code})" if where else f"{what} (result code {self.code})"

    def __str__(self) -> str:
        return self._message()

    def __reduce__(self) -> Tuple[Any, ...]:
        # The builtins some subclasses derive from (OSError above all) pickle
        # their own constructor arguments; these are the ones that rebuild us.
        return (type(self), (self.code, self.operation, self.parameter, self.detail, self.filename))


class ParameterError(ZelError, ValueError):
    """Code 16, or a parameter the package refused: a value out of range, a
    wrong shape, a read-only or mismatched ``out=``."""


class UnusableError(ZelError, ValueError):
    """Code 50: the bitmap or an argument cannot be used at all."""


class PixelTypeError(ZelError, TypeError):
    """Code 17: the operation does not support the pixel type; also arrays
    and Pillow modes the package does not pass on (the message says which
    conversion to call)."""


class OutOfMemoryError(ZelError, MemoryError):
    """Codes 1 and 5: memory could not be obtained."""


class FileError(ZelError, OSError):
    """Codes 20 to 26: a file could not be read or written; ``filename``
    names it."""


class SystemStepError(ZelError, OSError):
    """Code 255: the JPEG transform, the clipboard or a capture failed."""


_CLASSES: Dict[int, Type[ZelError]] = {
    1: OutOfMemoryError, 5: OutOfMemoryError, 16: ParameterError, 17: PixelTypeError, 50: UnusableError,
    255: SystemStepError, 20: FileError, 21: FileError, 22: FileError, 23: FileError, 24: FileError, 25: FileError,
    26: FileError}


def error(code: int, operation: str, parameter: str = "", detail: str = "",
          filename: Optional[str] = None) -> ZelError:
    """The ZelError subclass of a code."""
    return _CLASSES.get(code, ZelError)(code, operation, parameter, detail, filename)


def check(code: int, operation: str, filename: Optional[str] = None) -> None:
    """Raises the ZelError subclass of a non-zero code."""
    if code != 0:
        raise error(code, operation, filename=filename)


def parameter_error(operation: str, parameter: str, detail: str) -> ParameterError:
    """A check of the package: a bad parameter, raised as code 16."""
    return ParameterError(16, operation, parameter, detail)


def type_error(operation: str, parameter: str, detail: str) -> PixelTypeError:
    """A check of the package: an image of a type it does not pass on."""
    return PixelTypeError(17, operation, parameter, detail)
