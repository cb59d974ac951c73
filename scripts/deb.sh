#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds the Debian packages from the tracked files of this checkout (debian/)
# with dpkg-buildpackage, runs lintian on them and leaves them in build-deb/:
# qelsimdlgs33 (the plug-in for Qt 6), qelsimdlgs33-dev, qelsimhost, and
# their Qt 5.15 siblings qelsimdlgs33-qt5, qelsimdlgs33-qt5-dev, qelsimhost-qt5.
# As Debian's build machines do, the build runs as a normal user: run as
# root, this script builds as the user nobody, in a fresh folder of its own.
# It installs the packages of the run and package profiles of
# scripts/install-deps.sh first. DEB_JOBS sets the parallel jobs (default 6);
# DEB_BUILD_OPTIONS is handed on (nocheck leaves the tests out).
#   apt-get install ./build-deb/qelsimdlgs33_*.deb ./build-deb/qelsimhost_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh run package
out=$PWD/build-deb
rm -rf "$out"
mkdir -p "$out"

as_builder=()
work=$out
if [ "$(id -u)" -eq 0 ]; then
    work=$(mktemp -d "${TMPDIR:-/tmp}/qelsimdlgs33-deb-XXXXXX")
    trap 'rm -rf "$work"' EXIT
    chown nobody: "$work"
    as_builder=(runuser -u nobody --)
fi
mkdir -p "$work/qelsimdlgs33"
git ls-files -z | xargs -0 cp --parents -t "$work/qelsimdlgs33"
[ "$work" = "$out" ] || chown -R nobody: "$work"
(cd "$work/qelsimdlgs33" && "${as_builder[@]}" env HOME="$work" \
    DEB_BUILD_OPTIONS="parallel=${DEB_JOBS:-6} ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b)
"${as_builder[@]}" lintian --pedantic --fail-on error,warning "$work"/qelsimdlgs33_*.changes
[ "$work" = "$out" ] || cp "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
ls -1 "$out"/*.deb
