# SPDX-License-Identifier: BSD-3-Clause
# shellcheck shell=bash
# scripts/cluster's daemons: munged, Slurm's and PVM's, on one machine or
# on the machines of the namespaces (namespaces.sh), and how they are found
# and ended. Sourced by scripts/cluster.

# A TCP port of 127.0.0.1 that no socket holds, from $1 upwards: one that
# binds. A port that another user bound without listening refuses no
# connection test, yet the daemon could not take it.
free_port() {
    local port=$1
    until perl -MSocket -e 'socket(my $s, PF_INET, SOCK_STREAM, 0) or exit 2;
        bind($s, pack_sockaddr_in($ARGV[0], inet_aton("127.0.0.1"))) or exit 1' "$port" 2> /dev/null; do
        port=$((port + 1))
        [ "$port" -le 65535 ] || die "no free TCP port of 127.0.0.1 from $1 upwards"
    done
    echo "$port"
}

# Whether the process runs; a zombie (not reaped where no init does) has ended.
running() {
    [ -r "/proc/$1/stat" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2> /dev/null
}

# The processes that run the program $1 as user $2 with the argument $3
# (exactly) on their command line, or in their file $4 of /proc/PID where
# given (environ for job steps): the daemons of this folder, and only
# those. No pid file decides it, since a pid file can name anything; the
# process name only picks the candidates that are then checked.
own_pids() {
    local exe uid=$2 arg=$3 pid own_root where=${4:-cmdline} IFS=$'\n'
    local -a words
    own_root=$(stat -L -c %d:%i -- /proc/self/root)
    exe=$(readlink -f -- "$(command -v "$1")" 2> /dev/null) || return 0
    for pid in $(pgrep -u "$uid" -x -- "$1"); do
        # The command line (or, for job steps, the environment) first, read
        # by the shell itself: of many candidates (a pvmd on each of 50 nodes)
        # most end here, without a process started to check each.
        mapfile -d '' -t words < "/proc/$pid/$where" 2> /dev/null || continue
        [[ $'\n'"${words[*]}"$'\n' == *$'\n'"$arg"$'\n'* ]] || continue
        [ "$(readlink -- "/proc/$pid/exe" 2> /dev/null)" = "$exe" ] || continue
        [ "$(stat -c %u -- "/proc/$pid" 2> /dev/null)" = "$uid" ] || continue
        # The same path in another root (a chroot, a container) is another
        # folder, and its daemons are not ours.
        [ "$(stat -L -c %d:%i -- "/proc/$pid/root" 2> /dev/null)" = "$own_root" ] || continue
        running "$pid" && echo "$pid"
    done
    return 0
}

munge_uid() { id -u munge; }
pvmd_pids() { own_pids pvmd 0 "$dir/pvm/hosts"; }
munged_pids() { own_pids munged "$(munge_uid)" "--socket=$dir/munge/munge.socket"; }
slurmctld_pids() { own_pids slurmctld 0 "$conf"; }
slurmd_pids() { own_pids slurmd 0 "$conf"; }
# A job step's daemon names no folder on its command line, but runs with
# the configuration of the slurmd that started it in its environment.
stepd_pids() { own_pids slurmstepd 0 "SLURM_CONF=$conf" environ; }

# Waits up to $2 tenths of a second for the command "$3..." to succeed.
wait_for() {
    local what=$1 tenths=$2
    shift 2
    for _ in $(seq "$tenths"); do
        "$@" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    die "$what did not come up; see the logs in $dir"
}

# Waits up to $1 tenths of a second for every process named after it to end.
wait_gone() {
    local tenths=$1 pid
    shift
    for _ in $(seq "$tenths"); do
        for pid in "$@"; do
            running "$pid" && continue 2
        done
        return 0
    done
    return 1
}

# Ends the processes named (asks, then forces after 5 s); one that has
# already gone is no failure.
end_pids() {
    [ $# -gt 0 ] || return 0
    kill "$@" 2> /dev/null || true
    wait_gone 50 "$@" && return 0
    kill -9 "$@" 2> /dev/null || true
    wait_gone 20 "$@" || true
}

slurm() { SLURM_CONF="$conf" timeout 10 "$@"; }

node_idle() {
    slurm sinfo -h -n "$short" -o %t | grep -qx idle
}

start_munge() {
    # The key is written while the folder is still root's alone.
    mkdir -m 0700 -- "$dir/munge"
    dd if=/dev/urandom of="$dir/munge/munge.key" bs=1024 count=1 status=none
    chmod 0400 -- "$dir/munge/munge.key"
    chown munge: -- "$dir/munge/munge.key" "$dir/munge"
    # munged wants every folder above its socket passable by all users; here
    # only root (whose daemons ask it) and munge may pass, so --force lets it
    # start with that one warning (written to its log).
    runuser -u munge -- munged --force \
        --socket="$dir/munge/munge.socket" \
        --key-file="$dir/munge/munge.key" \
        --pid-file="$dir/munge/munged.pid" \
        --log-file="$dir/munge/munged.log" \
        --seed-file="$dir/munge/munged.seed" \
        --origin=127.0.0.1
    wait_for munged 50 test -S "$dir/munge/munge.socket"
}

# The Slurm configuration of the cluster: of this one machine ($nodes 1),
# or of the nodes node1 to node$nodes in their namespaces, with the
# controller on the submit host.
write_slurm_conf() {
    local hardware ctld_host each="" i ctld_port slurmd_port
    # slurmd names the node and its hardware as the controller must see it.
    hardware=$(timeout 10 slurmd -C | head -n 1)
    mkdir -m 0700 -- "$dir/slurm" "$dir/slurm/state" "$dir/slurm/spool" "$dir/jobs"
    if [ "$nodes" -eq 1 ]; then
        ctld_port=$(free_port 6817)
        slurmd_port=$(free_port $((ctld_port + 1)))
        ctld_host="$short(127.0.0.1)"
    else
        # Each node claims two cores of this machine, so that jobs spread;
        # its daemon's files carry its name (%n).
        hardware=$(grep -o 'RealMemory=[0-9]*' <<< "$hardware")
        ctld_host="submit($net.1)"
        each="-%n"
        for i in $(seq "$nodes"); do mkdir -m 0700 -- "$dir/slurm/spool/node$i"; done
    fi
    # NoCtldInAddrAny and NoInAddrAny: the daemons bind the addresses given
    # here (127.0.0.1, or the node's on the bridge), not every address of
    # the machine. The main scheduler looks at every pending job every 2 s
    # and the backfill scheduler every second, so that a job whose begin
    # time has come starts within seconds, also on a loaded machine.
    {
        echo "ClusterName=qelsim"
        echo "SlurmctldHost=$ctld_host"
        [ "$nodes" -gt 1 ] || printf 'SlurmctldPort=%s\nSlurmdPort=%s\n' "$ctld_port" "$slurmd_port"
        cat << EOF
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$dir/slurm/state
SlurmdSpoolDir=$dir/slurm/spool${each:+/%n}
SlurmctldPidFile=$dir/slurm/slurmctld.pid
SlurmdPidFile=$dir/slurm/slurmd$each.pid
SlurmctldLogFile=$dir/slurm/slurmctld.log
SlurmdLogFile=$dir/slurm/slurmd$each.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
SchedulerParameters=batch_sched_delay=0,sched_interval=2,bf_interval=1,bf_continue
ReturnToService=2
EOF
        [ "$nodes" -eq 1 ] || echo "SlurmdTimeout=30"
        echo "MinJobAge=600"
        echo "MailProg=/bin/true"
        if [ "$nodes" -eq 1 ]; then
            echo "$hardware NodeAddr=127.0.0.1 State=UNKNOWN"
        else
            for i in $(seq "$nodes"); do
                echo "NodeName=node$i NodeAddr=$net.$((10 + i)) CPUs=2 $hardware State=UNKNOWN"
            done
        fi
        cat << EOF
PartitionName=short Nodes=ALL Default=YES MaxTime=60 State=UP
PartitionName=long Nodes=ALL MaxTime=INFINITE State=UP
PartitionName=night Nodes=ALL MaxTime=INFINITE State=UP
EOF
    } > "$conf"
    # slurmd wants the cgroup plug-in named even where it uses none of it.
    echo "CgroupPlugin=cgroup/v1" > "$dir/slurm/cgroup.conf"
}

start_slurm() {
    write_slurm_conf
    # The configuration on the command line names the daemons as this
    # folder's (see own_pids).
    SLURM_CONF="$conf" slurmctld -f "$conf" -i
    wait_for slurmctld 100 slurm scontrol ping
    SLURM_CONF="$conf" slurmd -f "$conf"
    wait_for "the Slurm node" 100 node_idle
}

start_pvm() {
    mkdir -m 0700 -- "$dir/pvm"
    echo "$short ip=127.0.1.1" > "$dir/pvm/hosts"
    # pvmd prints where its socket is, then stays in the background.
    # Nothing of this script's output stays open in it.
    (cd "$dir/pvm" && exec env "${pvm_vars[@]}" setsid pvmd "$dir/pvm/hosts") \
        > "$dir/pvm/pvmd.out" 2>&1 < /dev/null &
    wait_for pvmd 50 test -s "$dir/pvm/pvmd.$(id -u)"
}

stop_pvm() {
    local pids
    pids=$(pvmd_pids)
    [ -n "$pids" ] || return 0
    # The console ends with its daemon: its exit code tells nothing.
    (echo halt | env "${pvm_vars[@]}" timeout 10 pvm) > /dev/null 2>&1 || true
    # shellcheck disable=SC2086
    wait_gone 30 $pids || end_pids $pids
}

stop_slurm() {
    local ctld jobs
    ctld=$(slurmctld_pids)
    # The controller ends its node daemons with itself. The jobs go first:
    # their steps, root's, would run on in the removed folder.
    if [ -n "$ctld" ]; then
        jobs=$(slurm squeue -h -o %i 2> /dev/null | tr '\n' ' ')
        # shellcheck disable=SC2086
        [ -z "${jobs// /}" ] || slurm scancel $jobs > /dev/null 2>&1 || true
        # shellcheck disable=SC2046
        wait_gone 100 $(stepd_pids) || true
        slurm scontrol shutdown > /dev/null 2>&1 || true
        # shellcheck disable=SC2086
        wait_gone 100 $ctld || true
    fi
    # shellcheck disable=SC2046
    end_pids $(slurmd_pids) $(slurmctld_pids)
    # A step whose controller was gone already: it and what it runs.
    local steps tasks="" next
    steps=$(stepd_pids | tr '\n' ' ')
    next=$steps
    while [ -n "${next// /}" ]; do
        # shellcheck disable=SC2086
        # (pgrep fails where a step has no child left: that ends the walk.)
        next=$(pgrep -P "$(echo $next | tr ' ' ',')" | tr '\n' ' ' || true)
        tasks="$tasks $next"
    done
    # shellcheck disable=SC2086
    end_pids $steps $tasks
}

stop_all() {
    stop_pvm
    stop_slurm
    net_names
    remove_delay
    remove_net
    # shellcheck disable=SC2046
    end_pids $(munged_pids)
}

nodes_idle() {
    [ "$(slurm sinfo -h -N -p short -t idle -o %N | sort -u | wc -l)" -eq "$nodes" ]
}

start_nodes_slurm() {
    local i
    local -a starts=()
    write_slurm_conf
    SLURM_CONF="$conf" in_node submit slurmctld -f "$conf" -i
    wait_for slurmctld 100 slurm scontrol ping
    # The node daemons start side by side (each returns once it runs in the
    # background); the controller may take a while to hear from all of them.
    for i in $(seq "$nodes"); do
        SLURM_CONF="$conf" in_node "node$i" slurmd -f "$conf" -N "node$i" &
        starts+=($!)
    done
    for i in "${starts[@]}"; do
        wait "$i" || die "a slurmd did not start; see the logs in $dir"
    done
    wait_for "the Slurm nodes" $((300 + 10 * nodes)) nodes_idle
}

pvm_hosts() { [ "$(pvm_conf_hosts | wc -l)" -eq "$nodes" ]; }

# The console starts a daemon of its own where none runs: asked only while
# the master runs.
pvm_conf_hosts() {
    [ -n "$(pvmd_pids)" ] || return 0
    (echo conf; echo quit) | env "${pvm_vars[@]}" timeout 10 pvm 2> /dev/null |
        awk '$1 ~ /^node[0-9]+$/ { print $1 }' | sort -u
}

start_nodes_pvm() {
    local i
    mkdir -m 0700 -- "$dir/pvm"
    for i in $(seq "$nodes"); do
        mkdir -m 0700 -- "$dir/pvm/node$i"
        echo "node$i"
    done > "$dir/pvm/hosts"
    # The master's own files are in pvm/ (where qelsimhost's console looks),
    # each added node's in pvm/nodeI (see scripts/cluster-node).
    # shellcheck disable=SC2016
    (cd "$dir/pvm" && exec env "${pvm_vars[@]}" PVM_RSH="$here/cluster-node" \
        QELSIM_CLUSTER_DIR="$dir" QELSIM_CLUSTER_NS="$ns_prefix" \
        ip netns exec "$ns_prefix-node1" unshare --uts -- \
        sh -c 'hostname node1 && exec setsid pvmd "$0"' "$dir/pvm/hosts") \
        > "$dir/pvm/pvmd.out" 2>&1 < /dev/null &
    wait_for pvmd 50 test -s "$dir/pvm/pvmd.$(id -u)"
    # The master adds the nodes one after another.
    wait_for "the PVM hosts" $((300 + 10 * nodes)) pvm_hosts
}
