#!/usr/bin/env bash
# Builds the .deb, installs it on this machine as a user would
# (apt-get install ./corvane_*.deb), checks what it put in place, and removes
# it again. Run as root (CI) or with sudo at hand.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
deb=$("$root/scripts/package.sh" | tail -1)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get install -y -qq "$deb" >/dev/null
trap '"${sudo[@]}" apt-get remove -y -qq corvane >/dev/null' EXIT

desktop-file-validate /usr/share/applications/corvane.desktop \
  /usr/share/applications/corvane-config.desktop /usr/share/applications/corvane-lite.desktop
for program in corvane corvane-config corvane-lite corvane-gateway corvane-cli corvane-bridge; do
  command -v "$program" >/dev/null
done
corvane-cli --help >/dev/null
corvane-gateway --help >/dev/null
for page in corvane-cli corvane-gateway corvane-bridge; do
  man -w "$page" >/dev/null
done
# Qt finds the device plugin in its own folder: the bridge opens a ferrix
# device through QCanBus, on loopback ports where nothing answers, and runs
# until stopped (124) instead of failing for want of the plugin (1).
status=0
CORVANE_HOST_PORT=39040 timeout -s TERM 2 corvane-bridge -P 39020 \
  127.0.0.1:39010/can0 ferrix:127.0.0.1:39030/can1 2>/dev/null || status=$?
[ $status -eq 124 ]
# Wireshark finds the dissector in its own folder, with no personal plugins.
HOME=$(mktemp -d) tshark -G protocols 2>/dev/null | grep -q $'\tferrix$'
echo "package check passed: $(basename "$deb")"
