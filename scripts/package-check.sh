#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb (scripts/package.sh, in $PACKAGE_BUILD_DIR when set), has
# lintian check it, installs it on this machine as a user would
# (apt-get install ./corvane_*.deb), checks what it put in place, and removes
# it again. Run as root (CI) or with sudo at hand.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
deb=$("$root/scripts/package.sh" | tail -1)
# Errors fail the check; warnings are shown.
lintian --fail-on error "$deb"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get install -y -qq "$deb" >/dev/null
trap '"${sudo[@]}" apt-get remove -y -qq corvane >/dev/null' EXIT

desktop-file-validate /usr/share/applications/corvane.desktop \
  /usr/share/applications/corvane-config.desktop /usr/share/applications/corvane-lite.desktop \
  /usr/share/applications/corvane-scope.desktop
for program in corvane corvane-config corvane-lite corvane-scope corvane-gateway corvane-cli corvane-bridge; do
  command -v "$program" >/dev/null
done
corvane-cli --help >/dev/null
corvane-gateway --help >/dev/null
# A window answers --help without a display.
env -u DISPLAY -u WAYLAND_DISPLAY corvane-scope --help >/dev/null
test -f /usr/share/icons/hicolor/scalable/apps/corvane-scope.svg
for page in corvane corvane-config corvane-lite corvane-scope corvane-cli corvane-gateway corvane-bridge; do
  man -w "$page" >/dev/null
done
grep -q '^License: GPL-3+$' /usr/share/doc/corvane/copyright
zgrep -q '^corvane (' /usr/share/doc/corvane/changelog.gz
# Qt finds the device plugin in its own folder: the bridge opens a ferrix
# device through QCanBus, on loopback ports where nothing answers, and runs
# until stopped (124) instead of failing for want of the plugin (1).
status=0
CORVANE_HOST_PORT=39040 timeout -s TERM 2 corvane-bridge -P 39020 \
  127.0.0.1:39010/can0 ferrix:127.0.0.1:39030/can1 2>/dev/null || status=$?
[ $status -eq 124 ]
# Wireshark finds the dissector in its own folder, with no personal plugins.
HOME=$(mktemp -d) tshark -G protocols 2>/dev/null | grep -q $'\tferrix$'
# Debian's python-can finds the interface ferrix among Debian's Python
# modules (/usr/bin/python3: a python3 earlier on PATH may be another), and a
# bus opens on a loopback host port (sending nothing).
/usr/bin/python3 -c 'import can
bus = can.Bus(interface="ferrix", channel="127.0.0.1:39060/can0", host_port=39070)
assert type(bus).__name__ == "FerrixBus", type(bus)
bus.shutdown()'
# Removing the package leaves nothing behind, byte-compiled files included.
trap - EXIT
"${sudo[@]}" apt-get remove -y -qq corvane >/dev/null
[ ! -e /usr/lib/python3/dist-packages/corvane_can ]
echo "package check passed: $(basename "$deb")"
