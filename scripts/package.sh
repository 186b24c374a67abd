#!/usr/bin/env bash
# Builds the Debian package of everything `cmake --install` puts in place,
# from the build in build/ (or $BUILD_DIR), and prints its path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
# A build folder made before the project chose /usr keeps its old prefix.
cmake -S "$root" -B "$build" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
"$root/scripts/build.sh"
cd "$build"
rm -f corvane_*.deb
cpack -G DEB >/dev/null
ls "$build"/corvane_*.deb
