# SPDX-License-Identifier: MIT
"""Runs a zel pipeline over many image files on a Dask cluster.

Each image is copied, the copy of a JPEG is turned upright losslessly by its
EXIF orientation, then loaded, blurred and sharpened, and saved as PNG into
the output folder, under the same path relative to the inputs' common folder
(so a/photo.jpg and b/photo.jpg do not overwrite each other); the inputs are
never changed. A file that fails gives an error record naming it and the
others finish. With no scheduler address a LocalCluster of worker processes
runs on this machine; with --scheduler the same script runs on a cluster
whose workers have zel installed:

    python3 examples/dask_batch.py photos/ out/                 # this machine
    python3 examples/dask_batch.py photos/ out/ --scheduler tcp://host:8786

Every worker needs the zel package and the libraries it wraps (the wheel
carries both), and must see the input and output folders under the same
paths (a shared file system).
"""
from __future__ import annotations

import argparse
import importlib
import os
import shutil
import sys
import tempfile
from pathlib import Path
from typing import Any, Dict, List, NamedTuple, Optional, Tuple

SUFFIXES = {".png", ".jpg", ".jpeg", ".bmp"}


class Outcome(NamedTuple):
    """What became of one input: the file written, or the error. (Workers
    send plain tuples: a class of a script run as __main__ does not travel.)"""
    source: str
    target: str
    error: Optional[str]


def targets(inputs: List[str], out_dir: str) -> Dict[str, str]:
    """The output file of every input: its path below the inputs' common
    folder, as PNG; two inputs that would meet (photo.jpg and photo.png in
    one folder) keep their suffixes apart (photo-jpg.png)."""
    absolute = [os.path.abspath(p) for p in inputs]
    root = os.path.commonpath([os.path.dirname(p) for p in absolute]) if absolute else ""
    planned: Dict[str, List[str]] = {}
    for path, full in zip(inputs, absolute):
        relative = Path(os.path.relpath(full, root))
        planned.setdefault(str(Path(out_dir) / relative.with_suffix(".png")), []).append(path)
    result: Dict[str, str] = {}
    for target, sources in planned.items():
        for path in sources:
            if len(sources) == 1:
                result[path] = target
            else:
                p = Path(target)
                result[path] = str(p.with_name(f"{p.stem}-{Path(path).suffix.lstrip('.').lower()}.png"))
    return result


def process(path: str, target: str, size: int, sharpen: int) -> Tuple[str, str, Optional[str]]:
    """The pipeline of one file, run on a worker: (input, output, None), or
    (input, output, the error naming the input)."""
    import zel  # imported where the work runs

    source = Path(path)
    copy = source
    try:
        with tempfile.TemporaryDirectory() as scratch:
            copy = Path(scratch) / source.name
            shutil.copyfile(source, copy)
            if source.suffix.lower() in (".jpg", ".jpeg"):
                zel.jpeg_transform(copy, "exif")
            image = zel.load(copy)
        image = zel.gaussian_blur(image, size)
        image = zel.sharpen(image, sharpen, inplace=True)
        Path(target).parent.mkdir(parents=True, exist_ok=True)
        zel.save(target, image)
    except (zel.ZelError, OSError) as e:
        # The error names the scratch copy; the record names the input.
        return path, target, f"{type(e).__name__}: {e}".replace(str(copy), path)
    return path, target, None


def run(inputs: List[str], out_dir: str, scheduler: Optional[str] = None, workers: int = 2, size: int = 5,
        sharpen: int = 40, show_progress: bool = True) -> List[Outcome]:
    """Processes the inputs on the cluster; one Outcome per input, in order."""
    # dask.distributed has no annotations: it is used through Any.
    distributed: Any = importlib.import_module("dask.distributed")
    Client, LocalCluster, progress = distributed.Client, distributed.LocalCluster, distributed.progress

    Path(out_dir).mkdir(parents=True, exist_ok=True)
    plan = targets(inputs, out_dir)
    cluster = None if scheduler else LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                                  dashboard_address=":0")
    client = Client(scheduler) if scheduler else Client(cluster)
    try:
        futures = client.map(process, inputs, [plan[p] for p in inputs], size=size, sharpen=sharpen, pure=False)
        if show_progress:
            progress(futures)  # a text progress bar in a terminal, a widget in a notebook
            print(file=sys.stderr)
        return [Outcome(*result) for result in client.gather(futures)]
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


def main() -> int:
    parser = argparse.ArgumentParser(description=(__doc__ or "").splitlines()[0])
    parser.add_argument("inputs", nargs="+", help="image files or folders of PNG, JPEG and BMP images")
    parser.add_argument("output", help="folder for the PNG results")
    parser.add_argument("--scheduler", help="address of a running Dask scheduler (default: a LocalCluster)")
    parser.add_argument("--workers", type=int, default=2, help="worker processes of the LocalCluster")
    parser.add_argument("--size", type=int, default=5, help="Gaussian window, 2 .. 25")
    parser.add_argument("--sharpen", type=int, default=40, help="sharpening percent, 0 .. 100")
    args = parser.parse_args()
    files: List[str] = []
    for given in args.inputs:
        p = Path(given)
        files += sorted(str(f) for f in p.rglob("*") if f.suffix.lower() in SUFFIXES) if p.is_dir() else [given]
    outcomes = run(files, args.output, args.scheduler, args.workers, args.size, args.sharpen)
    failed = [o for o in outcomes if o.error]
    for o in failed:
        print(f"failed: {o.error}", file=sys.stderr)
    print(f"{len(outcomes) - len(failed)} images written to {args.output}, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
