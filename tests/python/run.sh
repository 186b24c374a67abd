#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# CTest's entry to the python-can interface's tests: the virtual environment
# in VENV, then pytest on this folder.
#
#   tests/python/run.sh VENV [PYTEST ARGUMENTS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
venv=$1
shift
"$here/../../scripts/python-venv.sh" "$venv"
export PYTHONDONTWRITEBYTECODE=1
exec "$venv/bin/python" -m pytest -q "$here" "$@"
