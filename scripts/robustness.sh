#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The robustness checks that CI runs after the normal suite, each in its own
# build folder:
#   asan   every test under AddressSanitizer and UndefinedBehaviorSanitizer,
#          built with clang and warnings as errors  (scripts/sanitize.sh asan)
#   tsan   the threading tests under ThreadSanitizer (scripts/sanitize.sh tsan)
#   fuzz   every fuzz target for FUZZ_SECONDS (60) each  (scripts/fuzz.sh)
#   tidy   clang-tidy over every source file            (scripts/tidy.sh)
# Every check runs even when one before it fails; the run fails if any did.
#
#   scripts/robustness.sh [CHECK...]   (all four when none is named)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
checks=("$@")
[ ${#checks[@]} -eq 0 ] && checks=(asan tsan fuzz tidy)

"$root/scripts/deps.sh" || exit 1
passed=0
failed=()
for check in "${checks[@]}"; do
  start=$SECONDS
  echo "==== $check"
  case $check in
    asan|tsan) "$root/scripts/sanitize.sh" "$check" ;;
    fuzz) "$root/scripts/fuzz.sh" --seconds "${FUZZ_SECONDS:-60}" ;;
    tidy) "$root/scripts/tidy.sh" ;;
    *) echo "unknown check: $check" >&2; false ;;
  esac
  if [ $? -eq 0 ]; then
    passed=$((passed + 1))
    echo "==== $check passed in $((SECONDS - start)) s"
  else
    failed+=("$check")
    echo "==== $check FAILED after $((SECONDS - start)) s"
  fi
done
[ ${#failed[@]} -gt 0 ] && echo "failed: ${failed[*]}"
echo "robustness: $passed passed, ${#failed[@]} failed"
[ ${#failed[@]} -eq 0 ]
