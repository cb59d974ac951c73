#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Sets everything up on Debian 12 and runs the whole test suite three times:
# built against Qt 6, built against Qt 6 with AddressSanitizer and
# UndefinedBehaviorSanitizer, and built against Qt 5.15. The end-to-end tests
# labelled "xvfb" start an X server of their own (tests/withxvfb.sh). The
# scenario that waits the real 45 s of the watchdog runs in the first leg only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
run_suite() {
    local dir=$1 ctest_args=$2; shift 2
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j"$jobs"
    # shellcheck disable=SC2086
    (cd "$dir" && ctest --output-on-failure -j"$jobs" $ctest_args)
}

echo "== Qt 6: build and test =="
run_suite build "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELSIM_QT_MAJOR=6
echo "== Qt 6: build and test with AddressSanitizer and UndefinedBehaviorSanitizer =="
run_suite build-sanitize "-LE watchdog" -DCMAKE_BUILD_TYPE=Debug -DQELSIM_SANITIZE=ON -DQELSIM_QT_MAJOR=6
echo "== Qt 5.15: build and test =="
run_suite build-qt5 "-LE watchdog" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELSIM_QT_MAJOR=5
echo "== all tests passed =="
