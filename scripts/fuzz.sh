#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Runs each libFuzzer target of a QELSIM_FUZZ build for a bounded time,
# starting from the committed seed corpus and regression inputs (copied, so
# the committed ones stay as they are).
#   scripts/fuzz.sh BUILD_DIR SECONDS_PER_TARGET
# A failing input lands in BUILD_DIR/fuzz-artifacts/; commit it under
# fuzz/regressions/TARGET/ with the fix, so the replay test keeps it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"
failed=0
for target in fuzz_setuplist fuzz_dialogs fuzz_hostjson; do
    work=$build/fuzz-work/$target
    rm -rf "$work"
    mkdir -p "$work"
    cp fuzz/corpus/$target/* "$work"/
    if [ -d fuzz/regressions/$target ]; then cp fuzz/regressions/$target/* "$work"/ 2>/dev/null || true; fi
    log=$build/fuzz-$target.log
    if "$build/bin/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
            -artifact_prefix="$artifacts/$target-" "$work" >"$log" 2>&1; then
        echo "$target: $(grep -E '^Done [0-9]+ runs' "$log" || echo 'no summary')"
    else
        failed=1
        echo "$target: FAILED; the end of $log:"
        grep -v -E '^(qelsimsetup|qeladvancedsimsetup|Wrong number)' "$log" | tail -40
    fi
done
exit $failed
