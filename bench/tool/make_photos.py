#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes COUNT photo-like JPEG files of WIDTH x HEIGHT into a folder.

The pictures are built from fixed seeds so every run measures the same
bytes: smooth light and colour fields (sky, walls), a few hundred soft-edged
shapes of their own colour (objects), fine texture and sensor noise, and a
soft vignette, written at quality 90 with 4:2:0 chroma as cameras write them.
Usage: make_photos.py FOLDER [COUNT] [WIDTH] [HEIGHT]
"""
import os
import sys

import numpy as np
from PIL import Image


def photo(rng, width, height):
    y, x = np.mgrid[0:height, 0:width].astype(np.float32)
    x /= width
    y /= height
    img = np.zeros((height, width, 3), np.float32)
    # Light and colour fields of low frequency.
    for c in range(3):
        img[..., c] = 90 + 60 * np.sin(2 * np.pi * (rng.uniform(0.3, 1.2) * x + rng.uniform(0, 1))) * np.cos(
            2 * np.pi * (rng.uniform(0.2, 0.9) * y + rng.uniform(0, 1)))
    # Objects: soft-edged discs and boxes of their own colour, each drawn
    # within its own bounding box.
    for _ in range(rng.integers(150, 300)):
        cx, cy = rng.uniform(0, 1, 2)
        r = rng.uniform(0.01, 0.12)
        colour = rng.uniform(0, 255, 3).astype(np.float32)
        round_shape = rng.uniform() < 0.5
        strength = rng.uniform(0.5, 1)
        x0, x1 = max(0, int((cx - r) * width)), min(width, int((cx + r) * width) + 1)
        y0, y1 = max(0, int((cy - r * width / height) * height)), min(height, int((cy + r * width / height) * height) + 1)
        if x0 >= x1 or y0 >= y1:
            continue
        bx, by = x[y0:y1, x0:x1], y[y0:y1, x0:x1]
        if round_shape:
            d = np.sqrt((bx - cx) ** 2 + ((by - cy) * height / width) ** 2) / r
        else:
            d = np.maximum(np.abs(bx - cx), np.abs(by - cy) * height / width) / r
        a = (np.clip((1.0 - d) * 8, 0, 1) * strength)[..., None]
        block = img[y0:y1, x0:x1]
        img[y0:y1, x0:x1] = block * (1 - a) + colour * a
    # Texture, sensor noise and a vignette.
    img += rng.normal(0, 6, (height, width, 1)).astype(np.float32)
    img += rng.normal(0, 3, (height, width, 3)).astype(np.float32)
    img *= (1.0 - 0.35 * ((x - 0.5) ** 2 + (y - 0.5) ** 2))[..., None]
    return Image.fromarray(np.clip(img, 0, 255).astype(np.uint8), "RGB")


def main():
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    width = int(sys.argv[3]) if len(sys.argv) > 3 else 3000
    height = int(sys.argv[4]) if len(sys.argv) > 4 else 2000
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        name = os.path.join(folder, "photo%03d.jpg" % i)
        # Each photo has its own seed, so a folder filled in several runs
        # holds the same pictures as one filled at once.
        if not os.path.exists(name):
            rng = np.random.default_rng([20261230, i])
            photo(rng, width, height).save(name, quality=90, subsampling=2)


if __name__ == "__main__":
    main()
