#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Python package as users get it. The wheel the build left in
# BUILD/python is installed into a fresh venv (Debian's numpy, Pillow, Dask
# and mypy visible through --system-site-packages) and must work alone: no
# library path set, imported from outside the tree; then the pytest suite runs
# on it (every operation against direct calls of the library, layouts, dtypes,
# errors, memory, mypy --strict, the Dask example on a LocalCluster of two
# worker processes, compared with the zel tool). With PREFIX (where cmake
# --install put zel), the package built without libraries is installed into
# a second venv and run against the installed libraries.
#
#   scripts/test-python.sh BUILD_DIR [PREFIX]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:?usage: test-python.sh BUILD_DIR [PREFIX]}")
wheels=("$build"/python/zel-*.whl)
wheel=${wheels[0]}
[[ -f $wheel ]] || { echo "test-python: no wheel in $build/python (is patchelf installed?)" >&2; exit 1; }
case $wheel in
  *-py3-none-any.whl) echo "test-python: $wheel is not tagged for the platform" >&2; exit 1 ;;
esac
/usr/bin/python3 -c "import sys, zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
sys.exit(0 if {'zel/_libs/libzel.so.1', 'zel/_libs/libzelbase.so.1'} <= set(names) else sys.argv[1] + ' lacks the libraries')" "$wheel"

venv="$PWD/build/venv"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
rm -rf "$venv"
/usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv/bin/pip" install --quiet --no-index "$wheel"
(cd "$scratch" && env -u ZEL_LIBRARY_PATH -u LD_LIBRARY_PATH -u PYTHONPATH "$venv/bin/python" -c "
import numpy as np, zel
assert zel.LIBRARY_PATH.startswith('$venv/'), zel.LIBRARY_PATH
assert (zel.gaussian_blur(np.full((9, 9, 3), 7, np.uint8), 3) >= 6).all()
print('zel', zel.version(), 'from the wheel:', zel.LIBRARY_PATH)")
env -u ZEL_LIBRARY_PATH -u LD_LIBRARY_PATH -u PYTHONPATH ZEL_TOOL="$build/cli/zel" \
  "$venv/bin/python" -m pytest -q -p no:cacheprovider python/tests

if [[ -n ${2:-} ]]; then
  prefix=$(realpath "$2")
  libdir=$(dirname "$(find "$prefix" -name 'libzel.so.1' | head -n 1)")
  rm -rf "$venv"
  /usr/bin/python3 -m venv --system-site-packages "$venv"
  ZEL_WHEEL_LIBRARIES=none "$venv/bin/pip" install --quiet --no-index ./python
  (cd "$scratch" && env -u LD_LIBRARY_PATH -u PYTHONPATH ZEL_LIBRARY_PATH="$libdir" "$venv/bin/python" -c "
import numpy as np, zel
assert zel.LIBRARY_PATH.startswith('$libdir/'), zel.LIBRARY_PATH
zel.median_box(np.zeros((9, 9), np.uint8), 3)
print('zel', zel.version(), 'over the installed libraries:', zel.LIBRARY_PATH)")
fi
echo "test-python: the wheel works alone and the package passes its tests"
