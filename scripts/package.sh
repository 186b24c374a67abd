#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of everything `cmake --install` puts in place and
# prints its path. It builds in a folder of its own, build-package/ (or
# $PACKAGE_BUILD_DIR, which may be empty or missing), configured anew on
# every run, so that no setting of another build reaches the package and no
# other build is touched: the test build in build/ stays as it was.
# Arguments go to the build (-j3).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PACKAGE_BUILD_DIR:-$root/build-package}
mkdir -p "$build"
build=$(cd "$build" && pwd)
"$root/scripts/deps.sh"
# --fresh forgets what an earlier run cached; the generator is build.sh's.
cmake --fresh -S "$root" -B "$build" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF >/dev/null
BUILD_DIR=$build "$root/scripts/build.sh" "$@"
cd "$build"
rm -f corvane_*.deb
cpack -G DEB >/dev/null
ls "$build"/corvane_*.deb
