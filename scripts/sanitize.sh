#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the tests under the sanitizers (CMakePresets.json):
#   asan  every test, under AddressSanitizer and UndefinedBehaviorSanitizer,
#         built with clang and warnings as errors (build-asan/)
#   tsan  the tests of sockets, queues, receivers and senders and of the
#         Qt Serial Bus plugin's devices, under ThreadSanitizer (build-tsan/)
#
#   scripts/sanitize.sh [asan|tsan]...   (both when none is named)
#
# Extra CTest arguments go in CTEST_ARGS, e.g. CTEST_ARGS="-R tst_reception".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lock=/tmp/corvane-build.lock
presets=("$@")
[ ${#presets[@]} -eq 0 ] && presets=(asan tsan)

"$root/scripts/deps.sh"
cd "$root"
for preset in "${presets[@]}"; do
  case $preset in
    asan|tsan) ;;
    *) echo "usage: scripts/sanitize.sh [asan|tsan]..." >&2; exit 2 ;;
  esac
  echo "== $preset"
  flock "$lock" cmake --preset "$preset" >/dev/null
  flock "$lock" cmake --build --preset "$preset"
  # shellcheck disable=SC2086
  QT_QPA_PLATFORM=offscreen ctest --preset "$preset" ${CTEST_ARGS:-}
done
