#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The python-can interface of python/ as its wheel installs it, in OUT: the
# corvane_can package and its dist-info, whose entry point names the
# interface ferrix to python-can. Built offline with Debian's setuptools from
# a copy of the sources, so that the source folder stays clean.
#
#   packaging/python-module.sh PYTHON SOURCE OUT
set -euo pipefail
python=$1 source=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/source/corvane_can"
cp "$source/pyproject.toml" "$source/README.md" "$work/source/"
cp "$source"/corvane_can/*.py "$work/source/corvane_can/"
"$python" -m pip wheel --quiet --disable-pip-version-check --no-index --no-build-isolation \
  --no-deps --wheel-dir "$work/wheel" "$work/source"
rm -rf "$out"
"$python" -m zipfile -e "$work"/wheel/*.whl "$out"
