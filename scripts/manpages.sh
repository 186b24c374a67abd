#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
  "corvane-cli|cli/corvane-cli|a FERRIX-I/II gateway from the command line, with candump logs"
  "corvane-gateway|emulator/corvane-gateway|a FERRIX-I/II gateway in software"
  "corvane-bridge|bridge/corvane-bridge|forward frames between a FERRIX-I/II gateway and a Qt Serial Bus device"
)

# The date in a page's heading is fixed, so that pages made again from the
# same text are the same bytes.
export SOURCE_DATE_EPOCH=1796083200
out=$root/man
if $check; then
  check_dir=$(mktemp -d)
  out=$check_dir
fi
status=0
# A program with commands gets each command's --help in a section of its own.
commands_of() {
  case $1 in
    corvane-cli) echo dump send play config scan filter decode dbc convert ;;
  esac
}
include=$(mktemp)
trap 'rm -rf "$include" ${check_dir:-}' EXIT
for page in "${pages[@]}"; do
  IFS='|' read -r name path description <<<"$page"
  : >"$include"
  extra=()
  commands=$(commands_of "$name")
  if [ -n "$commands" ]; then
    extra=(--include "$include")
    echo "[COMMANDS IN DETAIL]" >>"$include"
    for command in $commands; do
      echo ".SS $command" >>"$include"
      echo ".nf" >>"$include"
      "$build/$path" "$command" --help | sed -e 's/\\/\\e/g' -e "s/^[.']/\\\\&&/" >>"$include"
      echo ".fi" >>"$include"
    done
  fi
  help2man --no-info --section 1 --name "$description" "${extra[@]}" "$build/$path" \
    -o "$out/$name.1"
  if $check && ! diff -u "$root/man/$name.1" "$out/$name.1"; then
    echo "man/$name.1 is not what $name --help says now: run scripts/manpages.sh $build" >&2
    status=1
  fi
done
exit $status
