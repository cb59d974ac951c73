# SPDX-License-Identifier: BSD-3-Clause
# shellcheck shell=bash
# scripts/cluster's delay on the submit host's link (several machines
# only). Sourced by scripts/cluster.

# The pieces of a delay (net_names first): its folder, the bridge the
# submit host's veth moves to, the taps of the two switches and the veth.
delay_names() {
    delay_dir="$dir/net/delay"
    delay_bridge="qcd$tag"
    tap_side="qt$tag-a"
    tap_bridge="qt$tag-b"
    # make_net numbers the machines' veths in the order of machines(),
    # the submit host's first.
    submit_veth="qc$tag-1"
}

vde_switch_pids() {
    own_pids vde_switch 0 "$delay_dir/side"
    own_pids vde_switch 0 "$delay_dir/bridge"
}
wirefilter_pids() { own_pids wirefilter 0 "$delay_dir/side:$delay_dir/bridge"; }
wirefilter_runs() { [ -n "$(wirefilter_pids)" ]; }

link_up() { ip link show "$1" > /dev/null 2>&1; }

# Removes what add_delay made and nothing else: the switches and the
# wirefilter of this folder, the side bridge while the folder says there is
# a delay; the submit host's veth goes back onto the cluster's bridge.
remove_delay() {
    delay_names
    [ -d "$delay_dir" ] || return 0
    if link_up "$submit_veth"; then
        ip link set "$submit_veth" master "$bridge" 2> /dev/null || true
    fi
    # shellcheck disable=SC2046
    end_pids $(wirefilter_pids) $(vde_switch_pids)
    # The taps go with their switches; the side bridge holds no address.
    if link_up "$delay_bridge" && [ -z "$(ip -4 -o addr show dev "$delay_bridge")" ]; then
        ip link delete "$delay_bridge" type bridge 2> /dev/null || true
    fi
    rm -rf --one-file-system -- "$delay_dir"
}

add_delay() {
    local ms=$1
    delay_names
    link_up "$submit_veth" || die "the submit host's link $submit_veth is gone"
    ! link_up "$delay_bridge" ||
        die "a link named $delay_bridge exists and is not this cluster's: refusing to touch it"
    mkdir -m 0700 -- "$delay_dir"
    echo "$ms" > "$delay_dir/ms"
    vde_switch --sock "$delay_dir/side" --tap "$tap_side" --daemon \
        < /dev/null > /dev/null 2>> "$delay_dir/vde.log"
    vde_switch --sock "$delay_dir/bridge" --tap "$tap_bridge" --daemon \
        < /dev/null > /dev/null 2>> "$delay_dir/vde.log"
    wait_for "the delay's switches" 50 link_up "$tap_side"
    wait_for "the delay's switches" 50 link_up "$tap_bridge"
    filter 0
    ip link add "$delay_bridge" type bridge
    ip link set "$tap_side" master "$delay_bridge" up
    ip link set "$tap_bridge" master "$bridge" up
    ip link set "$delay_bridge" up
    ip link set "$submit_veth" master "$delay_bridge"
    # The first frames on the new way learn it (this machine's neighbour
    # table above all) and would cost a round trip more: the way carries a
    # connection to the controller before a wirefilter that delays takes the
    # place of the one that does not.
    wait_for "the submit host's link through the wirefilter" 100 \
        timeout 2 bash -c "exec 3<> /dev/tcp/$(cat -- "$dir/net/range").1/6817"
    # shellcheck disable=SC2046
    end_pids $(wirefilter_pids)
    filter "$ms"
}

# Starts the wirefilter between the delay's switches, holding every frame
# $1 milliseconds.
filter() {
    wirefilter --vde-plug "$delay_dir/side:$delay_dir/bridge" --delay "$1" --daemon \
        < /dev/null > /dev/null 2>> "$delay_dir/vde.log"
    wait_for "the wirefilter" 50 wirefilter_runs
}

# Checks the folder for delay and undelay: a cluster of several machines.
open_nodes_dir() {
    need_root
    resolve_dir
    present || die "not set up ($dir does not exist)"
    check_own
    net_names
    [ -f "$dir/net/range" ] || die "$dir holds a cluster of one machine: a delay needs several"
}
