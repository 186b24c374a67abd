#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, starts corvane-gateway on 127.0.0.1 (CAN0
# wired to CAN1, another node sending two frames a second on CAN0) and opens
# one of the programs against it: corvane (the default), or corvane-config
# with "config", or corvane-lite with "lite", or corvane-scope with "scope"
# (where three nodes send the messages of docs/demo.dbc instead, which the
# scope decodes). The gateway stops when the program closes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

variant=${1:-tester}
case $variant in
  tester) program=tester/corvane
          steps="type 127.0.0.1 into 设备IP地址, click 连接, then 发送" ;;
  config) program=config/corvane-config
          steps="type 127.0.0.1 into Device IP Address, click Connect(连接), then Read(读取)" ;;
  lite)   program=lite/corvane-lite
          steps="type 127.0.0.1 into 设备IP地址, click 连接, then 发送" ;;
  scope)  program=scope/corvane-scope
          steps="tick a signal of the tree to plot it" ;;
  *) echo "usage: scripts/run.sh [tester|config|lite|scope]" >&2; exit 2 ;;
esac
[ $# -gt 0 ] && shift
nodes=(--generate 0:2:i)
arguments=()
if [ "$variant" = scope ]; then
  nodes=(--generate 0:100:123 --generate 0:40:200 --generate 1:25:18FF0001)
  arguments=(--dbc "$root/docs/demo.dbc" --connect 127.0.0.1)
fi

"$root/scripts/deps.sh"
"$root/scripts/build.sh"

"$build/emulator/corvane-gateway" "${nodes[@]}" &
gateway=$!
trap 'kill "$gateway" 2>/dev/null; wait "$gateway" 2>/dev/null' EXIT
sleep 0.5
if ! kill -0 "$gateway" 2>/dev/null; then
  echo "corvane-gateway did not start (is port 3000, 4000 or 4001 taken?)" >&2
  exit 1
fi

echo
echo "A gateway is running on 127.0.0.1: in the window, $steps."
echo "Frames you send on CAN0 arrive on CAN1 and the other way round; a node on"
echo "CAN0 sends two frames a second. Close the window to stop the gateway."
echo
"$build/$program" "${arguments[@]}" "$@"
