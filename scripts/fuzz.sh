#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets of fuzz/ with clang (the fuzz preset, into
# build-fuzz/) and runs each for a bounded time, starting from the corpus in
# fuzz/corpus/TARGET. Fails when any target finds a crash, a hang, a leak or
# a broken check; the input that did it is kept in build-fuzz/findings/.
#
#   scripts/fuzz.sh [--quick] [--seconds N] [--jobs N] [TARGET...]
#
# Default: 60 seconds a target; --quick: 10. --jobs: how many cores the
# build and the runs take at once (default: all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
lock=/tmp/corvane-build.lock

seconds=60
cores=$(nproc)
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --quick) seconds=10 ;;
    --seconds) seconds=$2; shift ;;
    --jobs) cores=$2; shift ;;
    -*) echo "usage: scripts/fuzz.sh [--quick] [--seconds N] [--jobs N] [TARGET...]" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
if [ ${#targets[@]} -eq 0 ]; then
  for dir in "$root"/fuzz/corpus/*/; do
    targets+=("$(basename "$dir")")
  done
fi

"$root/scripts/deps.sh"
cd "$root"
flock "$lock" cmake --preset fuzz >/dev/null
flock "$lock" cmake --build --preset fuzz --parallel "$cores"

# One target runs for the whole time on each of the cores at once; each
# prints its outcome when it ends and leaves a mark only when it ran inputs
# to its end without a finding, so a target that never started, or died on
# the way, fails as a finding does.
fuzz_one() {
  local target=$1
  local work=$build/corpus/$target findings=$build/findings/$target log=$build/$target.log runs
  mkdir -p "$work" "$findings"
  # New inputs go to the working corpus in the build folder; the one in the
  # repository stays as it is.
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$findings/" \
       "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    if [ "${runs:-0}" -gt 0 ]; then
      echo "== $target: $seconds s, $runs executions, no finding"
      touch "$build/$target.passed"
    else
      { echo "== $target: ran no input"; tail -n 40 "$log"; }
    fi
  else
    { echo "== $target: $seconds s"; tail -n 40 "$log"; echo "   FINDING: see $findings and $log"; }
  fi
}

for target in "${targets[@]}"; do
  rm -f "$build/$target.passed"
  while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do
    wait -n || true
  done
  fuzz_one "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  [ -e "$build/$target.passed" ] || failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed (a finding, or no run to its end) in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets, no finding"
