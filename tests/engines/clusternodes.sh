#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The cluster of several machines as the network sees it, and its stop:
#   - every daemon of the fixture's cluster listens only on an address of
#     its own machine (on the cluster's bridge) or on loopback, and none of
#     them listens on this machine's own network;
#   - every namespace and /etc/netns entry of the cluster carries its mark;
#   - a second cluster of two nodes beside it, with its controller killed
#     and a node's namespace already deleted before stop, stops without a
#     failure and leaves no namespace, /etc/netns entry, bridge, daemon or
#     folder behind, and the fixture's cluster still answers.
#
#   tests/engines/clusternodes.sh SOURCE_DIR
#
# Runs as root, with the fixture's cluster (--nodes 3) in $QELSIM_CLUSTER_DIR.
set -uo pipefail

cluster="$1/scripts/cluster"
failures=0
own="/run/qelsim-clusternodes-$$"
trap '[ -d "$own" ] && QELSIM_CLUSTER_DIR=$own timeout 120 bash "$cluster" stop > /dev/null' EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

dir=$QELSIM_CLUSTER_DIR
range=$(cat "$dir/net/range") || exit 1
listening=""
while read -r host ns addr; do
    [ "$(head -n 1 "/etc/netns/$ns/hosts")" = "# qelsim-cluster $dir" ] ||
        fail "/etc/netns/$ns/hosts carries no mark of $dir"
    while read -r _ _ _ _ local _ process; do
        process=${process#*((\"}
        process=${process%%\"*}
        listening="$listening $host:$process"
        case "$local" in
        "$addr":* | 127.*) ;;
        *) fail "$host: $process listens on $local, not on $addr" ;;
        esac
    done < <(ip netns exec "$ns" ss -H -ltunp)
done < "$dir/net/machines"
for wanted in submit:slurmctld node1:slurmd node1:pvmd; do
    [[ "$listening" == *" $wanted"* ]] || fail "no $wanted listening:$listening"
done
ss -H -ltunp | grep -F -- "$range." && fail "something listens on the bridge's address in this machine"
echo "listening:$listening"

if output=$(QELSIM_CLUSTER_DIR=$own timeout 120 bash "$cluster" start --nodes 2 2>&1); then
    tag=$(printf '%s' "$own" | sha256sum | cut -c1-6)
    controller=$(pgrep -f -x -- "slurmctld -f $own/slurm/slurm.conf -i")
    [ -n "$controller" ] && kill -9 "$controller"
    ip netns delete "qelsim-$tag-node2"
    output=$(QELSIM_CLUSTER_DIR=$own timeout 120 bash "$cluster" stop 2>&1) ||
        fail "stop of a cluster whose controller and a namespace are gone failed: $output"
    [ ! -e "$own" ] || fail "stop left $own"
    ip netns list | grep -F "qelsim-$tag" && fail "stop left namespaces"
    compgen -G "/etc/netns/qelsim-$tag-*" && fail "stop left /etc/netns entries"
    ip link show "qcb$tag" > /dev/null 2>&1 && fail "stop left the bridge qcb$tag"
    pgrep -af -- "$own/" && fail "stop left daemons of $own"
else
    fail "start --nodes 2 in $own failed: $output"
fi
SLURM_CONF="$dir/slurm/slurm.conf" timeout 20 scontrol ping | grep -q " is UP" ||
    fail "the fixture's controller does not answer"

if [ "$failures" -gt 0 ]; then
    echo "clusternodes: $failures failed"
    exit 1
fi
