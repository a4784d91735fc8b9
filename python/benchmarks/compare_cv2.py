#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""zel against cv2, side by side in one run, on a 12 MP RGB array.

For each operation: the time of a call of the package and of cv2's nearest
call, best of several timeit repeats; the package's per-call overhead, the
time a call of the package takes beyond the bare C call under it (a record
prepared once, the destination freed), measured on a 1 x 1 image where
nothing else is timed, and as a share of the 12 MP call; and the peak memory
a call adds, as a multiple of the array's size (the result itself counts 1.0;
with out= only the transient result buffer counts).

    python3 python/benchmarks/compare_cv2.py            # one thread, then the defaults
    python3 python/benchmarks/compare_cv2.py --threads 1

The thread count is read once by each library, so each setting runs in a
process of its own (ZEL_THREADS and cv2.setNumThreads).
"""
from __future__ import annotations

import argparse
import ctypes
import os
import subprocess
import sys
import timeit
from typing import Any, Callable, List, Optional, Tuple

import numpy as np

WIDTH, HEIGHT = 4000, 3000  # 12 MP


def _status_kib(field: str) -> int:
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"{field} not in /proc/self/status")


def peak_added(call: Callable[[], Any]) -> int:
    """The bytes by which a call raises the process's peak resident memory
    above what was resident before it (Linux: the peak is reset through
    /proc/self/clear_refs). The call's result is alive until the peak is
    read, so a result the call returns counts."""
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")
    before = _status_kib("VmRSS")
    result = call()
    peak = _status_kib("VmHWM")
    del result
    return max(0, peak - before) * 1024


def _best(call: Callable[[], Any], number: int, repeat: int = 5) -> float:
    call()  # warm up: pages, tables, thread pool
    return min(timeit.repeat(call, number=number, repeat=repeat)) / number


def _bare(cname: str, a: np.ndarray, *args: Any) -> Callable[[], None]:
    """The C operation itself: a record over the array made once, a fresh
    destination freed after every call."""
    from zel import _lib
    from zel._images import Source
    from zel._records import BitmapRecord

    src = Source(a, cname)
    ptr = src.pointer()
    fn = getattr(_lib, cname)

    def call() -> None:
        dst = ctypes.POINTER(BitmapRecord)()
        code = fn(ptr, ctypes.byref(dst), *args)
        if dst:
            _lib.zelFreeBitmap(dst)
        assert code == 0, code

    call.keep = src  # type: ignore[attr-defined]
    return call


def run(threads: str) -> List[Tuple[str, float, float, float, float, float, float]]:
    if threads != "default":
        os.environ["ZEL_THREADS"] = threads
    import cv2
    import zel

    if threads != "default":
        cv2.setNumThreads(int(threads))
    rng = np.random.default_rng(12)
    a = rng.integers(0, 256, (HEIGHT, WIDTH, 3), dtype=np.uint8)
    out = a.copy()  # resident already: out= adds only what the call allocates
    tiny = a[:1, :1].copy()
    sharpen_kernel = np.array([[-1, -1, -1], [-1, 12, -1], [-1, -1, -1]], np.float32) / 4
    box = np.ones((3, 3), np.uint8)
    # (name, the package's function, its argument, the C function, cv2's call)
    cases: List[Tuple[str, Callable[..., Any], int, str, Callable[[], Any]]] = [
        ("Gaussian 7", zel.gaussian_blur, 7, "zelGaussianBlur", lambda: cv2.GaussianBlur(a, (7, 7), 0)),
        ("median 5", zel.median_box, 5, "zelMedianBox", lambda: cv2.medianBlur(a, 5)),
        ("maximum 3", zel.maximum, 3, "zelMaximum", lambda: cv2.dilate(a, box)),
        ("sharpen 50", zel.sharpen, 50, "zelSharpen", lambda: cv2.filter2D(a, -1, sharpen_kernel)),
        ("brightness 40", zel.brightness, 40, "zelBrightness", lambda: cv2.add(a, (40, 40, 40, 0))),
    ]
    rows = []
    for name, fn, arg, cname, peer in cases:
        t_zel, t_cv2 = _best(lambda: fn(a, arg), 3), _best(peer, 3)
        overhead = _best(lambda: fn(tiny, arg), 2000) - _best(_bare(cname, tiny, arg), 2000)
        m_zel, m_out, m_cv2 = (peak_added(c) / a.nbytes
                               for c in (lambda: fn(a, arg), lambda: fn(a, arg, out=out), peer))
        rows.append((name, t_zel, overhead, t_cv2, m_zel, m_out, m_cv2))
    return rows


def table(threads: str, rows: List[Tuple[str, float, float, float, float, float, float]]) -> str:
    lines = [f"threads: {threads}; {WIDTH} x {HEIGHT} RGB uint8 ({WIDTH * HEIGHT * 3 / 1e6:.0f} MB)",
             "| operation | zel ms | cv2 ms | zel/cv2 | overhead per call | peak added: zel | zel out= | cv2 |",
             "|---|---|---|---|---|---|---|---|"]
    for name, t_zel, overhead, t_cv2, m_zel, m_out, m_cv2 in rows:
        lines.append(f"| {name} | {t_zel * 1e3:.1f} | {t_cv2 * 1e3:.1f} | {t_zel / t_cv2:.2f} | "
                     f"{overhead * 1e6:.0f} us ({overhead / t_zel:.2%}) | {m_zel:.2f} x | {m_out:.2f} x | "
                     f"{m_cv2:.2f} x |")
    return "\n".join(lines)


def main(argv: Optional[List[str]] = None) -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0] if __doc__ else None)
    parser.add_argument("--threads", help="1, a count or 'default'; without it both 1 and the defaults run")
    args = parser.parse_args(argv)
    if args.threads:
        print(table(args.threads, run(args.threads)), flush=True)
        return
    for threads in ("1", "default"):
        subprocess.run([sys.executable, __file__, "--threads", threads], check=True)
        print()


if __name__ == "__main__":
    main()
