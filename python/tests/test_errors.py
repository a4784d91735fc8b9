# SPDX-License-Identifier: MIT
"""Result codes raise with their code; bad arguments are refused before the
call with messages that name them, never a crash; memory does not grow."""
import numpy as np
import pytest

import zel

from conftest import random_image


def test_codes_raise_their_subclasses():
    a, _ = random_image("RGB")
    cases = [
        (lambda: zel.gaussian_blur(a, 99), zel.ParameterError, 16),
        (lambda: zel.average(random_image("1")[0], 3), zel.PixelTypeError, 17),
        (lambda: zel.from_dib(b"\x00" * 64), zel.UnusableError, 50),
        (lambda: zel.median_box(a, 1), zel.ParameterError, 16),
    ]
    for call, cls, code in cases:
        with pytest.raises(cls) as e:
            call()
        assert e.value.code == code
        assert zel.result_text(code) in str(e.value)


@pytest.mark.parametrize("bad,exc,words", [
    (np.zeros((4, 4), np.float32), TypeError, "dtype uint8"),
    (np.zeros((4, 4, 2), np.uint8), ValueError, "shape"),
    (np.zeros((4,), np.uint8), ValueError, "shape"),
    (np.zeros((8, 8, 3), np.uint8)[:, ::2], ValueError, "C-contiguous"),
    ([[1, 2], [3, 4]], TypeError, "numpy array"),
])
def test_bad_arrays(bad, exc, words):
    with pytest.raises(exc, match=words):
        zel.gaussian_blur(bad, 3)


def test_bad_arguments_name_themselves():
    a, _ = random_image("RGB")
    with pytest.raises(ValueError, match="mode"):
        zel.swap_colors(a, 9)
    with pytest.raises(ValueError, match="style"):
        zel.draw_line(a, (0, 0), (3, 3), style="wavy")
    with pytest.raises(ValueError, match="color"):
        zel.draw_line(a, (0, 0), (3, 3), color="#12")
    with pytest.raises(TypeError, match="size"):
        zel.gaussian_blur(a, "7")
    with pytest.raises(ValueError, match="order"):
        zel.negative(a, order="RGBA")
    with pytest.raises(ValueError, match="palette"):
        zel.negative(np.zeros((3, 3), np.uint8), palette=np.zeros((3, 4), np.uint8))
    with pytest.raises(ValueError, match="read-only"):
        b = a.copy()
        b.flags.writeable = False
        zel.negative(b, inplace=True)
    with pytest.raises(ValueError, match="out"):
        zel.negative(a, out=np.zeros((2, 2, 3), np.uint8))


def _rss_kib():
    with open("/proc/self/statm") as f:
        import os
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def test_no_memory_grows_over_many_calls():
    a, _ = random_image("RGBA", 31, 29)
    for _ in range(500):  # warm up the allocator
        zel.gaussian_blur(a, 5)
    before = _rss_kib()
    for i in range(10000):
        zel.gaussian_blur(a, 5)
        zel.negative(a, inplace=False)
        if i % 100 == 0:
            zel.to_dib(a)
    assert _rss_kib() - before < 8 * 1024


def test_pillow_images_in_and_out():
    Image = pytest.importorskip("PIL.Image")
    a, _ = random_image("RGB")
    img = Image.fromarray(a, "RGB")
    out = zel.negative(img)
    assert isinstance(out, Image.Image) and out.mode == "RGB"
    assert (np.asarray(out) == 255 - a).all()
    p = Image.fromarray((a[..., 0] % 16).astype(np.uint8), "P")
    p.putpalette(list(range(48)))
    assert zel.negative(p).mode == "P"


def test_threads_run_calls_in_parallel():
    from concurrent.futures import ThreadPoolExecutor
    a, _ = random_image("RGB", 64, 64)
    want = zel.median_box(a, 5)
    with ThreadPoolExecutor(8) as pool:
        for got in pool.map(lambda _: zel.median_box(a, 5), range(32)):
            assert (got == want).all()


def test_version():
    assert zel.version() == zel.__version__
