#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes GIF, TIFF and WebP files with Pillow into a folder, with Pillow's
own reading of each: NAME.EXT, NAME.pil (8-byte header of width and height,
little-endian 32-bit, then top-down RGBA bytes of the first frame) and a line
"NAME EXT FRAMES" in manifest.txt.

Usage: pillow_files.py FOLDER
"""
import os
import random
import struct
import sys

from PIL import Image


def picture(mode, size, rng):
    im = Image.new("RGBA", size)
    im.putdata([(rng.randrange(256), rng.randrange(256), rng.randrange(256), rng.choice((0, 90, 255)))
                for _ in range(size[0] * size[1])])
    if mode == "P":
        return im.convert("RGB").quantize(colors=23)
    return im.convert(mode)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = random.Random(7)
    cases = []
    for mode in ("1", "L", "P", "RGB", "RGBA"):
        cases.append((f"tiff_{mode}", "tiff", [picture(mode, (21, 9), rng)], {}))
    cases.append(("tiff_rgb_deflate", "tiff", [picture("RGB", (21, 9), rng)], {"compression": "tiff_adobe_deflate"}))
    cases.append(("tiff_rgb_packbits", "tiff", [picture("RGB", (21, 9), rng)], {"compression": "packbits"}))
    cases.append(("tiff_l_pages", "tiff", [picture("L", (8, 6), rng) for _ in range(3)], {}))
    cases.append(("gif_p", "gif", [picture("P", (21, 9), rng)], {}))
    transparent = picture("P", (21, 9), rng)
    cases.append(("gif_transparent", "gif", [transparent], {"transparency": 3}))
    cases.append(("gif_l", "gif", [picture("L", (21, 9), rng)], {}))
    cases.append(("gif_animation", "gif", [picture("P", (12, 8), rng) for _ in range(4)], {"duration": 50}))
    cases.append(("webp_rgb", "webp", [picture("RGB", (21, 9), rng)], {"lossless": True}))
    cases.append(("webp_rgba", "webp", [picture("RGBA", (21, 9), rng)], {"lossless": True, "exact": True}))
    cases.append(("webp_animation", "webp", [picture("RGB", (12, 8), rng) for _ in range(3)],
                  {"lossless": True, "duration": 50}))
    lines = []
    for name, ext, frames, options in cases:
        path = os.path.join(folder, f"{name}.{ext}")
        if len(frames) > 1:
            frames[0].save(path, save_all=True, append_images=frames[1:], **options)
        else:
            frames[0].save(path, **options)
        with Image.open(path) as im:
            count = getattr(im, "n_frames", 1)
            im.seek(0)
            rgba = im.convert("RGBA")
            with open(os.path.join(folder, name + ".pil"), "wb") as f:
                f.write(struct.pack("<II", rgba.width, rgba.height) + rgba.tobytes())
        lines.append(f"{name} {ext} {count}\n")
    with open(os.path.join(folder, "manifest.txt"), "w") as f:
        f.writelines(lines)


if __name__ == "__main__":
    main()
