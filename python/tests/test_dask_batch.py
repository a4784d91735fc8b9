# SPDX-License-Identifier: MIT
"""The Dask example on a LocalCluster of two worker processes gives the same
pixels as the zel tool run over the same files."""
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


@pytest.mark.skipif(not TOOL, reason="ZEL_TOOL names the zel tool to compare with")
def test_dask_batch_matches_the_tool(tmp_path):
    inputs, out, tool_out = tmp_path / "in", tmp_path / "out", tmp_path / "tool"
    inputs.mkdir()
    tool_out.mkdir()
    rng = np.random.default_rng(7)
    for i in range(40):
        shape = (30 + i, 41) if i % 2 else (33, 27 + i, 3)
        zel.save(inputs / f"image{i:02}.png", rng.integers(0, 256, shape, dtype=np.uint8))
    before = {p.name: p.read_bytes() for p in inputs.iterdir()}
    files = sorted(str(p) for p in inputs.iterdir())
    written = load_example().run(files, str(out), workers=2, size=5, sharpen=40)
    assert len(written) == 40
    assert {p.name: p.read_bytes() for p in inputs.iterdir()} == before  # inputs never changed
    for f in files:
        target = tool_out / Path(f).name
        subprocess.run([TOOL, "run", f, str(target), "gaussian-blur 5", "sharpen 40"], check=True)
        assert (zel.load(out / Path(f).name) == zel.load(target)).all(), f
