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
for program in corvane corvane-config corvane-lite corvane-gateway; do
  command -v "$program" >/dev/null
done
corvane-gateway --help >/dev/null
man -w corvane-gateway >/dev/null
# Wireshark finds the dissector in its own folder, with no personal plugins.
HOME=$(mktemp -d) tshark -G protocols 2>/dev/null | grep -q $'\tferrix$'
echo "package check passed: $(basename "$deb")"
