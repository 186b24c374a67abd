#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (the fuzz preset, into
# build-fuzz/) and runs each for a bounded time, starting from the corpus in
# fuzz/corpus/TARGET. Fails when any target finds a crash, a hang, a leak or
# a broken check; the input that did it is kept in build-fuzz/findings/.
#
#   scripts/fuzz.sh [--quick] [--seconds N] [TARGET...]
#
# Default: 60 seconds a target; --quick: 10.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
lock=/tmp/corvane-build.lock

seconds=60
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --quick) seconds=10 ;;
    --seconds) seconds=$2; shift ;;
    -*) echo "usage: scripts/fuzz.sh [--quick] [--seconds N] [TARGET...]" >&2; exit 2 ;;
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
flock "$lock" cmake --build --preset fuzz

# One target runs for the whole time on each core at once; each prints its
# outcome when it ends and leaves a mark when it found something.
fuzz_one() {
  local target=$1
  local work=$build/corpus/$target findings=$build/findings/$target log=$build/$target.log runs
  mkdir -p "$work" "$findings"
  rm -f "$build/$target.found"
  # New inputs go to the working corpus in the build folder; the one in the
  # repository stays as it is.
  if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$findings/" \
       "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "== $target: $seconds s, $runs executions, no finding"
  else
    { echo "== $target: $seconds s"; tail -n 40 "$log"; echo "   FINDING: see $findings and $log"; }
    touch "$build/$target.found"
  fi
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do
    wait -n || true
  done
  fuzz_one "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
  [ -e "$build/$target.found" ] && failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets, no finding"
