#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# The screenshots of both dialogs at a font 1.75 times the usual size
# (96 dpi times 1.75, without scaling), in English and in German, under
# Xvfb: large-font.json played by the host of the build (bash scripts/run.sh
# builds it in build/).
#   sh docs/screenshots/large-font.sh [BUILD_DIR]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for lang in en de; do
    mkdir "$work/$lang"
    if [ "$lang" = de ]; then set -- --lang de; else set --; fi
    (cd "$work/$lang" && QT_FONT_DPI=168 QT_QPA_PLATFORM=xcb \
        sh "$here/../../tests/withxvfb.sh" \
        "$build/bin/qelsimhost" "$@" --setup "$here/../../examples/setup.json" \
        "$here/large-font.json" > transcript.jsonl)
    for shot in remote distributed advanced; do
        cp "$work/$lang/large-$shot.png" "$here/large-$lang-$shot.png"
    done
done
echo "large-font.sh: $here/large-{en,de}-{remote,distributed,advanced}.png"
