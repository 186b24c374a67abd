#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes a screenshot of a program's window under a private Xvfb display.
# Usage: scripts/screenshot.sh OUTPUT.png PROGRAM [ARGS...]
set -euo pipefail
out=$1
shift
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null' EXIT
sleep 1
DISPLAY=$display "$@" &
program=$!
sleep 2
DISPLAY=$display import -window root "$out"
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
