#!/usr/bin/env bash
# The manual pages of the command-line programs, made by help2man from their
# --help and --version, so that a page says what the program says.
#   scripts/manpages.sh BUILD_DIR            writes man/*.1 anew
#   scripts/manpages.sh --check BUILD_DIR    fails when a page in man/ differs
#                                            from what the built program says
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
build=${1:?usage: scripts/manpages.sh [--check] BUILD_DIR}

# program, its path in the build, its one-line description
pages=(
  "corvane-gateway|emulator/corvane-gateway|a FERRIX-I/II gateway in software"
)

# The date in a page's heading is fixed, so that pages made again from the
# same text are the same bytes.
export SOURCE_DATE_EPOCH=1796083200
out=$root/man
if $check; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi
status=0
for page in "${pages[@]}"; do
  IFS='|' read -r name path description <<<"$page"
  help2man --no-info --section 1 --name "$description" "$build/$path" -o "$out/$name.1"
  if $check && ! diff -u "$root/man/$name.1" "$out/$name.1"; then
    echo "man/$name.1 is not what $name --help says now: run scripts/manpages.sh $build" >&2
    status=1
  fi
done
exit $status
