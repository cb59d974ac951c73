#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# scripts/cluster as another user of this machine would try it, and the
# fixture's cluster as another machine would see it:
#   - a state folder that someone else prepared (with a configuration and
#     pid files naming a process of root), a folder that never held a
#     cluster, a folder under a parent of another user's, a symbolic link
#     planted where the folder goes, a marked folder open to others: start,
#     stop and status refuse each, end no process and change nothing;
#   - start while another user recreates the folder and plants symbolic
#     links in it over and over: root follows none of them;
#   - a cluster of its own beside the fixture's is made as promised (modes,
#     owners, marker), and its stop, with a daemon already gone and its pid
#     files removed, succeeds, ends every daemon of its own and none of the
#     fixture's;
#   - another user cannot keep start from starting: not by binding, without
#     listening, the ports it would have taken, nor by holding a lock of
#     start's; and stop ends the steps of the jobs that still run;
#   - the running cluster's daemons listen on loopback addresses only.
#
#   tests/engines/clusterfolder.sh SOURCE_DIR
#
# Runs as root, with the CTest fixture's cluster in $QELSIM_CLUSTER_DIR.
# Every call is bounded in time; what it made is removed on every exit.
set -uo pipefail

cluster="$1/scripts/cluster"
failures=0
sleeper=""
racer=""
binder=""
holder=""
work=""
own="/run/qelsim-clusterfolder-$$"
ports="/run/qelsim-clusterports-$$"
nodes="/run/qelsim-clusterlock-$$"

cleanup() {
    [ -n "$sleeper" ] && kill "$sleeper" 2> /dev/null
    [ -n "$racer" ] && kill "$racer" 2> /dev/null
    # nobody's processes, each group that this test started.
    [ -n "$binder" ] && kill -- "-$binder" 2> /dev/null
    [ -n "$holder" ] && kill -- "-$holder" 2> /dev/null
    [ -d "$ports" ] && QELSIM_CLUSTER_DIR=$ports timeout 120 bash "$cluster" stop > /dev/null 2>&1
    [ -d "$nodes" ] && QELSIM_CLUSTER_DIR=$nodes timeout 120 bash "$cluster" stop > /dev/null 2>&1
    [ -d "$work/open/race" ] && QELSIM_CLUSTER_DIR=$work/open/race timeout 120 bash "$cluster" stop > /dev/null 2>&1
    [ -n "$work" ] && rm -rf --one-file-system -- "$work"
    [ -d "$own" ] && QELSIM_CLUSTER_DIR=$own timeout 120 bash "$cluster" stop > /dev/null
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

[ "$(id -u)" -eq 0 ] || {
    echo "clusterfolder: needs root, as scripts/cluster does"
    exit 1
}
[ -n "${QELSIM_CLUSTER_DIR:-}" ] || {
    echo "clusterfolder: QELSIM_CLUSTER_DIR names no running cluster"
    exit 1
}

# A place of root's that everyone can reach, with a sticky folder in it
# where, as in /tmp, every user may make folders of their own.
work=$(mktemp -d /tmp/qelsim-clusterfolder.XXXXXX)
chmod 0755 "$work"
install -d -m 1777 "$work/open"

# A process of root's that a planted pid file names.
sleep 600 &
sleeper=$!

# What a folder holds, with owners and modes, to compare before and after.
listing() { find "$1" -printf '%p %u:%g %m %s %l\n' 2> /dev/null | sort; }

# Runs scripts/cluster ACTION on FOLDER and expects it to refuse with
# MESSAGE, leaving FOLDER (and what LOOK names, by default FOLDER) as it was
# and root's process running.
expect_refusal() {
    local action=$1 folder=$2 message=$3 look=${4:-$2} before after output rc
    before=$(listing "$look")
    output=$(QELSIM_CLUSTER_DIR=$folder timeout 120 bash "$cluster" "$action" 2>&1)
    rc=$?
    after=$(listing "$look")
    [ "$rc" -eq 1 ] || fail "$action on $folder: exit code $rc, not 1: $output"
    [[ "$output" == *"$message"* ]] || fail "$action on $folder: no \"$message\" in: $output"
    [ "$before" = "$after" ] || fail "$action on $folder changed it:
$(diff <(echo "$before") <(echo "$after"))"
    kill -0 "$sleeper" 2> /dev/null || fail "$action on $folder ended root's process $sleeper"
}

# A folder prepared by nobody, as it would be to make root load its own
# engine plug-ins and end root's processes.
planted="$work/open/planted"
runuser -u nobody -- mkdir -p "$planted/slurm" "$planted/munge" "$planted/pvm"
runuser -u nobody -- tee "$planted/slurm/slurm.conf" > /dev/null << EOF
PluginDir=$planted/plugins
AuthType=auth/planted
EOF
for pidfile in slurm/slurmctld.pid slurm/slurmd.pid munge/munged.pid; do
    echo "$sleeper" | runuser -u nobody -- tee "$planted/$pidfile" > /dev/null
done
runuser -u nobody -- tee "$planted/pvm/pvmd.0" > /dev/null <<< "$planted/pvm/pvmtmp$sleeper.0"
runuser -u nobody -- tee "$planted/.qelsim-cluster" > /dev/null <<< "qelsim-cluster $planted"
for action in start stop status; do
    expect_refusal "$action" "$planted" "it belongs to nobody, not to root: another user prepared it"
done

# A folder of root's that never held a cluster.
plain="$work/plain"
mkdir -m 0700 "$plain"
echo "keep me" > "$plain/data"
for action in stop start status; do
    expect_refusal "$action" "$plain" "it carries no marker of scripts/cluster, which did not make it"
done

# A folder whose parent belongs to nobody, who could swap it.
runuser -u nobody -- mkdir "$work/open/nobodys"
expect_refusal start "$work/open/nobodys/cluster" \
    "its parent $work/open/nobodys belongs to user nobody" "$work/open/nobodys"

# A symbolic link that nobody planted where the folder goes, pointing at a
# folder of root's.
mkdir -m 0700 "$work/rootonly"
echo secret > "$work/rootonly/file"
runuser -u nobody -- ln -s "$work/rootonly" "$work/open/link"
for action in start stop; do
    expect_refusal "$action" "$work/open/link" "it is a symbolic link" "$work/rootonly"
done

# A race: while start runs, nobody makes the folder, plants symbolic links
# where the script makes its parts (to root's folder and file) and removes
# it again, over and over, the folder there about half of the time. Either
# nobody's folder is there first and start refuses it, or start's is, and
# nobody can change anything in it.
race="$work/open/race"
before=$(listing "$work/rootonly")
runuser -u nobody -- timeout 60 bash -c 'while :; do
    mkdir "$1" 2> /dev/null
    ln -s "$2" "$1/munge" 2> /dev/null
    ln -s "$2/file" "$1/.qelsim-cluster" 2> /dev/null
    ln -s "$2/file" "$1/pvm" 2> /dev/null
    sleep 0.02
    rm -rf "$1" 2> /dev/null
    sleep 0.02
done' _ "$race" "$work/rootonly" &
racer=$!
for _ in 1 2 3 4 5; do
    if QELSIM_CLUSTER_DIR=$race timeout 120 bash "$cluster" start --nodes 1 > /dev/null 2>&1; then
        [ "$(stat -c %U "$race")" = root ] || fail "start went on in a folder of $(stat -c %U "$race")"
        QELSIM_CLUSTER_DIR=$race timeout 120 bash "$cluster" stop > /dev/null 2>&1 ||
            fail "stop of the cluster that won the race failed"
    fi
done
kill "$racer" 2> /dev/null
wait "$racer" 2> /dev/null
racer=""
[ "$before" = "$(listing "$work/rootonly")" ] || fail "the race changed root's folder:
$(diff <(echo "$before") <(listing "$work/rootonly"))"

# A folder with the marker that others can reach.
marked="$work/marked"
mkdir -m 0755 "$marked"
echo "qelsim-cluster $marked" > "$marked/.qelsim-cluster"
expect_refusal stop "$marked" "others can reach or write it (mode 755)"

# The engines' daemons whose command line or environment names the folder
# $1 (grep itself, which names it too, is none of them).
daemons_of() {
    local pid
    for pid in $(grep -lsF -- "$1/" /proc/[0-9]*/cmdline /proc/[0-9]*/environ | cut -d/ -f3 | sort -u); do
        case "$(cat "/proc/$pid/comm" 2> /dev/null)" in
        munged | slurmctld | slurmd | pvmd) echo "$pid" ;;
        esac
    done
}

# The fixture's daemons (munged, slurmctld, slurmd, pvmd).
mapfile -t pids < <(daemons_of "$QELSIM_CLUSTER_DIR")

# A cluster of this test's own, beside the fixture's.
if output=$(QELSIM_CLUSTER_DIR=$own timeout 120 bash "$cluster" start --nodes 1 2>&1); then
    [ "$(stat -c '%U:%G %a' "$own")" = "root:munge 710" ] ||
        fail "$own is $(stat -c '%U:%G %a' "$own"), not root:munge 710"
    [ "$(stat -c '%U %a' "$own/munge")" = "munge 700" ] ||
        fail "$own/munge is $(stat -c '%U %a' "$own/munge"), not munge 700"
    for part in slurm pvm jobs; do
        [ "$(stat -c '%U %a' "$own/$part")" = "root 700" ] ||
            fail "$own/$part is $(stat -c '%U %a' "$own/$part"), not root 700"
    done
    [ "$(cat "$own/.qelsim-cluster")" = "qelsim-cluster $own" ] || fail "$own carries no marker"
    mapfile -t mine < <(daemons_of "$own")
    # The controller gone before stop, and every pid file with it.
    kill "$(cat "$own/slurm/slurmctld.pid")"
    for _ in $(seq 100); do
        [ -e "$own/slurm/slurmctld.pid" ] || break
        sleep 0.1
    done
    rm -f "$own/slurm/slurmctld.pid" "$own/slurm/slurmd.pid" "$own/munge/munged.pid"
    output=$(QELSIM_CLUSTER_DIR=$own timeout 120 bash "$cluster" stop 2>&1) ||
        fail "stop of a cluster whose controller is gone failed: $output"
    [ ! -e "$own" ] || fail "stop left $own"
    for pid in "${mine[@]}"; do
        grep -qs '^[0-9]* (.*) Z' "/proc/$pid/stat" || [ ! -e "/proc/$pid" ] ||
            fail "stop left $(cat "/proc/$pid/comm") ($pid) of $own running"
    done
    [ "${#mine[@]}" -ge 4 ] || fail "fewer than 4 daemons of $own ran: ${mine[*]}"
else
    fail "start in $own failed: $output"
fi
for pid in "${pids[@]}"; do
    kill -0 "$pid" 2> /dev/null || fail "the fixture's daemon $pid was ended"
done
SLURM_CONF="$QELSIM_CLUSTER_DIR/slurm/slurm.conf" timeout 20 scontrol ping | grep -q " is UP" ||
    fail "the fixture's controller does not answer"

# Another user binds, without listening, the first two ports from Slurm's
# own upwards that are free to bind (a connection to them is refused, so a
# connection test would take them): start takes others, and its controller
# answers. The binder itself says which ports it holds: a port that looked
# free a moment before can be taken by the time it binds (the other tests'
# clusters start beside this one, and a port in TIME_WAIT refuses a bind).
held=$(mktemp)
setsid runuser -u nobody -- perl -MSocket -e '$| = 1; my @keep; my $p = 6817;
    while (@keep < 2 && $p < 65536) {
        socket(my $s, PF_INET, SOCK_STREAM, 0) or die;
        if (bind($s, pack_sockaddr_in($p, inet_aton("127.0.0.1")))) { push @keep, $s; print "$p\n" }
        $p++ }
    sleep 300' > "$held" &
binder=$!
for _ in $(seq 100); do
    [ "$(wc -l < "$held")" -ge 2 ] && break
    sleep 0.1
done
first=$(sed -n 1p "$held")
second=$(sed -n 2p "$held")
rm -f -- "$held"
[ -n "$second" ] || fail "nobody could bind two ports from 6817 upwards"
if output=$(QELSIM_CLUSTER_DIR=$ports timeout 120 bash "$cluster" start --nodes 1 2>&1); then
    port=$(sed -n 's/^SlurmctldPort=//p' "$ports/slurm/slurm.conf")
    [ "$port" != "$first" ] && [ "$port" != "$second" ] ||
        fail "start took the port $port that nobody holds"
    SLURM_CONF="$ports/slurm/slurm.conf" timeout 20 scontrol ping | grep -q " is UP" ||
        fail "the controller of $ports does not answer"
    # A job that runs when stop comes: its step (root's slurmstepd) and what it
    # runs end with the cluster.
    job=$(SLURM_CONF="$ports/slurm/slurm.conf" timeout 20 sbatch --parsable --wrap="sleep 3011" \
        --chdir="$ports/jobs" --output=/dev/null)
    for _ in $(seq 300); do
        [ "$(SLURM_CONF="$ports/slurm/slurm.conf" timeout 10 squeue -h -j "$job" -o %T)" = RUNNING ] &&
            pgrep -fx "sleep 3011" > /dev/null && break
        sleep 0.1
    done
    pgrep -fx "sleep 3011" > /dev/null || fail "the job $job of $ports did not run"
    output=$(QELSIM_CLUSTER_DIR=$ports timeout 120 bash "$cluster" stop 2>&1) || fail "stop of $ports failed: $output"
    for pid in $(pgrep -x slurmstepd); do
        tr '\0' '\n' 2> /dev/null < "/proc/$pid/environ" | grep -qxF "SLURM_CONF=$ports/slurm/slurm.conf" &&
            fail "stop left the job step $pid of $ports running"
    done
    ! pgrep -fx "sleep 3011" > /dev/null || fail "stop left the job's command of $ports running"
else
    fail "start in $ports failed while nobody held the ports $first and $second: $output"
fi
kill -- "-$binder" 2> /dev/null
wait "$binder" 2> /dev/null
binder=""

# Another user holds a lock on the state folder's parent (/run), and tries
# start's own lock: a start of several machines, which takes it, does not
# wait for them.
setsid runuser -u nobody -- sh -c 'flock -n /run/qelsim-cluster-net.lock sleep 300 & flock /run sleep 300' \
    > /dev/null 2>&1 &
holder=$!
sleep 1
if output=$(QELSIM_CLUSTER_DIR=$nodes timeout 50 bash "$cluster" start --nodes 2 2>&1); then
    output=$(QELSIM_CLUSTER_DIR=$nodes timeout 120 bash "$cluster" stop 2>&1) || fail "stop of $nodes failed: $output"
else
    fail "start in $nodes failed (or waited) while nobody held locks: $output"
fi
kill -- "-$holder" 2> /dev/null
wait "$holder" 2> /dev/null
holder=""

# The fixture's daemons listen on loopback addresses only, and the two
# Slurm daemons do listen.
[ "${#pids[@]}" -ge 4 ] || fail "fewer than 4 daemons of $QELSIM_CLUSTER_DIR run: ${pids[*]}"
sockets=$(ss -H -ltunp)
listening=""
for pid in "${pids[@]}"; do
    while read -r _ _ _ _ local _; do
        listening="$listening $(tr -d '\0' < "/proc/$pid/comm")"
        case "$local" in
        127.*) ;;
        *) fail "$(cat "/proc/$pid/comm") ($pid) listens on $local, beyond loopback" ;;
        esac
    done < <(grep -F "pid=$pid," <<< "$sockets")
done
for daemon in slurmctld slurmd; do
    [[ " $listening " == *" $daemon "* ]] || fail "$daemon listens nowhere: ${listening:-nothing}"
done
echo "listening on loopback:$listening"

if [ "$failures" -gt 0 ]; then
    echo "clusterfolder: $failures failed"
    exit 1
fi
echo "clusterfolder: every refusal and every address as it should be"
