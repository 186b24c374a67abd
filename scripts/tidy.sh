#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy with the checks of .clang-tidy over every source file of
# the project (generated files left out), using the compile commands of the
# clang builds: build-asan/ (or BUILD_DIR) for everything it compiles, and
# build-fuzz/ (or FUZZ_BUILD_DIR) for fuzz/, whose files only the fuzz build
# compiles. Both must have been built (the forms' generated headers are
# read). A file that passed before with the very same inputs is not checked
# again (scripts/clang-tidy-cached.py). Fails on any finding.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-asan}
fuzz_build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
for dir in "$build" "$fuzz_build"; do
  if [ ! -f "$dir/compile_commands.json" ]; then
    echo "no $dir/compile_commands.json: run scripts/sanitize.sh asan and scripts/fuzz.sh first" >&2
    exit 2
  fi
done
log=$build/clang-tidy.log
# The passes are the user's, shared by every clone on the machine, as the
# compiler cache is; a pass not met again for a month is forgotten.
export CORVANE_TIDY_CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/corvane/clang-tidy
mkdir -p "$CORVANE_TIDY_CACHE"
find "$CORVANE_TIDY_CACHE" -type f -mtime +30 -delete
# Every folder of the project but the build folders, so that a new one is
# never left out; fuzz/ from the fuzz build.
files="^$root/(?!build|fuzz/)[^/]+/.*\\.cpp\$"
fuzz_files="^$root/fuzz/.*\\.cpp\$"
tidy=(run-clang-tidy -quiet -j "$(nproc)" -clang-tidy-binary "$root/scripts/clang-tidy-cached.py")
status=0
{ "${tidy[@]}" -p "$build" "$files" && "${tidy[@]}" -p "$fuzz_build" "$fuzz_files"; } >"$log" 2>&1 ||
  status=$?
grep -E -A12 '(error|warning): ' "$log" || true
if [ $status -ne 0 ]; then
  echo "clang-tidy: findings above (whole output in $log)" >&2
  exit 1
fi
echo "clang-tidy: $(grep -c "^$root/scripts/clang-tidy-cached.py " "$log") files" \
  "($(grep -c ': unchanged since it passed$' "$log") unchanged since they passed), no finding"
