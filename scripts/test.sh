#!/usr/bin/env bash
# Sets everything up on Debian 12 and runs the whole test suite twice: once in
# a normal build, once built with AddressSanitizer and UndefinedBehaviorSanitizer.
# End-to-end tests labelled "xvfb" run under a real X server (Xvfb). Then it
# builds the fuzz targets with clang and runs each for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
run_suite() {
    local dir=$1; shift
    cmake -S . -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j"$jobs"
    (cd "$dir" && ctest --output-on-failure -j"$jobs" -LE 'xvfb|longrun')
    (cd "$dir" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -L xvfb --no-tests=ignore)
    # The long runs print their memory growth beside Qt's own.
    (cd "$dir" && ctest --output-on-failure -V -L longrun >longrun.log 2>&1) || { cat "$dir/longrun.log"; return 1; }
    grep -E 'longrun:' "$dir/longrun.log"
}

echo "== build and test =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer =="
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQELSIM_SANITIZE=ON
echo "== fuzz each target for 20 s (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) =="
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELSIM_FUZZ=ON -DBUILD_TESTING=OFF
cmake --build build-fuzz -j"$jobs" --target fuzz_setuplist fuzz_dialogs fuzz_hostjson
bash scripts/fuzz.sh build-fuzz 20
echo "== all tests passed =="
