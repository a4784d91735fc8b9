# SPDX-License-Identifier: MIT
"""Every wrapped operation gives the bytes of the C library itself, on every
array layout, with a destination, in place and into out=."""
import ctypes

import numpy as np
import pytest

import zel
from zel import _lib
from zel._records import ColorRecord, FilterMatrix, ZelPoint

from conftest import LAYOUTS, copy_image, empty_like, random_image, rows_of

# (package function, its arguments, C function, the C arguments after the destination)
FILTERS = [
    ("negative", (), "zelNegative", ()),
    ("brightness", (40,), "zelBrightness", (40,)),
    ("contrast", (-30,), "zelContrast", (-30,)),
    ("gamma", (1.7,), "zelGamma", (1.7,)),
    ("log_correction", (), "zelLogCorrection", ()),
    ("adjust", (10, 20, 0.8), "zelAdjust", (10, 20, 0.8)),
    ("normalize", (), "zelNormalize", ()),
    ("automatic_levels", (), "zelAutomaticLevels", ()),
    ("equalize", (), "zelEqualize", ()),
    ("automatic_contrast", (), "zelAutomaticContrast", ()),
    ("equalize_on_luminance", (), "zelEqualizeOnLuminance", ()),
    ("adjust_hls", (30, 10, -20), "zelAdjustHLS", (30, 10, -20)),
    ("sepia", (40,), "zelSepia", (40,)),
    ("swap_colors", ("rb",), "zelSwapColors", (1,)),
    ("swap_colors", (4,), "zelSwapColors", (4,)),
    ("enhance_detail", (), "zelEnhanceDetail", ()),
    ("enhance_focus", (), "zelEnhanceFocus", ()),
    ("focus_restoration", (), "zelFocusRestoration", ()),
    ("edge_detect_light", (), "zelEdgeDetectLight", ()),
    ("edge_detect_medium", (), "zelEdgeDetectMedium", ()),
    ("edge_detect_heavy", (), "zelEdgeDetectHeavy", ()),
    ("emboss", (), "zelEmboss", ()),
    ("emboss_more", (), "zelEmbossMore", ()),
    ("average", (4,), "zelAverage", (4,)),
    ("soften", (60,), "zelSoften", (60,)),
    ("blur", (60,), "zelBlur", (60,)),
    ("gaussian_blur", (7,), "zelGaussianBlur", (7,)),
    ("sharpen", (50,), "zelSharpen", (50,)),
    ("maximum", (3,), "zelMaximum", (3,)),
    ("minimum", (5,), "zelMinimum", (5,)),
    ("median_box", (5,), "zelMedianBox", (5,)),
    ("median_cross", (7,), "zelMedianCross", (7,)),
    ("reduce_noise", (), "zelReduceNoise", ()),
    ("drop_shadow", (3, 4, False), "zelDropShadow", (3, 4, 0)),
    ("drop_shadow", (2, 3, True), "zelDropShadow", (2, 3, 1)),
]


# Filters that mix neighbouring pixels: on an indexed image the package asks
# for strict=False before it lets them run on the indices.
ON_INDICES = {"enhance_detail", "enhance_focus", "focus_restoration", "edge_detect_light", "edge_detect_medium",
              "edge_detect_heavy", "emboss", "emboss_more", "average", "soften", "blur", "gaussian_blur", "sharpen",
              "maximum", "minimum", "median_box", "median_cross", "reduce_noise", "drop_shadow"}


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("name,args,cname,cargs", FILTERS, ids=[f"{f[0]}{f[1]}" for f in FILTERS])
def test_operations_match_the_library(direct, layout, name, args, cname, cargs):
    a, kw = random_image(layout)
    if layout == "P" and name in ON_INDICES:
        with pytest.raises(zel.PixelTypeError, match="expand_palette"):
            getattr(zel, name)(a, *args, **kw)
        kw["strict"] = False
    code, want = direct.call(cname, a, layout, *cargs)
    fn = getattr(zel, name)
    if code != 0:
        with pytest.raises(zel.ZelError) as e:
            fn(a, *args, **kw)
        assert e.value.code == code
        return
    got = fn(a, *args, **kw)
    assert rows_of(got, layout)[1:] == want[1:]
    # In place and into out= give the same bytes, when the size is kept; the
    # palette of an indexed target keeps its length.
    if name != "drop_shadow" or args[2]:
        b = copy_image(a)
        assert fn(b, *args, inplace=True, **kw) is b
        out = empty_like(a)
        assert fn(a, *args, out=out, **kw) is out
        for changed in (b, out):
            view = rows_of(changed, layout)
            assert view[1:4] == want[1:4]
            assert want[4].startswith(view[4])


def test_sepia_ex_and_balance_and_convolve(direct):
    a, kw = random_image("RGB")
    tint = ColorRecord(200, 100, 50, 255)
    _, want = direct.call("zelSepiaEx", a, "RGB", 30, ctypes.byref(tint))
    assert rows_of(zel.sepia_ex(a, 30, "#c86432"), "RGB")[1:] == want[1:]
    offsets = ColorRecord(10, 0xFFFF & -20, 5, 0)
    _, want = direct.call("zelBalance", a, "RGB", ctypes.byref(offsets))
    assert rows_of(zel.balance(a, 10, -20, 5), "RGB")[1:] == want[1:]
    m = np.array([[1, 2, 1], [2, -4, 2], [1, 2, 1]])
    fm = FilterMatrix()
    fm.Size, fm.Divisor, fm.Bias = 3, 8, 3
    for i, v in enumerate(m.reshape(-1)):
        fm.Matrix[i] = int(v)
    _, want = direct.call("zelConvolve", a, "RGB", ctypes.byref(fm))
    assert rows_of(zel.convolve(a, m, divisor=8, bias=3), "RGB")[1:] == want[1:]


@pytest.mark.parametrize("layout", LAYOUTS)
def test_drawing_matches_the_library(direct, layout):
    a, kw = random_image(layout)
    red = ColorRecord(255, 0, 0, 255)
    blue = ColorRecord(0, 0, 255, 255)
    pts = (ZelPoint * 3)(ZelPoint(2, 2), ZelPoint(30, 5), ZelPoint(10, 20))
    cases = [
        (lambda: zel.draw_point(a, (5, 6), 5, "red", **kw), "zelDrawPointColor", (5, 6, 5, ctypes.byref(red))),
        (lambda: zel.draw_line(a, (0, 0), (36, 22), 1, "red", "dash", **kw), "zelDrawLineColor",
         (0, 0, 36, 22, 1, ctypes.byref(red), 1)),
        (lambda: zel.draw_rectangle(a, (3, 4), (20, 10), fill="blue", width=2, color="red", **kw),
         "zelDrawRectangleColor", (3, 4, 20, 10, ctypes.byref(blue), 2, ctypes.byref(red), 0)),
        (lambda: zel.draw_polyline(a, [(2, 2), (30, 5), (10, 20)], 3, "red", **kw), "zelDrawPolylineColor",
         (pts, 3, 3, ctypes.byref(red), 0)),
        (lambda: zel.draw_polygon(a, [(2, 2), (30, 5), (10, 20)], "blue", 1, "red", "dot", **kw),
         "zelDrawPolygonColor", (pts, 3, ctypes.byref(blue), 1, ctypes.byref(red), 2)),
        (lambda: zel.draw_circle(a, (18, 11), 8, "blue", 1, "red", **kw), "zelDrawCircleColor",
         (18, 11, 8, ctypes.byref(blue), 1, ctypes.byref(red), 0)),
    ]
    for call, cname, cargs in cases:
        code, want = direct.call(cname, a, layout, *cargs, drawing=True)
        assert code == 0, cname
        assert rows_of(call(), layout)[1:] == want[1:], cname


def test_count_colors(direct):
    for layout in LAYOUTS:
        a, kw = random_image(layout)
        src = direct.record(a, layout)
        try:
            want = _lib.zelGetNumberOfColorsUsed(src)
        finally:
            _lib.zelFreeBitmap(src)
        assert zel.count_colors(a, **kw) == want, layout


def test_text_matches_the_library_and_is_opaque_in_alpha():
    a = np.zeros((40, 160, 4), np.uint8)
    latin = zel.add_text_latin1(a, "Grüße", (4, 4), height=24, color="white")
    wide = zel.add_text(a, "Grüße", (4, 4), height=24, color="white")
    # zelAddText on Latin-1 text and the UTF-16 path with its alpha step agree.
    assert (latin == wide).all()
    assert wide[..., 3].max() == 255
    assert zel.add_text(a, "Ελλάδα €", (4, 4), height=20, color="white")[..., 3].max() == 255
    w, h = zel.text_extent("Grüße", height=24)
    assert w > 0 and h > 0


def test_packed_dibs_round_trip_every_layout():
    for layout in LAYOUTS + ["1"]:
        a, kw = random_image(layout)
        dib = zel.to_dib(a, **kw)
        assert dib[:4] == (40).to_bytes(4, "little")
        back = zel.from_dib(dib, order=kw.get("order"), keep_palette=True)
        assert zel.from_dib_memory(dib, order=kw.get("order"), keep_palette=True) is not None
        if layout == "1":
            assert (back == a).all()
        elif layout in ("L", "P"):
            # Both come back indexed; the indices are the pixels.
            assert (back.indices == (a.indices if layout == "P" else a)).all()
        else:
            assert (back == a).all(), layout


def test_dib_section_and_ddb():
    a, kw = random_image("RGB")
    with zel.to_dib_section(a) as section:
        assert (section.width, section.height) == (37, 23)
        assert (section.to_array() == a).all()
    with zel.to_ddb(a) as ddb:
        assert (zel.from_ddb(ddb) == a).all()
    rgba, _ = random_image("RGBA")
    with zel.to_ddb(rgba, background="white") as ddb:
        assert zel.from_ddb(ddb).shape == (23, 37, 3)


def test_clipboard_round_trip():
    a, _ = random_image("RGB")
    zel.clipboard_export(a)
    assert (zel.clipboard_import() == a).all()


def test_files(tmp_path):
    a, _ = random_image("RGB")
    for ext in (".png", ".bmp"):
        p = tmp_path / f"x{ext}"
        try:
            zel.save(p, a)
        except zel.ZelError:
            if ext == ".bmp":
                continue  # a base library without BMP
            raise
        assert (zel.load(p) == a).all()
        assert zel.load_into_dib(p)[:4] == (40).to_bytes(4, "little")
        with zel.load_into_dib_section(p) as s:
            assert s.width == 37
        with zel.load_into_ddb(p) as d:
            assert d.height == 23
    j = tmp_path / "x.jpg"
    zel.save(j, np.zeros((32, 48, 3), np.uint8), quality=90)
    zel.jpeg_transform(j, "rotate-90")
    assert zel.load(j).shape == (48, 32, 3)
    with pytest.raises(zel.SystemStepError):
        zel.jpeg_transform(tmp_path / "missing.jpg", "exif")
    with pytest.raises(zel.FileError):
        zel.load(tmp_path / "missing.png")
