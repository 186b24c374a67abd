#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing need and
# that this machine lacks. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-serialbus-dev libqt6serialbus6-bin
  libqcustomplot-dev
  zlib1g-dev
  libgl-dev fonts-noto-cjk fonts-arphic-uming fonts-wqy-microhei
  xvfb xauth x11-apps imagemagick
  clang libclang-rt-14-dev lld llvm clang-tidy
  help2man desktop-file-utils lintian
  tshark
  python3-can python3-pytest python3-venv python3-pip python3-setuptools python3-wheel
  python3-canmatrix
  can-utils
  locales
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
# wireshark-common asks whether non-root users may capture; the tests read
# capture files only, so answer no instead of waiting for a person.
echo "wireshark-common wireshark-common/install-setuid boolean false" |
  "${sudo[@]}" debconf-set-selections
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
