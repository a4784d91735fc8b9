# SPDX-License-Identifier: MIT
"""A script as a user writes one, checked by mypy --strict (not run by the
tests): the types of the package carry through to the caller's code."""
from __future__ import annotations

import sys

import numpy as np
from numpy.typing import NDArray

import zel


def soften(photo: NDArray[np.uint8]) -> NDArray[np.uint8]:
    blurred: NDArray[np.uint8] = zel.gaussian_blur(photo, 7)
    return zel.sharpen(blurred, 40, inplace=True)


def card(indexed: zel.Indexed) -> NDArray[np.uint8]:
    return zel.expand_palette(zel.negative(indexed))


def main(path: str) -> int:
    try:
        photo = zel.load(path, order="bgr")
    except zel.FileError as e:
        print(f"cannot read {e.filename}: {e.text}", file=sys.stderr)
        return 1
    out = np.empty_like(photo)
    zel.median_box(photo, 5, out=out, order="bgr")
    zel.draw_line(out, (0, 0), (10, 10), width=3, color="#ff0000", order="bgr", inplace=True)
    width, height = zel.text_extent("zel", height=20)
    print(width * height, zel.count_colors(out, order="bgr"))
    zel.save("out.png", soften(out), quality=90, order="bgr")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
