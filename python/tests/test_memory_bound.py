# SPDX-License-Identifier: MIT
"""ZEL_JPEG_MAX_MEMORY as the package reads it: the forms the libraries take,
and one warning naming any other value, given when zel is imported."""
import os
import subprocess
import sys

import pytest

from zel import _memory_bound


@pytest.mark.parametrize("text, value", [
    ("1048576", 1 << 20), ("512K", 512 << 10), ("64m", 64 << 20), ("3GiB", 3 << 30), ("100M ", 100 << 20),
    (" 256 MiB ", 256 << 20), ("\t2g\n", 2 << 30), ("18446744073709551615", (1 << 64) - 1),
    ("0", None), ("-1", None), ("+5", None), ("0x100000", None), ("1.5G", None), ("1KB", None), ("1Ki", None),
    ("1 2M", None), ("", None), ("lots", None), ("18446744073709551616", None), ("17179869184G", None),
])
def test_parse_takes_the_libraries_forms(text, value):
    assert _memory_bound.parse(text) == value


@pytest.mark.parametrize("text, warns", [("100M ", False), ("2GiB", False), ("0x100000", True), ("1.5G", True),
                                         ("0", True), ("plenty", True)])
def test_import_warns_once_naming_an_unreadable_value(text, warns):
    env = dict(os.environ, ZEL_JPEG_MAX_MEMORY=text)
    done = subprocess.run([sys.executable, "-c", "import zel, importlib; importlib.reload(zel)"], env=env,
                          capture_output=True, text=True, check=True)
    named = f'ZEL_JPEG_MAX_MEMORY="{text}"'
    assert done.stderr.count(named) == (1 if warns else 0), done.stderr
