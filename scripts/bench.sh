#!/usr/bin/env bash
# Builds and runs the benchmarks: each figure of the real tester window
# (offscreen) against a bare-socket loop in the same run, on loopback.
# --quick runs each briefly, as a smoke check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
BUILD_TYPE=Release BUILD_DIR=${BUILD_DIR:-$root/build-bench} "$root/scripts/build.sh" --target corvane-bench
QT_QPA_PLATFORM=offscreen exec "${BUILD_DIR:-$root/build-bench}/bench/corvane-bench" "$@"
