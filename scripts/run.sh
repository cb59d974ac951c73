#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Sets everything up on Debian 12, builds what the demo needs (the plug-in,
# its translations, the stand-in runtime and host; not the tests, benchmarks
# and fuzz replays), and starts the stand-in host with its demo.
# With a display the demo runs until you close the dialog. Without one (no
# DISPLAY nor WAYLAND_DISPLAY) the host plays its tour of both dialogs
# headless and leaves the transcript and the screenshots in a folder that is
# named at the end. Arguments go on to the host (for instance a scenario file).
# It installs the packages of the run profile of scripts/install-deps.sh, and
# those of the cluster profile too when asked for --cluster local.
set -euo pipefail
cd "$(dirname "$0")/.."
profiles=(run)
previous=""
for arg in "$@"; do
    if [ "$arg" = "--cluster=local" ] || { [ "$previous" = "--cluster" ] && [ "$arg" = "local" ]; }; then
        profiles+=(cluster)
    fi
    previous=$arg
done
bash scripts/install-deps.sh "${profiles[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target qelsimhost qelsimdlgs33_translations

host="$PWD/build/bin/qelsimhost"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$host" --trace "$@"
fi

out="$PWD/build/tour-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out"
status=0
QT_QPA_PLATFORM=offscreen "$host" --trace --output "$out" "$@" || status=$?
echo
echo "No display: the host played its tour headless (exit code $status)."
echo "Transcript and screenshots are in $out:"
ls -1 "$out" | sed 's/^/  /'
exit "$status"
