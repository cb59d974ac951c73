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
# Builds in DIR with the CMake options given and runs CTest there, leaving
# out the tests of the labels given (a|b); a leg that fails is named at the
# end, after the other legs have run. The tests against the real engines
# mostly wait on their daemons: they run in a CTest of their own beside the
# rest, so that their waiting holds none of the rest's parallel slots (on a
# machine of two cores it would hold both for minutes), one after the other
# within each of their clusters as their resource locks say.
run_suite() {
    local name=$1 dir=$2 labels=$3; shift 3
    echo "== $name =="
    if ! { cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j"$jobs"; }; then
        failed+=("$name")
        return
    fi
    local rest=cluster engines=""
    [ -n "$labels" ] && rest="$labels|cluster"
    if [ -z "$leave_out" ]; then
        (cd "$dir" && ctest --output-on-failure -j2 -L cluster ${labels:+-LE "$labels"} \
            > engine-tests.log 2>&1) &
        engines=$!
    fi
    local ok=1
    (cd "$dir" && ctest --output-on-failure -j"$jobs" -LE "$rest") || ok=0
    if [ -n "$engines" ]; then
        echo "-- the tests against the real engines (label cluster), beside the others:"
        wait "$engines" || ok=0
        cat "$dir/engine-tests.log"
    fi
    [ "$ok" = 1 ] || failed+=("$name")
}

# The style and licence checks (label format) do not depend on the build:
# the first leg runs them, with everything else.
# The long runs of a leg that has been built, with their figures.
run_longrun() {
    local name=$1 dir=$2
    echo "== $name =="
    if (cd "$dir" && ctest --output-on-failure -V -j"$jobs" -L longrun >longrun.log 2>&1); then
        grep -E 'longrun:' "$dir/longrun.log"
    else
        cat "$dir/longrun.log"
        failed+=("$name")
    fi
}

run_suite "Qt 6: build and test" build 'longrun' -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELSIM_QT_MAJOR=6
run_longrun "Qt 6: long runs" build
run_suite "Qt 6: build and test with AddressSanitizer and UndefinedBehaviorSanitizer" build-sanitize \
    'watchdog|format|longrun' -DCMAKE_BUILD_TYPE=Debug -DQELSIM_SANITIZE=ON -DQELSIM_QT_MAJOR=6
run_longrun "Qt 6: long runs with AddressSanitizer and LeakSanitizer" build-sanitize
# Its install check installs the Qt 6 build beside it, as both flavours go.
run_suite "Qt 5.15: build and test" build-qt5 'watchdog|format|longrun' -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELSIM_QT_MAJOR=5 \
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
