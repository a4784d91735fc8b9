# SPDX-License-Identifier: MIT
"""The check of ZEL_JPEG_MAX_MEMORY made when the package is imported.

The libraries read the decoders' memory bound from this variable and, for a
value they cannot read, keep the default bound without a word (a library does
not print). The package warns once on standard error, naming the value, with
the same rule as the libraries: a whole number of bytes, optionally followed by
K, M, G, KiB, MiB or GiB (either case, binary multiples), spaces allowed around
it and before the suffix, and not zero.
"""
import os
import re
import sys
from typing import Optional

_FORM = re.compile(r"[ \t\n\r\f\v]*([0-9]+)[ \t\n\r\f\v]*(?:([kmg])(?:ib)?)?[ \t\n\r\f\v]*", re.IGNORECASE)
_SHIFT = {None: 0, "k": 10, "m": 20, "g": 30}


def parse(text: str) -> Optional[int]:
    """The bound in bytes that ``text`` sets, or None when the libraries refuse it."""
    match = _FORM.fullmatch(text)
    if match is None:
        return None
    value = int(match.group(1)) << _SHIFT[match.group(2) and match.group(2).lower()]
    if value == 0 or value >= 1 << 64:
        return None
    return value


def warn_if_unusable() -> None:
    """Writes one warning to standard error when ZEL_JPEG_MAX_MEMORY is set and unreadable."""
    text = os.environ.get("ZEL_JPEG_MAX_MEMORY")
    if text is not None and parse(text) is None:
        sys.stderr.write(f'zel: warning: ZEL_JPEG_MAX_MEMORY="{text}" is not a size (bytes, or a whole number '
                         "with K, M, G, KiB, MiB or GiB); the default bound applies\n")


warn_if_unusable()
