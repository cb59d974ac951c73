#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# The screenshots of both dialogs as Qt's windows platform plug-in draws
# them under Wine on an Xvfb: the built-in tour played by the Windows build
# of the host (scripts/test-windows.sh builds it in build-windows).
#   sh docs/screenshots/windows.sh [BUILD_DIR]
# Qt's GDI font engine leaves the texts of line edits undrawn under Wine;
# DirectWrite, which Wine has too, draws them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build-windows}" && pwd)
. "$build/wine-environment.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && QT_QPA_PLATFORM=windows:fontengine=directwrite \
    "$here/../../tests/wine/wine.sh" "$build/bin/qelsimhost.exe" "$here/../../examples/tour.json" > tour.jsonl)
cp "$work/simsetup-distributed.png" "$here/windows-simsetup-distributed.png"
cp "$work/advanced.png" "$here/windows-advanced.png"
echo "windows.sh: $here/windows-simsetup-distributed.png, $here/windows-advanced.png"
