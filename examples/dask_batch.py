# SPDX-License-Identifier: MIT
"""Runs a zel pipeline over a folder of images on a Dask cluster.

Each image is copied, the copy of a JPEG is turned upright losslessly by its
EXIF orientation, then loaded, blurred and sharpened, and saved as PNG into
the output folder; the inputs are never changed. With no scheduler address a
LocalCluster of worker processes runs on this machine; with --scheduler the
same script runs on a cluster whose workers have zel installed:

    python3 examples/dask_batch.py photos/ out/                 # this machine
    python3 examples/dask_batch.py photos/ out/ --scheduler tcp://host:8786

Every worker needs the zel package and the libraries it wraps (install both
on each machine, or point ZEL_LIBRARY_PATH at a shared folder), and must see
the input and output folders under the same paths (a shared file system).
"""
from __future__ import annotations

import argparse
import shutil
import tempfile
from pathlib import Path

SUFFIXES = {".png", ".jpg", ".jpeg", ".bmp"}


def process(path: str, out_dir: str, size: int, sharpen: int) -> str:
    """The pipeline of one file, run on a worker; returns the written path."""
    import zel  # imported where the work runs

    source = Path(path)
    with tempfile.TemporaryDirectory() as scratch:
        copy = Path(scratch) / source.name
        shutil.copyfile(source, copy)
        if source.suffix.lower() in (".jpg", ".jpeg"):
            zel.jpeg_transform(copy, "exif")
        image = zel.load(copy)
    image = zel.gaussian_blur(image, size)
    image = zel.sharpen(image, sharpen)
    target = Path(out_dir) / (source.stem + ".png")
    zel.save(target, image)
    return str(target)


def run(inputs: list[str], out_dir: str, scheduler: str | None = None, workers: int = 2, size: int = 5,
        sharpen: int = 40) -> list[str]:
    import dask.bag as db
    from dask.distributed import Client, LocalCluster

    Path(out_dir).mkdir(parents=True, exist_ok=True)
    if scheduler:
        client = Client(scheduler)
        cluster = None
    else:
        cluster = LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, dashboard_address=None)
        client = Client(cluster)
    try:
        bag = db.from_sequence(inputs, npartitions=max(1, min(len(inputs), 4 * workers)))
        return bag.map(process, out_dir, size, sharpen).compute()
    finally:
        client.close()
        if cluster is not None:
            cluster.close()


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("inputs", help="folder of PNG, JPEG and BMP images")
    parser.add_argument("output", help="folder for the PNG results")
    parser.add_argument("--scheduler", help="address of a running Dask scheduler (default: a LocalCluster)")
    parser.add_argument("--workers", type=int, default=2, help="worker processes of the LocalCluster")
    parser.add_argument("--size", type=int, default=5, help="Gaussian window, 2 .. 25")
    parser.add_argument("--sharpen", type=int, default=40, help="sharpening percent, 0 .. 100")
    args = parser.parse_args()
    files = sorted(str(p) for p in Path(args.inputs).iterdir() if p.suffix.lower() in SUFFIXES)
    written = run(files, args.output, args.scheduler, args.workers, args.size, args.sharpen)
    print(f"{len(written)} images written to {args.output}")


if __name__ == "__main__":
    main()
