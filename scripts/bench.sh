#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds a release tree, runs every benchmark twice (wall time, then
# instructions under callgrind), pairs each figure with its floor and prints
# one table: figure, ours, floor, ratio, the wall-time ratio of the same
# pair, goal, met or not.
#
#   bash scripts/bench.sh            full run, release tree in build-release
#   bash scripts/bench.sh --short [BUILD_DIR]
#       the quick run CI makes: lists up to 10,000 entries, 3 process runs,
#       in an existing build tree (default build-release, built if missing)
#
# Per-entry figures are slopes: the difference between the two largest N,
# divided by the difference in N, so fixed costs drop out. The goals count
# instructions; the wall-time ratio is printed beside them for reference.
# A benchmark that fails (a QVERIFY in it) fails this script.
set -euo pipefail
cd "$(dirname "$0")/.."

short=0
if [ "${1:-}" = "--short" ]; then
    short=1
    shift
fi
build=${1:-build-release}

command -v valgrind >/dev/null || { echo "bench: valgrind is needed (scripts/install-deps.sh test installs it)" >&2; exit 1; }
if [ "$short" -eq 0 ] || [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j"${QELSIM_JOBS:-$(nproc)}" --target bench_lists bench_dialogs bench_process >/dev/null

export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES='qt.qpa.*=false'
if [ "$short" -eq 1 ]; then
    export QELSIM_BENCH_SHORT=1 QELSIM_BENCH_RUNS=3
fi

results=$(mktemp)
log=$(mktemp)
# QtTest's callgrind runs leave their data files in the current folder.
work=$(mktemp -d)
trap 'rm -rf "$results" "$log" "$work"' EXIT
bin=$(cd "$build/bin" && pwd)

# run NAME MODE [QtTest options...]: appends "MODE<TAB>tag<TAB>value" lines.
run() {
    local name=$1 mode=$2
    shift 2
    if ! (cd "$work" && "$bin/$name" -csv "$@") >"$log" 2>&1; then
        echo "bench: $name $* failed:" >&2
        cat "$log" >&2
        exit 1
    fi
    awk -F, -v mode="$mode" '/^"/ { gsub(/"/, ""); print mode "\t" $2 "\t" $4 }' "$log" >>"$results"
}

run bench_lists time
run bench_lists instr -callgrind
run bench_dialogs time
# A first open happens once; a reload is averaged over ten under callgrind.
run bench_dialogs instr -callgrind openSetup openAdvanced
run bench_dialogs instr -callgrind -iterations 10 reloadSetup reloadAdvanced
run bench_process time

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(date -u +%Y-%m-%d)"
[ "$short" -eq 1 ] && echo "Short run: lists up to 10,000 entries, 3 runs of each process."
awk -F'\t' '
    { value[$1, $2] = $3; if ($2 ~ / [0-9]+$/) { n = $2; sub(/.* /, "", n); sizes[n] = 1 } }
    function slope(mode, path, kind,    a, b) {
        a = value[mode, path " " kind " " lo]; b = value[mode, path " " kind " " hi]
        return (b - a) / (hi - lo)
    }
    function fmt(x,    s, out) {
        if (x < 100) return sprintf("%.3g", x)
        s = sprintf("%.0f", x); out = ""
        while (length(s) > 3) { out = "," substr(s, length(s) - 2) out; s = substr(s, 1, length(s) - 3) }
        return s out
    }
    function row(figure, ours, floor, tours, tfloor, goal,    ratio, tratio, met) {
        ratio = floor > 0 ? ours / floor : 0
        tratio = tfloor > 0 ? sprintf("%.2f", tours / tfloor) : "-"
        met = goal == "" ? "-" : (ratio <= goal ? "yes" : "NO")
        printf "| %s | %s | %s | %.2f | %s | %s | %s |\n", figure, fmt(ours), fmt(floor), ratio, tratio,
               goal == "" ? "-" : "<= " goal, met
    }
    END {
        count = 0
        for (n in sizes) list[++count] = n + 0
        # the two largest sizes of the reply, and of read and save
        hi = 0; for (i = 1; i <= count; ++i) if (list[i] > hi && (("instr", "reply ours " list[i]) in value)) hi = list[i]
        lo = 0; for (i = 1; i <= count; ++i) if (list[i] < hi && list[i] > lo && (("instr", "reply ours " list[i]) in value)) lo = list[i]
        print "| figure | ours | floor | ratio | time ratio | goal | met |"
        print "|---|---|---|---|---|---|---|"
        unit = " (instructions per entry, N " lo " to " hi ")"
        row("reply vs decoding" unit, slope("instr", "reply", "ours"), slope("instr", "reply", "floor"),
            slope("time", "reply", "ours"), slope("time", "reply", "floor"), "1.2")
        row("reply vs plain combo refill" unit, slope("instr", "reply", "ours"), slope("instr", "reply", "refill"),
            slope("time", "reply", "ours"), slope("time", "reply", "refill"), "")
        first = 0; for (i = 1; i <= count; ++i) if (list[i] < lo && list[i] > first && (("instr", "reply ours " list[i]) in value)) first = list[i]
        if (first > 0) {
            a = (value["instr", "reply ours " lo] - value["instr", "reply ours " first]) / (lo - first)
            b = slope("instr", "reply", "ours")
            row("reply linear: per entry " lo "-" hi " vs " first "-" lo, b, a, "", "", "1.2")
        }
        keephi = hi; keeplo = lo
        hi = 0; for (i = 1; i <= count; ++i) if (list[i] > hi && (("instr", "read ours " list[i]) in value)) hi = list[i]
        lo = 0; for (i = 1; i <= count; ++i) if (list[i] < hi && list[i] > lo && (("instr", "read ours " list[i]) in value)) lo = list[i]
        unit = " (instructions per host and queue, N " lo " to " hi ")"
        row("read vs decoding" unit, slope("instr", "read", "ours"), slope("instr", "read", "floor"),
            slope("time", "read", "ours"), slope("time", "read", "floor"), "1.2")
        row("save vs encoding" unit, slope("instr", "save", "ours"), slope("instr", "save", "floor"),
            slope("time", "save", "ours"), slope("time", "save", "floor"), "1.2")
        split("open setup|reload setup|open advanced|reload advanced", figures, "|")
        # A first open happens once, and QtTest times a single run in whole
        # milliseconds: its wall-time ratio would be noise, so none is shown.
        for (i = 1; i <= 4; ++i)
            row(figures[i] " (instructions)", value["instr", figures[i] " ours"], value["instr", figures[i] " floor"],
                i % 2 ? "" : value["time", figures[i] " ours"], i % 2 ? "" : value["time", figures[i] " floor"], "1.1")
        row("process wall time (ms, median)", value["time", "process ours"], value["time", "process floor"],
            value["time", "process ours"], value["time", "process floor"], "1.1")
        row("process peak memory (bytes, median)", value["time", "memory ours"], value["time", "memory floor"], "", "", "1.1")
    }
' "$results"
