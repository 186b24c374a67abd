#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the benchmarks: each figure of the real tester window
# (offscreen) against a bare-socket loop in the same run, on loopback.
# --quick runs each briefly, as a smoke check. With "python" first, the
# python-can interface's figures instead, each against a bare Python loop.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
"$root/scripts/deps.sh"
if [ "${1:-}" = python ]; then
  shift
  "$root/scripts/python-venv.sh" "$build/python-venv"
  exec "$build/python-venv/bin/python" "$root/bench/python/receive_figures.py" "$@"
fi
BUILD_TYPE=Release BUILD_DIR=$build "$root/scripts/build.sh" --target corvane-bench
QT_QPA_PLATFORM=offscreen exec "$build/bench/corvane-bench" "$@"
