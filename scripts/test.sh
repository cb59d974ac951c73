#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Sets everything up on Debian 12 and runs the whole test suite three times:
# built against Qt 6, built against Qt 6 with AddressSanitizer and
# UndefinedBehaviorSanitizer, and built against Qt 5.15. The end-to-end tests
# labelled "xvfb" start an X server of their own (tests/withxvfb.sh). The
# scenario that waits the real 45 s of the watchdog runs in the first leg only.
# The long runs (label longrun) print their memory growth beside Qt's own in
# the first leg and check for leaks in the second; then the fuzz targets are
# built with clang and each runs for 20 s, the benchmarks run briefly, the
# Debian packages are built and tried in a bare Debian 12 (as root), and
# last the Windows leg builds for Windows and runs the tests under Wine.
# QELSIM_JOBS sets the parallel jobs of builds and tests (default: every core).
# It installs the packages of the run, test and windows profiles of
# scripts/install-deps.sh, and as root those of the cluster profile, whose
# tests need root (the engines' services installed, not started).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -eq 0 ]; then
    bash scripts/install-deps.sh run test windows cluster
else
    bash scripts/install-deps.sh run test windows
fi

jobs=${QELSIM_JOBS:-$(nproc)}
failed=()
# The tests against the real PVM and Slurm (label "cluster") start a local
# cluster, which needs root and the engines; without them they are left out.
leave_out=""
missing=""
for tool in pvm pvmd munged slurmctld slurmd sbatch sinfo scontrol squeue; do
    command -v "$tool" > /dev/null || missing="$missing $tool"
done
if [ "$(id -u)" -ne 0 ]; then
    echo "test: skipping the tests of label \"cluster\": the local cluster needs root"
    leave_out=cluster
elif [ -n "$missing" ]; then
    echo "test: skipping the tests of label \"cluster\": missing$missing"
    leave_out=cluster
elif ! getent hosts "$(hostname -s)" > /dev/null; then
    # The daemons bind the address the machine's name resolves to, never
    # every address: a machine whose name does not resolve (a bare chroot
    # without its /etc/hosts entry) cannot start them.
    echo "test: skipping the tests of label \"cluster\": the host name $(hostname -s) does not" \
        "resolve (add it to /etc/hosts, for instance as 127.0.1.1)"
    leave_out=cluster
elif ! mountpoint -q /; then
    # ip netns exec remounts from the root down, which a chroot whose root
    # is no mount point refuses.
    echo "test: skipping the tests of label \"cluster\": / is not a mount point (a chroot)," \
        "so the cluster's machines cannot be entered as network namespaces"
    leave_out=cluster
fi
# CTest's arguments that leave out the labels given and those left out above.
without() {
    local labels=$1
    [ -n "$leave_out" ] && labels="${labels:+$labels|}$leave_out"
    [ -n "$labels" ] && echo "-LE $labels"
    return 0
}

# Builds in DIR with the CMake options given and runs CTest with CTEST_ARGS;
# a leg that fails is named at the end, after the other legs have run.
run_suite() {
    local name=$1 dir=$2 ctest_args=$3; shift 3
    echo "== $name =="
    # shellcheck disable=SC2086
    if ! { cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j"$jobs" \
           && (cd "$dir" && ctest --output-on-failure -j"$jobs" $ctest_args); }; then
        failed+=("$name")
    fi
}

# The style and licence checks (label format) do not depend on the build:
# the first leg runs them, with everything else.
# The long runs of a leg that has been built, with their figures.
run_longrun() {
    local name=$1 dir=$2
    echo "== $name =="
    if (cd "$dir" && ctest --output-on-failure -V -L longrun >longrun.log 2>&1); then
        grep -E 'longrun:' "$dir/longrun.log"
    else
        cat "$dir/longrun.log"
        failed+=("$name")
    fi
}

run_suite "Qt 6: build and test" build "$(without 'longrun')" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELSIM_QT_MAJOR=6
run_longrun "Qt 6: long runs" build
run_suite "Qt 6: build and test with AddressSanitizer and UndefinedBehaviorSanitizer" build-sanitize \
    "$(without 'watchdog|format|longrun')" -DCMAKE_BUILD_TYPE=Debug -DQELSIM_SANITIZE=ON -DQELSIM_QT_MAJOR=6
run_longrun "Qt 6: long runs with AddressSanitizer and LeakSanitizer" build-sanitize
# Its install check installs the Qt 6 build beside it, as both flavours go.
run_suite "Qt 5.15: build and test" build-qt5 "$(without 'watchdog|format|longrun')" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELSIM_QT_MAJOR=5 \
    -DQELSIM_OTHER_FLAVOUR_BUILD="$PWD/build"

name="fuzz targets, 20 s each (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)"
echo "== $name =="
if ! { CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
           -DQELSIM_FUZZ=ON -DBUILD_TESTING=OFF -DQELSIM_QT_MAJOR=6 \
       && cmake --build build-fuzz -j"$jobs" --target fuzz_setuplist fuzz_dialogs fuzz_hostjson \
       && bash scripts/fuzz.sh build-fuzz 20; }; then
    failed+=("$name")
fi

# The benchmarks in their short run, in the first leg's tree, so that they
# keep building and running; their figures are printed, not judged.
echo "== benchmarks, short run (figures beside their floors) =="
bash scripts/bench.sh --short build || failed+=("benchmarks, short run")

# The Debian packages of both flavours, built as Debian's build machines do
# but without their tests (the legs above ran them), checked by lintian, then
# installed and used one after the other in a bare Debian 12 made with
# debootstrap (scripts/deb.sh, scripts/check-deb.sh). The chroot needs root.
# Their output goes into build/packages.log, shown when they fail.
name="Debian packages: build, lintian, install and use in a bare Debian 12"
echo "== $name =="
if [ "$(id -u)" -ne 0 ]; then
    echo "test: skipping the Debian packages: their bare Debian 12 needs root"
elif { DEB_JOBS=$jobs DEB_BUILD_OPTIONS=nocheck bash scripts/deb.sh && bash scripts/check-deb.sh build-deb; } \
    > build/packages.log 2>&1; then
    grep -E '/build-deb/[^/ ]*\.deb$|^check-deb:' build/packages.log || true
else
    tail -n 80 build/packages.log
    echo "test: the whole output is in build/packages.log"
    failed+=("$name")
fi

# Last, the Windows leg: the tree cross-built with MinGW-w64 against Qt for
# Windows and run under Wine (scripts/test-windows.sh). Qt for Windows is
# built first when its cache folder lacks it.
name="Windows (MinGW-w64, Qt 6 for Windows, under Wine): build and test"
echo "== $name =="
QELSIM_JOBS=$jobs bash scripts/test-windows.sh build-windows || failed+=("$name")

if [ ${#failed[@]} -gt 0 ]; then
    printf '== failed: %s ==\n' "${failed[@]}"
    exit 1
fi
echo "== all tests passed =="
