#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The Windows leg of the tests: cross-builds the plug-in, the stand-in
# runtime, the stand-in host and the tests for 64-bit Windows with MinGW-w64
# against Qt for Windows (built once by scripts/build-qt-windows.sh when its
# cache lacks it) and runs them under Wine, each on an Xvfb of its own.
#   test-windows.sh [BUILD_DIR] [CTEST ARGUMENTS...]
# BUILD_DIR defaults to build-windows. Left out: the long runs (label
# longrun, minutes under Wine; their single-function runs stay in), and what
# the Linux legs check once for all (label format); the tests that are Linux's
# only are not in the Windows build at all (see the README).
# QELSIM_JOBS sets the parallel jobs of the build (default: every core); the
# tests run one at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
[ $# -gt 0 ] && shift
jobs=${QELSIM_JOBS:-$(nproc)}

qt=$(bash scripts/build-qt-windows.sh | tail -n1)
cmake -S . -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw-w64-x86_64.cmake" \
    -DCMAKE_PREFIX_PATH="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELSIM_QT_MAJOR=6
cmake --build "$dir" -j"$jobs"
# A fresh Wine prefix takes its ten seconds here, once, not inside a test.
export WINEPREFIX="$PWD/$dir/wineprefix"
sh tests/wine/wine.sh --prefix
# One Xvfb for every test: Wine's helper processes, the desktop among them,
# serve all programs of the prefix on the display they started on, and a
# program on another display may find them gone or refusing it. One test at
# a time, so that no window of another test takes the activation.
status=0
sh tests/wine/wine.sh --end
(cd "$dir" && sh "$OLDPWD/tests/wine/wine.sh" --on-xvfb \
    ctest --output-on-failure -LE 'longrun|format' "$@") || status=$?
# Now and then, after many programs, Wine's session stops serving windows:
# a test then hangs in its first window until its time limit, and the tests
# after it cannot make one ("CreateWindowEx failed"); each passes again in a
# fresh session. The tests that failed run once more, in a fresh session on
# a fresh display, and the leg names them; a fault of ours fails twice.
failed_list="$dir/Testing/Temporary/LastTestsFailed.log"
if [ "$status" -ne 0 ] && [ -s "$failed_list" ]; then
    echo "test-windows: these failed; once more, in a fresh Wine session:"
    sed 's/^/  /' "$failed_list"
    cp "$failed_list" "$dir/first-try-failed.log"
    WINEPREFIX="$PWD/$dir/wineprefix" sh tests/wine/wine.sh --end
    status=0
    (cd "$dir" && sh "$OLDPWD/tests/wine/wine.sh" --on-xvfb \
        ctest --output-on-failure --rerun-failed "$@") || status=$?
fi
# Wine's server and its helper processes end with the leg.
WINEPREFIX="$PWD/$dir/wineprefix" sh tests/wine/wine.sh --end
exit $status
