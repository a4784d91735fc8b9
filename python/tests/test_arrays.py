# SPDX-License-Identifier: MIT
"""Arrays of every memory layout, dtype and Pillow mode: read where they lie
or copied once, results that are the library's buffers, out= and in place
within one result buffer, channel order, and files through the base
library's readers."""
import importlib.util
from pathlib import Path

import numpy as np
import pytest

import zel

from conftest import random_image

BENCH = Path(__file__).resolve().parents[1] / "benchmarks" / "compare_cv2.py"


def _views():
    """(name, view) pairs over one parent array: every layout a caller may pass."""
    rng = np.random.default_rng(3)
    parent = rng.integers(0, 256, (60, 80, 4), dtype=np.uint8)
    rgb = np.ascontiguousarray(parent[..., :3])
    padded = np.zeros((40, 64, 3), np.uint8)[:, :53]  # rows 192 bytes apart, 159 used
    padded[...] = rgb[:40, :53]
    return [
        ("contiguous", rgb),
        ("crop", rgb[7:51, 5:66]),
        ("crop to the last row", rgb[30:, 1:]),
        ("padded rows", padded),
        ("single row", rgb[10:11]),
        ("single column", rgb[:, 4:5]),
        ("channel slice (grey)", parent[..., 1]),
        ("three of four channels", parent[..., :3]),
        ("negative row stride", rgb[::-1]),
        ("negative column stride", rgb[:, ::-1]),
        ("every other column", rgb[:, ::2]),
        ("Fortran order", np.asfortranarray(rgb)),
    ]


NAMES = [name for name, _ in _views()]


@pytest.mark.parametrize("name", NAMES)
def test_every_layout_gives_the_bytes_of_a_contiguous_copy(name):
    calls = (lambda im, **k: zel.gaussian_blur(im, 5, **k),        # a filter, through a destination
             lambda im, **k: zel.brightness(im, 30, **k),          # a lookup table
             lambda im, **k: zel.draw_line(im, (0, 0), (50, 30), 3, "red", **k))  # in place on its bitmap
    for call in calls:
        view = dict(_views())[name]  # a fresh parent for every call, changed in place below
        want = call(np.ascontiguousarray(view))
        assert (call(view) == want).all()
        out = np.zeros_like(view)
        assert call(view, out=out) is out and (out == want).all()
        assert call(view, inplace=True) is view and (view == want).all()


def test_a_strided_source_is_not_copied_and_the_result_owns_the_library_buffer():
    a, _ = random_image("RGB", 40, 50)
    for crop, shared in [(a[3:30, 4:44], True), (a[3:30], True), (a[20:], True),
                         # The record's last row would reach 6 bytes past the array.
                         (a[20:, 2:], False)]:
        source = zel._images.Source(crop, "test")
        assert source.shared is shared and (source.array is crop) is shared
        assert source.record.BytesPerLine == (a.strides[0] if shared else crop.shape[1] * 3)
    crop = a[3:30, 4:44]
    got = zel.gaussian_blur(crop, 5)
    assert isinstance(got.base, zel._images._BaseBitmap) and got.flags.writeable
    assert not np.shares_memory(got, a)


def test_inplace_and_out_write_into_crops_of_a_larger_array():
    a, _ = random_image("RGB", 40, 50)
    frame = a.copy()
    want = zel.median_box(frame[5:25, 10:40].copy(), 3)
    zel.median_box(frame[5:25, 10:40], 3, inplace=True)
    assert (frame[5:25, 10:40] == want).all()
    untouched = np.ones(frame.shape, bool)
    untouched[5:25, 10:40] = False
    assert (frame[untouched] == a[untouched]).all()


def _peak_added():
    found = importlib.util.spec_from_file_location("compare_cv2", BENCH)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.peak_added


def test_a_call_adds_at_most_one_result_buffer_to_peak_memory():
    peak_added = _peak_added()
    rng = np.random.default_rng(5)
    a = rng.integers(0, 256, (1500, 2000, 3), dtype=np.uint8)  # 9 MB
    out = a.copy()
    zel.gaussian_blur(a[:8, :8], 5)  # the library loaded and warm
    try:
        peak_added(lambda: None)
    except OSError as e:  # no /proc/self/clear_refs to reset the peak with
        pytest.skip(f"the peak memory cannot be measured here: {e}")
    for call in (lambda: zel.gaussian_blur(a, 5), lambda: zel.gaussian_blur(a[100:1400, 50:1900], 5),
                 lambda: zel.gaussian_blur(a, 5, out=out), lambda: zel.brightness(out, 9, inplace=True),
                 lambda: zel.draw_circle(out, (900, 700), 300, fill="red", inplace=True)):
        assert peak_added(call) <= 1.3 * a.nbytes


@pytest.mark.parametrize("dtype,max_value,values,want", [
    (np.uint16, None, [0, 128, 129, 65535], [0, 0, 1, 255]),
    (bool, None, [False, True], [0, 255]),
    (np.float32, 1.0, [0.0, 0.5, 1.0, 2.0, -1.0], [0, 128, 255, 255, 0]),
    (np.int32, 1000, [0, 500, 1000, 5000], [0, 128, 255, 255]),
    (np.uint8, None, [0, 7, 255], [0, 7, 255]),
])
def test_to_uint8_rule(dtype, max_value, values, want):
    got = zel.to_uint8(np.array(values, dtype), max_value)
    assert got.dtype == np.uint8 and got.tolist() == want


def test_to_uint8_refuses_what_has_no_known_range():
    with pytest.raises(zel.PixelTypeError, match="max_value"):
        zel.to_uint8(np.zeros(3, np.float64))
    with pytest.raises(zel.ParameterError, match="NaN"):
        zel.to_uint8(np.array([np.nan]), 1.0)


def test_indexed_images_and_their_palettes():
    rng = np.random.default_rng(4)
    pal = rng.integers(0, 256, (16, 3), dtype=np.uint8)
    image = zel.Indexed(rng.integers(0, 16, (20, 30), dtype=np.uint8), pal)
    inverted = zel.negative(image)
    # A tone operation changes the palette, never the indices.
    assert isinstance(inverted, zel.Indexed)
    assert (inverted.indices == image.indices).all() and (inverted.palette[:16] == 255 - pal).all()
    assert (zel.expand_palette(inverted) == 255 - zel.expand_palette(image)).all()
    # In place writes the palette the caller holds.
    mine = zel.Indexed(image.indices.copy(), pal.copy())
    zel.negative(mine, inplace=True)
    assert (mine.palette == 255 - pal).all()


def test_bgr_order_is_the_rgb_result_reversed():
    a, _ = random_image("RGB", 30, 40)
    bgr = np.ascontiguousarray(a[..., ::-1])
    for call in (lambda im, **k: zel.adjust_hls(im, 40, 10, -20, **k), lambda im, **k: zel.sepia(im, 30, **k),
                 lambda im, **k: zel.equalize_on_luminance(im, **k),
                 lambda im, **k: zel.draw_line(im, (0, 0), (39, 29), 3, "red", **k),
                 lambda im, **k: zel.swap_colors(im, "rg", **k)):
        assert (call(bgr, order="bgr") == call(a)[..., ::-1]).all()
    cv2 = pytest.importorskip("cv2")
    from_cv2 = cv2.cvtColor(a, cv2.COLOR_RGB2BGR)
    assert (zel.sepia(from_cv2, 30, order="bgr") == cv2.cvtColor(zel.sepia(a, 30), cv2.COLOR_RGB2BGR)).all()


def test_pillow_modes():
    Image = pytest.importorskip("PIL.Image")
    a, _ = random_image("RGB", 20, 30)
    for mode in ("L", "RGB", "RGBA"):
        img = Image.fromarray(a).convert(mode)
        got = zel.gaussian_blur(img, 3)
        assert isinstance(got, Image.Image) and got.mode == mode
        assert (np.asarray(got) == zel.gaussian_blur(np.asarray(img), 3)).all()
    bits = Image.fromarray(a[..., 0] > 128)
    inverted = zel.negative(bits)
    assert inverted.mode == "1" and (np.asarray(inverted) == ~np.asarray(bits)).all()
    p = Image.fromarray(a).convert("P", palette=Image.ADAPTIVE, colors=16)
    assert zel.negative(p).mode == "P"
    assert (np.asarray(zel.negative(p).convert("RGB")) == 255 - np.asarray(p.convert("RGB"))).all()
    with pytest.raises(zel.PixelTypeError, match=r"convert\('RGB'\)"):
        zel.gaussian_blur(p, 3)
    refused = [("I;16", r"to_uint8\(np.asarray\(image\)\)"), ("I", "max_value"), ("F", "max_value"),
               ("LA", r"convert\('RGBA'\)"), ("CMYK", r"convert\('RGB'\)")]
    for mode, words in refused:
        img = Image.new(mode, (4, 3))
        with pytest.raises(TypeError, match=words) as e:
            zel.brightness(img, 10)
        assert isinstance(e.value, zel.PixelTypeError)


def test_sixteen_bit_png_round_trip_and_file_errors_name_the_file(tmp_path):
    rng = np.random.default_rng(6)
    for shape in ((9, 11), (9, 11, 3), (9, 11, 4)):
        a = rng.integers(0, 65536, shape, dtype=np.uint16)
        path = tmp_path / f"deep{len(shape)}.png"
        zel.save(path, a)
        back = zel.load(path)
        assert back.dtype == np.uint16 and (back == a).all()
        with pytest.raises(zel.PixelTypeError, match="to_uint8"):
            zel.brightness(back, 1)
    damaged = tmp_path / "damaged.png"
    zel.save(damaged, rng.integers(0, 256, (30, 30, 3), dtype=np.uint8))
    damaged.write_bytes(damaged.read_bytes()[:80])
    for call, path, cls, code in [(zel.load, tmp_path / "missing.png", zel.FileError, 20),
                                  (zel.load, damaged, zel.FileError, 22),
                                  (lambda p: zel.save(p, np.zeros((2, 2), np.uint8)), tmp_path / "no" / "x.png",
                                   zel.FileError, 20)]:
        with pytest.raises(OSError) as e:
            call(path)
        assert type(e.value) is cls and e.value.code == code
        assert e.value.filename == str(path) and str(path) in str(e.value)


def test_one_bit_files_keep_their_two_colours(tmp_path):
    Image = pytest.importorskip("PIL.Image")
    bits = np.random.default_rng(9).integers(0, 2, (5, 13), dtype=np.uint8)
    coloured = Image.fromarray(bits, "P")
    coloured.putpalette([230, 220, 40, 10, 20, 120])
    coloured.save(tmp_path / "coloured.png")  # two palette entries: a 1-bit PNG
    Image.fromarray(bits.astype(bool)).save(tmp_path / "bw.png")
    # A 1-bit BMP whose table is white then black: bit 1 is black.
    rows = b"".join(np.packbits(row).tobytes().ljust(4, b"\0") for row in bits[::-1])
    header = (40).to_bytes(4, "little") + (13).to_bytes(4, "little") + (5).to_bytes(4, "little")
    header += (1).to_bytes(2, "little") + (1).to_bytes(2, "little") + bytes(24)
    table = bytes([255, 255, 255, 0, 0, 0, 0, 0])
    offset = 14 + len(header) + len(table)
    (tmp_path / "inverted.bmp").write_bytes(b"BM" + (offset + len(rows)).to_bytes(4, "little") + bytes(4) +
                                            offset.to_bytes(4, "little") + header + table + rows)
    for name in ("coloured.png", "inverted.bmp"):
        with Image.open(tmp_path / name) as im:
            want = np.asarray(im.convert("RGB"))
        assert (zel.load(tmp_path / name) == want).all(), name
        assert (zel.decode((tmp_path / name).read_bytes()) == want).all(), name
    kept = zel.load(tmp_path / "coloured.png", keep_palette=True)
    assert isinstance(kept, zel.Indexed) and (kept.indices == bits).all()
    assert kept.palette.tolist() == [[230, 220, 40], [10, 20, 120]]
    black_white = zel.load(tmp_path / "bw.png")
    assert black_white.dtype == bool and (black_white == bits.astype(bool)).all()


@pytest.mark.parametrize("ext", ["png", "bmp", "tiff", "gif", "webp", "jpg"])
def test_every_format_through_files_and_memory(tmp_path, ext):
    rng = np.random.default_rng(8)
    if ext == "gif":  # a palette format: an indexed image comes back as it went
        image = zel.Indexed(rng.integers(0, 16, (21, 34), dtype=np.uint8),
                            rng.integers(0, 256, (16, 3), dtype=np.uint8))
    else:
        y, x = np.mgrid[0:21, 0:34]  # smooth, so the lossy formats stay close
        image = np.stack([x * 7, y * 11, (x + y) * 4], axis=2).astype(np.uint8)
    path = tmp_path / f"x.{ext}"
    try:
        zel.save(path, image, quality=95)
    except zel.ParameterError as e:
        if ext in ("gif", "tiff", "webp") and e.code == 16:
            pytest.skip(f"this base library writes no {ext} files")
        raise
    data = zel.encode(image, ext, quality=95)
    assert data == path.read_bytes()  # the same writer
    for back in (zel.load(path), zel.decode(data), zel.decode(bytearray(data)), zel.decode(memoryview(data))):
        want = zel.expand_palette(image) if ext == "gif" else image
        if ext in ("webp", "jpg"):  # lossy
            assert back.shape == want.shape and np.abs(back.astype(int) - want).mean() < 8
        else:
            assert (back == want).all()
    with pytest.raises(zel.FileError) as e:
        zel.decode(data[:len(data) // 3] if ext != "bmp" else data[:20])
    assert e.value.code in (21, 22)
