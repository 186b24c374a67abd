#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy with the checks of .clang-tidy over every source file of
# the project (generated files left out), using the compile commands of a
# clang build: build-asan/ unless BUILD_DIR names another, which must have
# been built (the forms' generated headers are read). Fails on any finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-asan}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: run scripts/sanitize.sh asan first" >&2
  exit 2
fi
log=$build/clang-tidy.log
# Every folder of the project but the build folders, so that a new one is
# never left out.
files="^$root/(?!build)[^/]+/.*\\.cpp\$"
status=0
run-clang-tidy -p "$build" -quiet -j "$(nproc)" "$files" >"$log" 2>&1 || status=$?
grep -E -A12 '(error|warning): ' "$log" || true
if [ $status -ne 0 ]; then
  echo "clang-tidy: findings above (whole output in $log)" >&2
  exit 1
fi
echo "clang-tidy: $(grep -c '^clang-tidy' "$log") files, no finding"
