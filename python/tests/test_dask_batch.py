# SPDX-License-Identifier: MIT
"""The Dask example on a LocalCluster of two worker processes: a damaged
file gives an error record naming it while the rest finish, same-named
files from two folders do not overwrite each other, and the pixels are those
of the same calls made here (and of the zel tool, when ZEL_TOOL names it)."""
import importlib.util
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

import zel

pytest.importorskip("dask.bag")
pytest.importorskip("distributed")

EXAMPLE = Path(__file__).resolve().parents[2] / "examples" / "dask_batch.py"
TOOL = os.environ.get("ZEL_TOOL", "")


def load_example():
    # The example is a script, not part of the package: load it from its file.
    found = importlib.util.spec_from_file_location("dask_batch", EXAMPLE)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def test_dask_batch_with_a_damaged_file_and_two_same_named_files(tmp_path):
    rng = np.random.default_rng(7)
    inputs, out = tmp_path / "in", tmp_path / "out"
    files = []
    for folder in ("day1", "day2"):
        (inputs / folder).mkdir(parents=True)
        for i in range(6):
            shape = (30 + i, 41) if i % 2 else (33, 27 + i, 3)
            path = inputs / folder / f"image{i}.png"
            zel.save(path, rng.integers(0, 256, shape, dtype=np.uint8))
            files.append(str(path))
    damaged = inputs / "day2" / "damaged.png"
    damaged.write_bytes((inputs / "day1" / "image0.png").read_bytes()[:100])
    files.insert(3, str(damaged))
    before = {p: Path(p).read_bytes() for p in files}

    outcomes = load_example().run(files, str(out), workers=2, size=5, sharpen=40)

    assert [o.source for o in outcomes] == files
    failed = [o for o in outcomes if o.error]
    assert [o.source for o in failed] == [str(damaged)]
    assert str(damaged) in failed[0].error and "FileError" in failed[0].error
    assert {p: Path(p).read_bytes() for p in files} == before  # inputs never changed
    written = sorted(str(p.relative_to(out)) for p in out.rglob("*.png"))
    assert written == sorted(f"{d}/image{i}.png" for d in ("day1", "day2") for i in range(6))
    for o in outcomes:
        if o.error:
            continue
        want = zel.sharpen(zel.gaussian_blur(zel.load(o.source), 5), 40)
        assert (zel.load(o.target) == want).all(), o.source
        if TOOL:
            tool_out = tmp_path / "tool.png"
            subprocess.run([TOOL, "run", o.source, str(tool_out), "gaussian-blur 5", "sharpen 40"], check=True)
            assert (zel.load(o.target) == zel.load(tool_out)).all(), o.source


def test_targets_keep_suffixes_apart_where_stems_meet():
    plan = load_example().targets(["a/x.jpg", "a/x.png", "b/x.png"], "out")
    assert plan == {"a/x.jpg": "out/a/x-jpg.png", "a/x.png": "out/a/x-png.png", "b/x.png": "out/b/x.png"}


def test_an_error_raised_on_a_worker_reaches_the_client_unchanged(tmp_path):
    from distributed import Client, LocalCluster
    missing = str(tmp_path / "missing.png")
    with LocalCluster(n_workers=1, threads_per_worker=1, processes=True, dashboard_address=":0") as cluster, \
            Client(cluster) as client:
        with pytest.raises(zel.FileError) as e:
            client.submit(zel.load, missing).result()
    assert (e.value.code, e.value.operation, e.value.filename) == (20, "zelLoadBitmap", missing)
    assert isinstance(e.value, OSError) and missing in str(e.value)
