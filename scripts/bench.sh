#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds a release tree, runs every benchmark twice (wall time, then
# instructions under callgrind), pairs each figure with its floors and prints
# one table: figure, ours, floor, ratio, the wall-time ratio of the same
# pair, goal, met or not.
#
#   bash scripts/bench.sh            full run, release tree in build-release
#   bash scripts/bench.sh --short [BUILD_DIR]
#       the quick run CI makes: lists up to the middle size and without the
#       Chinese names, 4 timed iterations of each list and dialog case, 3
#       process runs, the reader on 1 MiB only, in an existing build tree
#       (default build-release, built if missing)
#
# Per-entry figures are slopes: the difference between the two largest N,
# divided by the difference in N, so fixed costs drop out. The goals count
# instructions; the wall-time ratio is printed beside them for reference.
# The wall-time runs go one after another; the callgrind runs, whose counts
# do not depend on the machine's load, run side by side (QELSIM_JOBS of them,
# all cores unless set). The reader runs under a cap of its address space,
# QELSIM_BENCH_MEMORY_CAP MiB (4096 unless set). With a local cluster
# running in $QELSIM_CLUSTER_DIR (scripts/cluster start, as root), the engine
# paths are measured too; without one their rows are left out, and the run
# says so. A benchmark that fails (a QVERIFY in it) fails this script.
set -euo pipefail
cd "$(dirname "$0")/.."

short=0
if [ "${1:-}" = "--short" ]; then
    short=1
    shift
fi
build=${1:-build-release}
jobs=${QELSIM_JOBS:-$(nproc)}

command -v valgrind >/dev/null || { echo "bench: valgrind is needed (scripts/install-deps.sh test installs it)" >&2; exit 1; }
if [ "$short" -eq 0 ] || [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j"$jobs" --target bench_lists bench_dialogs bench_process bench_reader >/dev/null

export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES='qt.qpa.*=false'
if [ "$short" -eq 1 ]; then
    export QELSIM_BENCH_SHORT=1 QELSIM_BENCH_RUNS=3
fi

# QtTest's callgrind runs leave their data files in the current folder.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SECONDS=0
bin=$(cd "$build/bin" && pwd)
results=$work/results
notes=$work/notes
: >"$results"
: >"$notes"

# run NAME MODE OUT [QtTest options...]: writes "MODE<TAB>tag<TAB>value"
# lines to OUT, and the floors' own note (a line "floors: ...") to OUT.notes.
run() {
    local name=$1 mode=$2 out=$3
    shift 3
    local dir log
    dir=$(mktemp -d "$work/run.XXXXXX")
    log=$dir/log
    if ! (cd "$dir" && "$bin/$name" -csv "$@") >"$log" 2>&1; then
        echo "bench: $name $* failed:" >&2
        cat "$log" >&2
        return 1
    fi
    awk -F, -v mode="$mode" '/^"/ { gsub(/"/, ""); print mode "\t" $2 "\t" $4 }' "$log" >"$out"
    # The page faults of the rows of a million names, wall-time run only.
    [ "$mode" != time ] || awk '/^faults: / { print "faults\t" $2 " " $3 " " $4 " " $5 "\t" $6 }' "$log" >>"$out"
    grep '^floors: ' "$log" >"$out.notes" || true
}

# The whole of one program under callgrind: "instr<TAB>tag<TAB>instructions".
instructions() {
    local tag=$1 out=$2
    shift 2
    local log
    log=$(mktemp "$work/callgrind.XXXXXX")
    if ! (cd "$work" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@") >/dev/null 2>"$log"; then
        echo "bench: $* failed under callgrind:" >&2
        cat "$log" >&2
        return 1
    fi
    awk -v tag="$tag" '/Collected :/ { print "instr\t" tag "\t" $NF }' "$log" >"$out"
}

# Wall time, one program at a time. The short run times 4 iterations of each
# list and dialog case instead of as many as QtTest finds steady.
iterations=()
[ "$short" -eq 0 ] || iterations=(-iterations 4)
run bench_lists time "$work/t.lists" "${iterations[@]}"
run bench_dialogs time "$work/t.dialogs" "${iterations[@]}"
run bench_process time "$work/t.process"
run bench_reader time "$work/t.reader"

[ -z "${QELSIM_BENCH_TIMING:-}" ] || echo "bench: wall-time runs took ${SECONDS} s" >&2

# Instructions, side by side.
# start COMMAND...: runs it in the background, at most $jobs at a time; a
# failure is noted in $work/failed.
start() {
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    (if ! "$@"; then echo "$*" >>"$work/failed"; fi) &
}
for function in reply fresh read save; do
    start run bench_lists instr "$work/i.lists.$function" -callgrind "$function"
done
# A first open happens once; a reload is averaged over ten under callgrind.
start run bench_dialogs instr "$work/i.dialogs.open" -callgrind openSetup openAdvanced
start run bench_dialogs instr "$work/i.dialogs.reload" -callgrind -iterations 10 reloadSetup reloadAdvanced
start instructions "process ours" "$work/i.process.ours" "$bin/qelsimhost" --plugin "$bin/libqelsimdlgs33.so" \
    --setup "$PWD/bench/setup-list.json" "$PWD/bench/end.json"
start instructions "process floor" "$work/i.process.floor" "$bin/bench_bareform"
wait
[ ! -e "$work/failed" ] || exit 1
[ -z "${QELSIM_BENCH_TIMING:-}" ] || echo "bench: all runs took ${SECONDS} s" >&2
cat "$work"/t.* "$work"/i.* 2>/dev/null | grep -v '^floors: ' | grep -P '\t' >"$results" || true
cat "$work"/*.notes 2>/dev/null | sort -u >"$notes" || true

echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(date -u +%Y-%m-%d)"
[ "$short" -eq 1 ] && echo "Short run: lists up to the middle size, no Chinese names, 3 runs of each process, the reader on 1 MiB."
sed 's/^floors: /Floors decode and encode with /' "$notes"
awk -F'\t' '
    { value[$1, $2] = $3 }
    function has(mode, tag) { return ((mode, tag) in value) }
    function fmt(x,    s, out, sign) {
        if (x == "") return "-"
        if (x < 100 && x > -100) return sprintf("%.3g", x)
        sign = x < 0 ? "-" : ""; if (x < 0) x = -x
        s = sprintf("%.0f", x); out = ""
        while (length(s) > 3) { out = "," substr(s, length(s) - 2) out; s = substr(s, 1, length(s) - 3) }
        return sign s out
    }
    # A reader figure: -1 when the run went over the cap, -2 when it crashed,
    # -3 when the host refused the file.
    function readerfig(x, text) { return x == -1 ? "over the cap" : x == -2 ? "crashed" : x == -3 ? "refused" : text }
    function row(figure, ours, floor, tours, tfloor, goal,    ratio, tratio, met) {
        ratio = floor > 0 ? ours / floor : 0
        tratio = tfloor > 0 ? sprintf("%.2f", tours / tfloor) : "-"
        met = goal == "" ? "-" : (ratio <= goal ? "yes" : "NO")
        printf "| %s | %s | %s | %.2f | %s | %s | %s |\n", figure, fmt(ours), fmt(floor), ratio, tratio,
               goal == "" ? "-" : "<= " goal, met
    }
    # The sizes N measured for tags "path kind set N", largest first, in s[].
    function sizesOf(path, set, s,    key, parts, n, count, i, j, t, x) {
        count = 0
        for (key in value) {
            split(key, parts, SUBSEP)
            if (parts[1] != "instr") continue
            n = split(parts[2], t, " ")
            if (n == 4 && t[1] == path && t[2] == "ours" && t[3] == set) s[++count] = t[4] + 0
        }
        for (i = 1; i <= count; ++i) for (j = i + 1; j <= count; ++j) if (s[j] > s[i]) { x = s[i]; s[i] = s[j]; s[j] = x }
        return count
    }
    function slope(mode, path, kind, set, lo, hi,    a, b) {
        a = path " " kind " " set " " lo; b = path " " kind " " set " " hi
        if (!has(mode, a) || !has(mode, b)) return ""
        return (value[mode, b] - value[mode, a]) / (hi - lo)
    }
    BEGIN {
        nsets = split("ascii latin cjk long", sets, " ")
        setname["ascii"] = "ASCII"; setname["latin"] = "accented Latin"; setname["cjk"] = "Chinese"
        setname["long"] = "2,200-byte texts"
        unitof["reply"] = "per entry"; unitof["fresh"] = "per entry"
        unitof["read"] = "per host and queue"; unitof["save"] = "per host and queue"
        plain["reply"] = "plain decoding"; plain["fresh"] = "plain decoding"
        plain["read"] = "plain decoding"; plain["save"] = "plain encoding"
        pathname["reply"] = "reply, a full list replacing a full list"
        pathname["fresh"] = "reply into a fresh dialog"
        pathname["read"] = "read"; pathname["save"] = "save"
    }
    END {
        print "| figure | ours | floor | ratio | time ratio | goal | met |"
        print "|---|---|---|---|---|---|---|"
        split("reply fresh read save", paths, " ")
        for (p = 1; p <= 4; ++p) {
            path = paths[p]
            for (k = 1; k <= nsets; ++k) {
                set = sets[k]
                delete s
                if (sizesOf(path, set, s) < 2) continue
                hi = s[1]; lo = s[2]
                unit = " (instructions " unitof[path] ", N " lo " to " hi ")"
                ours = slope("instr", path, "ours", set, lo, hi)
                tours = slope("time", path, "ours", set, lo, hi)
                name = pathname[path]
                row(name ", " setname[set] ": vs the interface floor" unit, ours,
                    slope("instr", path, "interface", set, lo, hi), tours,
                    slope("time", path, "interface", set, lo, hi), "1.1")
                # For information: the interface floor itself stands at
                # 1.4-2.0 times plain decoding and encoding.
                row(name ", " setname[set] ": vs " plain[path] unit, ours,
                    slope("instr", path, "floor", set, lo, hi), tours,
                    slope("time", path, "floor", set, lo, hi), "")
                if ((path == "reply" || path == "fresh") && set == "ascii") {
                    row(name ", ASCII: vs a plain combo refill" unit, ours, slope("instr", path, "refill", set, lo, hi),
                        tours, slope("time", path, "refill", set, lo, hi), "")
                    if (s[3] != "")
                        row(name ", ASCII: linear, per entry " lo "-" hi " vs " s[3] "-" lo, ours,
                            slope("instr", path, "ours", set, s[3], lo), "", "", "1.2")
                }
                if ((path == "reply" || path == "fresh") && set != "long" && has("instr", path " ours " set " 20000"))
                    row(name " of 20,000 names, " setname[set] ": vs the interface floor (instructions)",
                        value["instr", path " ours " set " 20000"], value["instr", path " interface " set " 20000"],
                        value["time", path " ours " set " 20000"], value["time", path " interface " set " 20000"], "1.1")
                if ((path == "reply" || path == "fresh") && has("time", path " ours " set " 1000000")) {
                    tk = " ours " set " 1000000"; fk = " interface " set " 1000000"
                    row(name " of 1,000,000 names, " setname[set] ": wall time (ms) vs the interface floor",
                        value["time", path tk], value["time", path fk], value["time", path tk], value["time", path fk], "1.2")
                    if (has("faults", path tk) && has("faults", path fk))
                        row(name " of 1,000,000 names, " setname[set] ": minor page faults vs the interface floor",
                            value["faults", path tk], value["faults", path fk], "", "", "2")
                }
            }
        }
        split("open setup|reload setup|open advanced|reload advanced", figures, "|")
        # A first open happens once, and QtTest times a single run in whole
        # milliseconds: its wall-time ratio would be noise, so none is shown.
        for (i = 1; i <= 4; ++i)
            row(figures[i] " (instructions)", value["instr", figures[i] " ours"], value["instr", figures[i] " floor"],
                i % 2 ? "" : value["time", figures[i] " ours"], i % 2 ? "" : value["time", figures[i] " floor"], "1.05")
        row("process (instructions)", value["instr", "process ours"], value["instr", "process floor"],
            value["time", "process ours"], value["time", "process floor"], "1.05")
        row("process wall time (ms, median)", value["time", "process ours"], value["time", "process floor"],
            value["time", "process ours"], value["time", "process floor"], "1.05")
        row("process peak memory (bytes, median)", value["time", "memory ours"], value["time", "memory floor"], "", "", "1.05")
        # The reader: wall time and peak memory for each shape and file size
        # (MiB); memory as what the run took beyond the baseline run.
        split("names numbers", shapes, " ")
        shapename["names"] = "names"; shapename["numbers"] = "numbers"
        for (h = 1; h <= 2; ++h) {
            shape = shapes[h]
            count = 0; delete r; delete ok
            for (key in value) {
                split(key, parts, SUBSEP)
                if (parts[1] == "time" && split(parts[2], t, " ") == 4 && t[1] == "reader" && t[2] == "ours" && t[3] == shape)
                    r[++count] = t[4] + 0
            }
            for (i = 1; i <= count; ++i) for (j = i + 1; j <= count; ++j) if (r[j] < r[i]) { x = r[i]; r[i] = r[j]; r[j] = x }
            bo = value["time", "reader memory ours baseline"]; bf = value["time", "reader memory floor baseline"]
            measured = 0
            for (i = 1; i <= count; ++i) {
                mib = r[i]; bytes = mib * 1048576; tag = shape " " mib
                to = value["time", "reader ours " tag]; tf = value["time", "reader floor " tag]
                mo = value["time", "reader memory ours " tag]; mf = value["time", "reader memory floor " tag]
                figure = "reader, " mib " MiB list of " shapename[shape]
                if (to >= 0 && tf >= 0)
                    row(figure ": wall time (ms, median)", to, tf, to, tf, "")
                else
                    printf "| %s: wall time (ms, median) | %s | %s | - | - | - | - |\n", figure,
                           readerfig(to, fmt(to)), readerfig(tf, fmt(tf))
                printf "| %s: peak memory beyond the baseline, times the file size | %s | %s | %s | - | <= 10 (ours) | %s |\n", figure,
                       readerfig(mo, sprintf("%.1f", (mo - bo) / bytes)),
                       readerfig(mf, sprintf("%.1f", (mf - bf) / bytes)),
                       (mo > 0 && mf > 0) ? sprintf("%.2f", (mo - bo) / (mf - bf)) : "-",
                       (mo > 0 && mo - bo <= 10 * bytes) ? "yes" : "NO"
                if (to >= 0) ok[++measured] = mib
            }
            # Linear time: wall time per MiB between the two largest sizes
            # read, against the same between the two smallest.
            if (measured >= 3) {
                a = ok[1]; b = ok[2]; c = ok[measured - 1]; d = ok[measured]
                row("reader, " shapename[shape] ": wall time per MiB, " c "-" d " MiB vs " a "-" b " MiB",
                    (value["time", "reader ours " shape " " d] - value["time", "reader ours " shape " " c]) / (d - c),
                    (value["time", "reader ours " shape " " b] - value["time", "reader ours " shape " " a]) / (b - a), "", "", "1.2")
            }
        }
    }
' "$results"

# The engine paths, when the local cluster runs: a request through the
# dialog and qelsimhost --cluster local, from the host function's call to the
# answer's command, against the same engine commands run one after another
# through QProcess from an event loop (bench_command: for the queue list
# scontrol ping, then sinfo -h -o %R; for the host list the pvm console's
# conf), and beside the engine's own command alone. The fixed cost the goal
# allows beyond 1.1x the commands is measured too: the same request answered
# by the canned cluster 1 ms after the call (qelsimhost --cluster none), less
# that 1 ms: what the dialog and the host do around any answer (the dialog
# disabled and repainted during the request, enabled and refilled after).
# engine_ms BACKEND LIST SCENARIO CALL RETURN: the milliseconds from the
# host's call event of CALL to the return event of RETURN, in a run of
# qelsimhost --cluster BACKEND; the host is ended once the answer has come.
engine_ms() {
    local backend=$1 list=$2 scenario=$3 call=$4 answer=$5 line start="" ms=""
    coproc HOST { QELSIM_CLUSTER_DIR="$cluster" exec "$bin/qelsimhost" --plugin "$bin/libqelsimdlgs33.so" \
        --cluster "$backend" --setup "$list" "$scenario" 2>/dev/null; }
    while IFS= read -r -t 30 line <&"${HOST[0]}"; do
        case $line in
        *'"event":"call","function":"'"$call"'"'*) start=$EPOCHREALTIME ;;
        *'"event":"return","command":"'"$answer"'"'*)
            [ -n "$start" ] && ms=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", (b - a) * 1000 }')
            break ;;
        esac
    done
    kill "$HOST_PID" 2>/dev/null || true
    wait "$HOST_PID" 2>/dev/null || true
    echo "${ms:--1}"
}
# command_ms INPUT COMMAND...: the milliseconds COMMAND takes, INPUT on its
# standard input.
command_ms() {
    local input=$1 start
    shift
    start=$EPOCHREALTIME
    printf '%b' "$input" | "$@" >/dev/null 2>&1 || { echo -1; return; }
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", (b - a) * 1000 }'
}

cluster=${QELSIM_CLUSTER_DIR:-}
if [ -z "$cluster" ] || ! QELSIM_CLUSTER_DIR="$cluster" bash scripts/cluster status >/dev/null 2>&1; then
    echo
    echo "Engine paths: left out, no local cluster runs in \$QELSIM_CLUSTER_DIR (${cluster:-not set});"
    echo "as root: QELSIM_CLUSTER_DIR=FOLDER bash scripts/cluster start, then stop."
    exit 0
fi
cmake --build "$build" -j"$jobs" --target bench_command >/dev/null
# The setup list on the distributed page (mode 3), where the queue list is fetched.
sed '2s/^  2,$/  3,/' bench/setup-list.json >"$work/distributed.json"
grep -q '^  3,$' "$work/distributed.json" || { echo "bench: bench/setup-list.json no longer starts with its mode line" >&2; exit 1; }
printf '%s\n' '{"steps": [{"type": "submitHostPortFieldDistributed", "text": ""},' \
    '{"click": "getQueueListButtonDistributed"}, {"wait": 30000}]}' >"$work/queues.json"
printf '%s\n' '{"steps": [{"click": "getHostListButtonPvm"}, {"wait": 30000}]}' >"$work/hosts.json"
printf '%s\n' '{"answers": {"ZedazoDeSetup_requestQueueData": {"command": "zedazo_deSetup_provideSimClusterQueuesData",' \
    '"param": ["short", "long", "night"], "after": 1}},' \
    '"steps": [{"type": "submitHostPortFieldDistributed", "text": ""},' \
    '{"click": "getQueueListButtonDistributed"}, {"wait": 30000}]}' >"$work/queues-canned.json"
printf '%s\n' '{"answers": {"ZedazoDeSetup_requestHostData": {"command": "zedazo_deSetup_provideClusterHostData",' \
    '"param": ["vm"], "after": 1}}, "steps": [{"click": "getHostListButtonPvm"}, {"wait": 30000}]}' \
    >"$work/hosts-canned.json"
export SLURM_CONF=$cluster/slurm/slurm.conf
pvm_env=(env PVM_ROOT=/usr/lib/pvm3 "PVM_TMP=$cluster/pvm" PVM_ALLOW_ROOT=1)
engine=$work/engine
: >"$engine"
for i in 1 2 3 4 5; do
    {
        echo "queues $(engine_ms local "$work/distributed.json" "$work/queues.json" ZedazoDeSetup_requestQueueData zedazo_deSetup_provideSimClusterQueuesData)"
        echo "queues-fixed $(engine_ms none "$work/distributed.json" "$work/queues-canned.json" ZedazoDeSetup_requestQueueData zedazo_deSetup_provideSimClusterQueuesData)"
        echo "queues-floor $("$bin/bench_command" scontrol ping -- sinfo -h -o %R 2>/dev/null || echo -1)"
        echo "sinfo $(command_ms '' sinfo -h -o %R)"
        echo "hosts $(engine_ms local "$PWD/bench/setup-list.json" "$work/hosts.json" ZedazoDeSetup_requestHostData zedazo_deSetup_provideClusterHostData)"
        echo "hosts-fixed $(engine_ms none "$PWD/bench/setup-list.json" "$work/hosts-canned.json" ZedazoDeSetup_requestHostData zedazo_deSetup_provideClusterHostData)"
        echo "hosts-floor $("${pvm_env[@]}" "$bin/bench_command" --input 'conf\nquit\n' pvm 2>/dev/null || echo -1)"
        echo "conf $(command_ms 'conf\nquit\n' "${pvm_env[@]}" pvm)"
    } >>"$engine"
done
echo
echo "Engine paths (wall time in ms, median of 5 runs; a submission through the dialog is not measured yet):"
echo "| figure | ours | the commands through QProcess | the command alone | fixed cost (measured) | ratio to the commands + fixed | goal | met |"
echo "|---|---|---|---|---|---|---|---|"
awk '
    { v[$1, ++n[$1]] = $2 }
    function median(k,    i, j, t, a, c) {
        c = n[k]; for (i = 1; i <= c; ++i) a[i] = v[k, i]
        for (i = 1; i <= c; ++i) for (j = i + 1; j <= c; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
        return a[int((c + 1) / 2)]
    }
    function row(figure, ours, floor, alone, fixed) {
        if (ours < 0 || floor < 0 || fixed < 0) {
            printf "| %s | %s | %s | %s | %s | - | <= 1.1 x commands + fixed | NO |\n", figure,
                   ours < 0 ? "no answer" : ours, floor < 0 ? "failed" : floor, alone, fixed < 0 ? "no answer" : fixed
            return
        }
        fixed -= 1
        printf "| %s | %.1f | %.1f | %.1f | %.1f | %.2f | <= 1.1 x commands + fixed | %s |\n", figure, ours, floor,
               alone, fixed, ours / (floor + fixed), ours <= 1.1 * floor + fixed ? "yes" : "NO"
    }
    END {
        row("queue list through the dialog (scontrol ping, sinfo -h -o %R)", median("queues"), median("queues-floor"),
            median("sinfo"), median("queues-fixed"))
        row("host list through the dialog (pvm: conf)", median("hosts"), median("hosts-floor"), median("conf"),
            median("hosts-fixed"))
    }
' "$engine"
