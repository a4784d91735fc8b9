# SPDX-License-Identifier: MIT
"""mypy --strict passes on the package, its examples and a user script."""
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

HERE = Path(__file__).resolve().parent
TOP = HERE.parents[1]


@pytest.mark.skipif(shutil.which("mypy") is None and not os.path.exists("/usr/bin/mypy"),
                    reason="mypy is not installed")
def test_mypy_strict_on_the_examples_and_a_user_script(tmp_path):
    import zel
    package = Path(zel.__file__).resolve().parent
    files = [str(TOP / "examples" / "dask_batch.py"), str(HERE / "user_script.py")]
    env = dict(os.environ)
    if package.parent.name not in ("site-packages", "dist-packages"):
        # The source tree: mypy checks the package itself too.
        env["MYPYPATH"] = str(package.parent)
        files.append(str(package))
    run = subprocess.run([sys.executable, "-m", "mypy", "--strict", "--no-incremental",
                          "--cache-dir", str(tmp_path), *files], capture_output=True, text=True, env=env)
    assert run.returncode == 0, run.stdout + run.stderr
