#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds the Debian package from the tracked files of this checkout (debian/)
# in build-deb/, runs lintian on it and leaves build-deb/qelsimdlgs33_*.deb.
# Install it with: apt-get install ./build-deb/qelsimdlgs33_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
out=$PWD/build-deb
rm -rf "$out"
mkdir -p "$out/qelsimdlgs33"
git ls-files -z | xargs -0 cp --parents -t "$out/qelsimdlgs33"
(cd "$out/qelsimdlgs33" && DEB_BUILD_OPTIONS="parallel=${DEB_JOBS:-6}" dpkg-buildpackage -us -uc -b)
lintian --fail-on error "$out"/qelsimdlgs33_*.changes
ls -1 "$out"/*.deb
