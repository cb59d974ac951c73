#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The engine paths at a site's scale: scripts/cluster's machines in network
# namespaces, 3, 12 and 50 nodes, and 10, 100 and 500 jobs in the queue.
# For each size it measures the cluster's start and stop, and, through
# qelsimhost --cluster local, the host list, the queue list, a submission
# and one round of the job watch, each beside the engine's own commands
# doing the same, through QProcess from an event loop (bench_command) and
# alone from the shell. Prints one table of wall times (medians).
#
#   bash bench/cluster-scale.sh [--short] [BUILD_DIR]
#       as root; BUILD_DIR defaults to build-release (configured and built
#       as scripts/bench.sh does, when missing). --short: 3 nodes and 10
#       jobs, 3 runs of each figure (well under a minute).
#
# Each size runs under the machine's cluster lock (/tmp/qelsim-cluster.lock,
# whose holder is flock itself, never a daemon), from start to stop, in its
# own state folder ($QELSIM_SCALE_DIR, default /run/qelsim-scale); whatever
# way it ends, its jobs are cancelled and the cluster is stopped. The jobs
# are `true`, submitted held, so that none runs and the queue holds exactly
# what is counted. Goals:
#   - host list, queue list, submission: at most 1.1 x the commands through
#     QProcess plus the fixed cost measured as the same request answered by
#     the canned cluster (the host list, the queue list) or stated (2 ms for
#     the submission step, which has no canned twin);
#   - a round of the job watch: at most 1.1 x squeue through QProcess plus a
#     fixed 5 ms (a timer's turn, the command's bookkeeping), and linear in
#     the jobs: the cost per job from 100 to 500 at most 1.5 x that from 10
#     to 500;
#   - start and stop (medians of 3): linear in the nodes, the cost per node
#     from 12 to 50 at most 1.5 x that from 3 to 50.
set -euo pipefail
cd "$(dirname "$0")/.."

die() {
    echo "cluster-scale: $*" >&2
    exit 1
}

lock=/tmp/qelsim-cluster.lock
export QELSIM_CLUSTER_DIR=${QELSIM_SCALE_DIR:-/run/qelsim-scale}
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false'

# ms COMMAND...: the milliseconds COMMAND takes (-1 when it fails), its
# output dropped.
ms() {
    local start=$EPOCHREALTIME
    "$@" > /dev/null 2>&1 < /dev/null || {
        echo -1
        return
    }
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", (b - a) * 1000 }'
}

# host_span BACKEND FROM TO SCENARIO [OPTIONS...]: the milliseconds from the
# first transcript line of qelsimhost --cluster BACKEND that holds FROM to
# the next that holds TO (-1 when none came within 30 s). The line holding
# TO is kept in $work/last.
host_span() {
    local backend=$1 from=$2 to=$3 scenario=$4 line start="" span=-1
    shift 4
    : > "$work/last"
    coproc HOST { exec "$bin/qelsimhost" --plugin "$bin/libqelsimdlgs33.so" --cluster "$backend" \
        "$@" "$scenario" 2> /dev/null; }
    while IFS= read -r -t 30 line <&"${HOST[0]}"; do
        if [ -z "$start" ]; then
            [[ "$line" != *"$from"* ]] || start=$EPOCHREALTIME
        elif [[ "$line" == *"$to"* ]]; then
            span=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", (b - a) * 1000 }')
            printf '%s\n' "$line" > "$work/last"
            break
        fi
    done
    kill "$HOST_PID" 2> /dev/null || true
    wait "$HOST_PID" 2> /dev/null || true
    echo "$span"
}

# record FIGURE JOBS KIND MS: a line "FIGURE NODES JOBS KIND MS" of $rows,
# KIND one of ours, fixed, floor (through QProcess), alone, bytes.
record() { echo "$1 $nodes $2 $3 $4" >> "$rows"; }

# Cancels the jobs of one size and stops its cluster, however the run ends.
cleanup_size() {
    if [ -f "$QELSIM_CLUSTER_DIR/slurm/slurm.conf" ]; then
        timeout 60 scancel --name=qelsim-scale > /dev/null 2>&1 || true
        timeout 60 scancel --name=qelsim-scale-sub > /dev/null 2>&1 || true
    fi
    bash scripts/cluster stop > /dev/null 2>&1 || true
    rm -rf "$work"
}

# One size: NODES RUNS JOBS..., its figures into $rows.
one_size() {
    nodes=$1
    local runs=$2
    shift 2
    local -a job_sizes=("$@") ids=() sargs=()
    local jobs list few answer call id
    work=$(mktemp -d)
    trap cleanup_size EXIT
    export SLURM_CONF=$QELSIM_CLUSTER_DIR/slurm/slurm.conf
    bash scripts/cluster stop > /dev/null
    # Start and stop three times; the engine paths on the third start.
    for _ in 1 2; do
        record start 0 ours "$(ms bash scripts/cluster start --nodes "$nodes")"
        record stop 0 ours "$(ms bash scripts/cluster stop)"
    done
    record start 0 ours "$(ms bash scripts/cluster start --nodes "$nodes")"
    bash scripts/cluster status > /dev/null || die "the cluster of $nodes nodes did not start"
    local pvm=(env PVM_ROOT=/usr/lib/pvm3 "PVM_TMP=$QELSIM_CLUSTER_DIR/pvm" PVM_ALLOW_ROOT=1)

    # The host list on the remote page, the queue list of the local
    # controller on the distributed page, and their canned twins answered
    # 1 ms after the call (that 1 ms is taken off the fixed cost).
    sed '2s/^  2,$/  3,/' bench/setup-list.json > "$work/distributed.json"
    echo '{"steps": [{"click": "getHostListButtonPvm"}, {"wait": 30000}]}' > "$work/hosts.json"
    echo '{"steps": [{"type": "submitHostPortFieldDistributed", "text": ""},
        {"click": "getQueueListButtonDistributed"}, {"wait": 30000}]}' > "$work/queues.json"
    echo '{"answers": {"ZedazoDeSetup_requestHostData": {"command": "zedazo_deSetup_provideClusterHostData",
        "param": ["vm"], "after": 1}}, "steps": [{"click": "getHostListButtonPvm"}, {"wait": 30000}]}' \
        > "$work/hosts-canned.json"
    echo '{"answers": {"ZedazoDeSetup_requestQueueData": {"command": "zedazo_deSetup_provideSimClusterQueuesData",
        "param": ["short", "long", "night"], "after": 1}},
        "steps": [{"type": "submitHostPortFieldDistributed", "text": ""},
        {"click": "getQueueListButtonDistributed"}, {"wait": 30000}]}' > "$work/queues-canned.json"
    # A submission: the advanced setup accepted, then the host's submit step.
    echo '{"steps": [{"command": "zedazo_deAdvancedSetup_call_dialog", "param": [3, [1],
        ["/tmp", "/tmp", "", []], [0, "/tmp", "/tmp", "root", 0, "", 2, "", "short",
        ["short", "long", "night"], 0, ""], ["qelsim-scale-sub", 1, "", "", 1, "", 0, ""]]},
        {"button": "Ok"}, {"submit": true}]}' > "$work/submit.json"
    call='"event":"call","function":"'
    answer='"event":"return","command":"'
    for _ in $(seq "$runs"); do
        list="$PWD/bench/setup-list.json"
        record hosts 0 ours "$(host_span local "${call}ZedazoDeSetup_requestHostData\"" \
            "${answer}zedazo_deSetup_provideClusterHostData\"" "$work/hosts.json" --setup "$list")"
        record hosts 0 fixed "$(host_span none "${call}ZedazoDeSetup_requestHostData\"" \
            "${answer}zedazo_deSetup_provideClusterHostData\"" "$work/hosts-canned.json" --setup "$list")"
        record hosts 0 floor "$("${pvm[@]}" "$bin/bench_command" --input 'conf\nquit\n' pvm 2> /dev/null || echo -1)"
        record hosts 0 alone "$(printf 'conf\nquit\n' | ms "${pvm[@]}" pvm)"
        record console 0 alone "$(printf 'quit\n' | ms "${pvm[@]}" pvm)"
        list=$work/distributed.json
        record queues 0 ours "$(host_span local "${call}ZedazoDeSetup_requestQueueData\"" \
            "${answer}zedazo_deSetup_provideSimClusterQueuesData\"" "$work/queues.json" --setup "$list")"
        record queues 0 fixed "$(host_span none "${call}ZedazoDeSetup_requestQueueData\"" \
            "${answer}zedazo_deSetup_provideSimClusterQueuesData\"" "$work/queues-canned.json" --setup "$list")"
        record queues 0 floor "$("$bin/bench_command" scontrol ping -- sinfo -h -o %R 2> /dev/null || echo -1)"
        record queues 0 alone "$(ms sinfo -h -o %R)"
        record submit 0 ours "$(host_span local "${answer}zedazo_deAdvancedSetup_call_dialog\"" \
            '"event":"submitted"' "$work/submit.json")"
        # The same sbatch arguments as the host's, from its submitted event.
        mapfile -d '' sargs < <(python3 -c 'import json, sys
for arg in json.loads(sys.stdin.read() or "{}").get("args", []): sys.stdout.write(arg + "\0")' < "$work/last")
        if [ "${#sargs[@]}" -gt 0 ]; then
            record submit 0 floor "$("$bin/bench_command" sbatch "${sargs[@]}" 2> /dev/null || echo -1)"
            record submit 0 alone "$(ms sbatch "${sargs[@]}")"
        else
            record submit 0 floor -1
        fi
    done

    mkdir "$work/replay"
    printf '#!/bin/sh\nexec cat %s\n' "$work/answer.json" > "$work/replay/squeue"
    chmod 0755 "$work/replay/squeue"
    # The queue filled to each size with held jobs, then rounds of the
    # watch following them all, beside squeue's own question.
    for jobs in "${job_sizes[@]}"; do
        while [ "${#ids[@]}" -lt "$jobs" ]; do
            id=$(timeout 30 sbatch --parsable --hold --job-name=qelsim-scale \
                --output=/dev/null --wrap=true) || die "sbatch failed at ${#ids[@]} jobs"
            ids+=("$id")
        done
        list=$(IFS=,; echo "${ids[*]:0:$jobs}")
        few=$(IFS=,; echo "${ids[*]:0:10}")
        record held "$jobs" alone "$(squeue -h --states=all -o %i | wc -l)"
        squeue --json --states=all "--jobs=$list" > "$work/answer.json"
        record watchbytes "$jobs" bytes "$(wc -c < "$work/answer.json")"
        for _ in $(seq "$runs"); do
            record watch "$jobs" ours "$("$bin/bench_jobwatch" "$list" 2> /dev/null || echo -1)"
            record watch "$jobs" floor "$("$bin/bench_command" squeue --json --states=all "--jobs=$list" 2> /dev/null || echo -1)"
            record watch "$jobs" alone "$(ms squeue --json --states=all "--jobs=$list")"
            # squeue's answer replayed by cat, the same bytes for both: what
            # the host does with an answer of that size, without the controller.
            record replay "$jobs" ours "$(PATH="$work/replay:$PATH" "$bin/bench_jobwatch" "$list" 2> /dev/null || echo -1)"
            record replay "$jobs" floor "$(PATH="$work/replay:$PATH" "$bin/bench_command" squeue 2> /dev/null || echo -1)"
            if [ "$jobs" -gt 10 ]; then
                record watch10 "$jobs" ours "$("$bin/bench_jobwatch" "$few" 2> /dev/null || echo -1)"
                record watch10 "$jobs" floor "$("$bin/bench_command" squeue --json --states=all "--jobs=$few" 2> /dev/null || echo -1)"
            fi
        done
    done
    timeout 60 scancel --name=qelsim-scale > /dev/null 2>&1 || true
    timeout 60 scancel --name=qelsim-scale-sub > /dev/null 2>&1 || true
    record stop 0 ours "$(ms bash scripts/cluster stop)"
}

if [ "${1:-}" = --one ]; then
    # Under the lock, from the run below: --one NODES BIN ROWS RUNS JOBS...
    bin=$3 rows=$4
    one_size "$2" "${@:5}"
    exit 0
fi

short=0
if [ "${1:-}" = --short ]; then
    short=1
    shift
fi
build=${1:-build-release}
[ "$(id -u)" -eq 0 ] || die "must run as root (scripts/cluster needs it)"
command -v python3 > /dev/null || die "python3 is needed (scripts/install-deps.sh test installs it)"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > /dev/null
fi
cmake --build "$build" -j"${QELSIM_JOBS:-4}" --target qelsimhost qelsimdlgs33 bench_command bench_jobwatch > /dev/null
bin=$(cd "$build/bin" && pwd)

if [ "$short" -eq 1 ]; then
    sizes=(3) job_sizes=(10) runs=3
else
    sizes=(3 12 50) job_sizes=(10 100 500) runs=9
fi
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
for nodes in "${sizes[@]}"; do
    # -o: the lock is flock's, so that no daemon the cluster starts holds it.
    flock -o -w 900 "$lock" bash "$0" --one "$nodes" "$bin" "$rows" "$runs" "${job_sizes[@]}" ||
        die "the run of $nodes nodes failed"
done

echo "Engine paths at scale (wall time in ms, median of $runs runs; $(date -u +%Y-%m-%d), $(nproc) cores):"
echo "| figure | nodes | jobs | ours | the commands through QProcess | the command alone | fixed cost | ratio to the commands + fixed | goal | met |"
echo "|---|---|---|---|---|---|---|---|---|---|"
awk -v sizes_text="${sizes[*]}" -v jobs_text="${job_sizes[*]}" '
    { k = $1 SUBSEP $2 SUBSEP $3 SUBSEP $4; v[k, ++n[k]] = $5; seen[$1 SUBSEP $2 SUBSEP $3] = 1 }
    function median(f, nodes, jobs, kind,    k, i, j, t, a, c) {
        k = f SUBSEP nodes SUBSEP jobs SUBSEP kind; c = n[k]
        if (c == 0) return -1
        for (i = 1; i <= c; ++i) a[i] = v[k, i]
        for (i = 1; i <= c; ++i) for (j = i + 1; j <= c; ++j) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
        return a[int((c + 1) / 2)] + 0
    }
    function row(label, nodes, jobs, ours, floor, alone, fixed,    met) {
        if (ours < 0 || floor < 0 || fixed < 0) {
            printf "| %s | %s | %s | %s | %s | %s | %s | - | <= 1.1 x commands + fixed | NO (no answer) |\n",
                   label, nodes, jobs, ours, floor, alone, fixed
            return
        }
        if (alone == "") alone = "-"; else alone = sprintf("%.1f", alone)
        met = ours <= 1.1 * floor + fixed ? "yes" : sprintf("NO, by %.1f ms", ours - 1.1 * floor - fixed)
        printf "| %s | %s | %s | %.1f | %.1f | %s | %.1f | %.2f | <= 1.1 x commands + fixed | %s |\n",
               label, nodes, jobs, ours, floor, alone, fixed, ours / (floor + fixed), met
    }
    # Linear: the cost of each further node (job) over the upper part of
    # the range, beside that over the whole range.
    function slope(a, na, b, nb, c, nc, what, unit,    s1, s2) {
        if (a < 0 || b < 0 || c < 0) return
        s1 = (c - a) / (nc - na); s2 = (c - b) / (nc - nb)
        printf "| %s, per %s | | | %d to %d: %.2f | | | | %d to %d: %.2f | <= 1.5 x the first | %s |\n", what, unit,
               na, nc, s1, nb, nc, s2, s2 <= 1.5 * s1 ? "yes" : sprintf("NO (%.2fx)", s2 / s1)
    }
    END {
        nn = split(sizes_text, sizes, " "); nj = split(jobs_text, jobs, " ")
        for (i = 1; i <= nn; ++i) {
            s = sizes[i]
            printf "| start of the cluster | %s | | %.0f | | | | | linear in the nodes | |\n", s, median("start", s, 0, "ours")
            printf "| stop of the cluster | %s | | %.0f | | | | | linear in the nodes | |\n", s, median("stop", s, 0, "ours")
            row("host list through the dialog (pvm: conf)", s, "", median("hosts", s, 0, "ours"),
                median("hosts", s, 0, "floor"), median("hosts", s, 0, "alone"), median("hosts", s, 0, "fixed") - 1)
            printf "| the PVM console started and left (quit), which conf includes | %s | | | | %.1f | | | (information) | |\n", s,
                   median("console", s, 0, "alone")
            row("queue list through the dialog (scontrol ping, sinfo -h -o %R)", s, "", median("queues", s, 0, "ours"),
                median("queues", s, 0, "floor"), median("queues", s, 0, "alone"), median("queues", s, 0, "fixed") - 1)
            row("submission through the host (sbatch, its arguments)", s, "", median("submit", s, 0, "ours"),
                median("submit", s, 0, "floor"), median("submit", s, 0, "alone"), 2)
            for (j = 1; j <= nj; ++j) {
                J = jobs[j]
                row(sprintf("a round of the job watch, following all %d (squeue --json: %d bytes)", J,
                            median("watchbytes", s, J, "bytes")), s, J, median("watch", s, J, "ours"),
                    median("watch", s, J, "floor"), median("watch", s, J, "alone"), 5)
                row(sprintf("its answer of %d jobs replayed (cat for squeue): the host'"'"'s own work", J), s, J,
                    median("replay", s, J, "ours"), median("replay", s, J, "floor"), "", 5)
                if (J > 10)
                    row(sprintf("a round of the job watch, following 10 of the %d", J), s, J,
                        median("watch10", s, J, "ours"), median("watch10", s, J, "floor"), "", 5)
            }
            if (nj == 3) {
                slope(median("watch", s, jobs[1], "ours"), jobs[1], median("watch", s, jobs[2], "ours"), jobs[2],
                      median("watch", s, jobs[3], "ours"), jobs[3], sprintf("the watch'"'"'s round on %d nodes", s), "job")
                slope(median("watch", s, jobs[1], "floor"), jobs[1], median("watch", s, jobs[2], "floor"), jobs[2],
                      median("watch", s, jobs[3], "floor"), jobs[3], sprintf("squeue'"'"'s own on %d nodes", s), "job")
            }
        }
        if (nn == 3) {
            slope(median("start", sizes[1], 0, "ours"), sizes[1], median("start", sizes[2], 0, "ours"), sizes[2],
                  median("start", sizes[3], 0, "ours"), sizes[3], "start", "node")
            slope(median("stop", sizes[1], 0, "ours"), sizes[1], median("stop", sizes[2], 0, "ours"), sizes[2],
                  median("stop", sizes[3], 0, "ours"), sizes[3], "stop", "node")
        }
    }
' "$rows"
