#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# The screenshots of both dialogs as Qt's windows platform plug-in draws
# them under Wine on an Xvfb: the built-in tour played by the Windows build
# of the host (scripts/test-windows.sh builds it in build-windows).
#   sh docs/screenshots/windows.sh [BUILD_DIR]
# Qt's GDI font engine leaves the texts of line edits undrawn under Wine;
# DirectWrite, which Wine has too, draws them. The windowsvista style fades a
# check box or radio button from its old look to its new one for a moment
# after a click, and a screenshot taken then shows the old state: with
# DirectWrite the tour runs fast enough to take the distributed page's within
# the fade of the resource string's check box. So the tour is played with a
# wait before each screenshot.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build-windows}" && pwd)
. "$build/wine-environment.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed 's|^\( *\)\({"screenshot": .*\)$|\1{"wait": 600},\n\1\2|' "$here/../../examples/tour.json" > "$work/tour.json"
(cd "$work" && QT_QPA_PLATFORM=windows:fontengine=directwrite \
    "$here/../../tests/wine/wine.sh" "$build/bin/qelsimhost.exe" tour.json > tour.jsonl)
cp "$work/simsetup-distributed.png" "$here/windows-simsetup-distributed.png"
cp "$work/advanced.png" "$here/windows-advanced.png"
echo "windows.sh: $here/windows-simsetup-distributed.png, $here/windows-advanced.png"
