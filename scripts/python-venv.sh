#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes DIR a virtual environment of Debian's Python that sees the system's
# packages (python3-can, pytest) and holds the python-can interface of
# python/, installed offline from a copy so that the source folder stays
# clean. The tests and the benchmarks run in it.
#
#   scripts/python-venv.sh DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
venv=${1:?usage: scripts/python-venv.sh DIR}
python=${CORVANE_PYTHON:-/usr/bin/python3}
# The tests and a benchmark may set it up at once: pip does not share.
mkdir -p "$(dirname "$venv")"
exec 9>"$venv.lock"
flock 9
[ -x "$venv/bin/python" ] || "$python" -m venv --system-site-packages "$venv"
source=$(mktemp -d)
trap 'rm -rf "$source"' EXIT
cp -r "$root/python/." "$source"
"$venv/bin/python" -m pip install --quiet --disable-pip-version-check --no-index \
  --no-build-isolation --no-deps "$source"
