# SPDX-License-Identifier: MIT
"""Result codes and the package's own checks raise ZelError subclasses that
are also the fitting builtins, name the operation and the parameter, and
survive pickling; what the library would accept with a surprising answer is
refused unless strict=False; memory does not grow over many calls."""
import inspect
import pickle

import numpy as np
import pytest

import zel

from conftest import random_image


def test_library_codes_raise_their_classes():
    a, _ = random_image("RGB")
    cases = [
        # (call, class, builtin, code, operation, parameter)
        (lambda: zel.gaussian_blur(a, 99), zel.ParameterError, ValueError, 16, "gaussian_blur", "size"),
        (lambda: zel.average(random_image("1")[0], 3), zel.PixelTypeError, TypeError, 17, "zelAverage", ""),
        (lambda: zel.from_dib(b"\x00" * 64), zel.UnusableError, ValueError, 50, "zelConvertDIBIntoBitmap", ""),
        (lambda: zel.adjust_hls(a[..., 0], 10), zel.UnusableError, ValueError, 50, "zelAdjustHLS", ""),
        (lambda: zel.swap_colors(a, 9), zel.ParameterError, ValueError, 16, "swap_colors", "mode"),
    ]
    for call, cls, builtin, code, operation, parameter in cases:
        with pytest.raises(builtin) as e:
            call()
        err = e.value
        assert type(err) is cls and isinstance(err, zel.ZelError)
        assert (err.code, err.operation, err.parameter) == (code, operation, parameter)
        assert operation in str(err) and f"result code {code}" in str(err)


@pytest.mark.parametrize("err", [
    zel.ZelError(99, "zelSomething"),
    zel.ParameterError(16, "gaussian_blur", "size", "expected 2 .. 25, got 99"),
    zel.UnusableError(50, "zelAdjustHLS"),
    zel.PixelTypeError(17, "zelAverage", "image"),
    zel.OutOfMemoryError(5, "zelGaussianBlur"),
    zel.FileError(22, "zelLoadBitmap", filename="photos/a.png"),
    zel.SystemStepError(255, "zelJpegLosslessTransform", filename="b.jpg"),
], ids=lambda e: type(e).__name__)
def test_every_exception_survives_pickling(err):
    back = pickle.loads(pickle.dumps(err))
    assert type(back) is type(err)
    assert str(back) == str(err)
    for field in ("code", "operation", "parameter", "detail", "filename", "text"):
        assert getattr(back, field) == getattr(err, field), field


@pytest.mark.parametrize("bad,exc,words", [
    (np.zeros((4, 4), np.float32), TypeError, "to_uint8"),
    (np.zeros((4, 4, 3), np.uint16), TypeError, r"zel\.to_uint8\(image\)"),
    (np.zeros((4, 4), np.int32), TypeError, "max_value"),
    (np.zeros((4, 4, 2), np.uint8), ValueError, "shape"),
    (np.zeros((4,), np.uint8), ValueError, "shape"),
    ([[1, 2], [3, 4]], TypeError, "numpy array"),
])
def test_arrays_that_are_refused(bad, exc, words):
    with pytest.raises(exc, match=words) as e:
        zel.gaussian_blur(bad, 3)
    assert isinstance(e.value, zel.ZelError) and e.value.parameter == "image"


def test_bad_arguments_name_themselves():
    a, _ = random_image("RGB")
    ro = a.copy()
    ro.flags.writeable = False
    cases = [
        (lambda: zel.draw_line(a, (0, 0), (3, 3), style="wavy"), "style"),
        (lambda: zel.draw_line(a, (0, 0), (3, 3), color="#12"), "color"),
        (lambda: zel.negative(a, order="RGBA"), "order"),
        (lambda: zel.negative(ro, inplace=True), "image"),
        (lambda: zel.negative(a, out=np.zeros((2, 2, 3), np.uint8)), "out"),
        (lambda: zel.negative(a, out=np.zeros(a.shape, np.uint16)), "out"),
        (lambda: zel.negative(a, out=ro), "out"),
        (lambda: zel.draw_point(a, (1, 1), out=ro), "out"),
        (lambda: zel.negative(zel.Indexed(a[..., 0], np.zeros((3, 4), np.uint8))), "palette"),
        (lambda: zel.save("x.xyz", a), "path"),
    ]
    for call, parameter in cases:
        with pytest.raises(zel.ParameterError) as e:
            call()
        assert e.value.parameter == parameter
    with pytest.raises(TypeError, match="size"):
        zel.gaussian_blur(a, "7")


def test_strict_refuses_surprising_answers_and_strict_false_reaches_the_library(direct):
    a, _ = random_image("RGB")
    cases = [
        # (call taking strict=, C function, C arguments, parameter)
        (lambda **k: zel.gamma(a, 0.0, **k), "zelGamma", (0.0,), "gamma"),
        (lambda **k: zel.gamma(a, -2.0, **k), "zelGamma", (-2.0,), "gamma"),
        (lambda **k: zel.contrast(a, 200, **k), "zelContrast", (200,), "contrast"),
        (lambda **k: zel.adjust(a, 0, 0, 0.0, **k), "zelAdjust", (0, 0, 0.0), "gamma"),
    ]
    for call, cname, cargs, parameter in cases:
        with pytest.raises(zel.ParameterError) as e:
            call()
        assert e.value.parameter == parameter
        code, want = direct.call(cname, a, "RGB", *cargs)
        assert code == 0
        assert [r.tobytes() for r in call(strict=False).reshape(a.shape[0], -1)] == want[3]
    with pytest.raises(zel.ParameterError, match="0 .. 255") as e:
        zel.draw_point(a, (3, 3), 3, (300, 0, 0))
    assert e.value.parameter == "color"
    zel.draw_point(a, (3, 3), 3, (300, 0, 0), strict=False)


def test_every_operation_is_a_real_function():
    for name in zel.__all__:
        fn = getattr(zel, name)
        if not inspect.isfunction(fn):
            continue
        params = inspect.signature(fn).parameters.values()
        assert all(p.kind not in (p.VAR_POSITIONAL, p.VAR_KEYWORD) for p in params), name
        assert fn.__doc__ and fn.__module__.startswith("zel"), name
    assert list(inspect.signature(zel.gaussian_blur).parameters)[:2] == ["image", "size"]


def _rss_kib():
    import os
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") // 1024


def test_no_memory_grows_over_many_calls():
    a, _ = random_image("RGBA", 31, 29)
    out = np.empty_like(a)
    for _ in range(500):  # warm up the allocator
        zel.gaussian_blur(a, 5)
    before = _rss_kib()
    for i in range(10000):
        zel.gaussian_blur(a, 5)
        zel.negative(a, out=out)
        zel.draw_line(a, (0, 0), (9, 9))
        if i % 100 == 0:
            zel.to_dib(a)
    assert _rss_kib() - before < 8 * 1024


def test_threads_run_calls_in_parallel():
    from concurrent.futures import ThreadPoolExecutor
    a, _ = random_image("RGB", 64, 64)
    want = zel.median_box(a, 5)
    with ThreadPoolExecutor(8) as pool:
        for got in pool.map(lambda _: zel.median_box(a, 5), range(32)):
            assert (got == want).all()


def test_version():
    assert zel.version() == zel.__version__
