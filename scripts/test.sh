#!/usr/bin/env bash
# Sets everything up on Debian 12 and runs the whole test suite twice: once in
# a normal build, once built with AddressSanitizer and UndefinedBehaviorSanitizer.
# End-to-end tests labelled "xvfb" run under a real X server (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
# The tests against the real PVM and Slurm (label "cluster") start a local
# cluster, which needs root and the engines.
skip='xvfb'
missing=""
for tool in pvm pvmd munged slurmctld slurmd sbatch sinfo scontrol squeue; do
    command -v "$tool" > /dev/null || missing="$missing $tool"
done
if [ "$(id -u)" -ne 0 ]; then
    echo "test: skipping the tests of label \"cluster\": the local cluster needs root"
    skip='xvfb|cluster'
elif [ -n "$missing" ]; then
    echo "test: skipping the tests of label \"cluster\": missing$missing"
    skip='xvfb|cluster'
fi

run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j"$jobs"
    (cd "$dir" && ctest --output-on-failure -j"$jobs" -LE "$skip")
    (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L xvfb --no-tests=ignore)
}

echo "== build and test =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer =="
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQELSIM_SANITIZE=ON
echo "== all tests passed =="
