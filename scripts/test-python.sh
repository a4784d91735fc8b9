#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Python package against an installed zel: installed offline into a fresh
# venv (Debian's numpy and friends through --system-site-packages), imported,
# and its pytest suite run (every operation against direct calls of the
# library, errors, memory over many calls, the Dask example on a LocalCluster
# of two worker processes compared with the zel tool).
#
#   scripts/test-python.sh PREFIX     (where cmake --install put zel)
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(realpath "${1:?usage: test-python.sh PREFIX}")
venv="$PWD/build/venv"
rm -rf "$venv"
/usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv/bin/pip" install --quiet --no-index --no-build-isolation ./python
libdir=$(dirname "$(find "$prefix" -name 'libzel.so.1' | head -n 1)")
export ZEL_LIBRARY_PATH="$libdir" ZEL_TOOL="$prefix/bin/zel"
(cd /tmp && "$venv/bin/python" -c "import zel; print('zel', zel.version(), 'from', zel.LIBRARY_PATH)")
"$venv/bin/python" -m pytest -q -p no:cacheprovider python/tests
