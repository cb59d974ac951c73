# SPDX-License-Identifier: BSD-3-Clause
# shellcheck shell=bash
# scripts/cluster's several machines: network namespaces on a bridge of the
# cluster's own. Sourced by scripts/cluster.

# The names of this folder's network: sets tag (6 hex digits of the folder's
# path), bridge and the namespaces' prefix. Every name the cluster makes
# outside its folder starts with these.
net_names() {
    tag=$(printf '%s' "$dir" | sha256sum | cut -c1-6)
    bridge="qcb$tag"
    ns_prefix="qelsim-$tag"
}

# The machines: "HOST NAMESPACE ADDRESS" per line, the submit host first.
machines() {
    local i
    echo "submit $ns_prefix-submit $net.1"
    for i in $(seq "$nodes"); do
        echo "node$i $ns_prefix-node$i $net.$((10 + i))"
    done
}

# The first line of every hosts file the cluster writes in /etc/netns: a
# namespace whose hosts file does not start with it is not the cluster's.
netns_marker() { echo "# $(marker_text)"; }

# Whether the namespace $1 is this cluster's (its marker $2, read here
# when not given).
netns_own() {
    local first
    [ -f "/etc/netns/$1/hosts" ] && [ ! -L "/etc/netns/$1/hosts" ] &&
        IFS= read -r first < "/etc/netns/$1/hosts" && [ "$first" = "${2:-$(netns_marker)}" ]
}

# A /24 in 10.0.0.0/8 that no address or route of this machine touches,
# starting at one derived from the folder's tag. Sets net ("10.X.Y").
choose_net() {
    local x y n taken
    taken=$( (ip -4 -o addr show; ip -4 route show table all) 2> /dev/null)
    x=$((16#${tag:0:2} % 64 + 160))
    y=$((16#${tag:2:2}))
    for n in $(seq 0 255); do
        net="10.$x.$(((y + n) % 256))"
        grep -qE -- "(^|[^0-9.])${net//./\\.}\.[0-9]" <<< "$taken" || return 0
    done
    die "no free address range in 10.$x.0.0/16 for the cluster's bridge"
}

# Runs "$@" in the namespaces of machine $1 (network and a host name of its
# own), with the cluster's hosts file.
in_node() {
    local host=$1
    shift
    # shellcheck disable=SC2016
    ip netns exec "$ns_prefix-$host" unshare --uts -- \
        sh -c 'hostname "$0" && exec "$@"' "$host" "$@"
}

make_net() {
    local host ns addr hosts i=0
    mkdir -m 0700 -- "$dir/net"
    echo "$nodes" > "$dir/net/nodes"
    # Two clusters starting at once must not choose the same range. The lock
    # is a file that only root can make, open or hold: one that another user
    # could open, such as a folder, they could hold too.
    local lock=/run/qelsim-cluster-net.lock
    # A lock file that others could open (made by an earlier version) is
    # made anew: whoever opened it holds the old one.
    if [ -e "$lock" ] || [ -L "$lock" ]; then
        [ "$(stat -c '%F %u %a' -- "$lock")" = "regular file 0 600" ] || rm -f -- "$lock"
    fi
    (umask 077 && : >> "$lock")
    exec 9< "$lock"
    flock -w 60 9 || die "another cluster's start holds $lock for over a minute"
    choose_net
    echo "$net" > "$dir/net/range"
    for host in $(machines | cut -d' ' -f2); do
        if [ -e "/run/netns/$host" ] || [ -e "/etc/netns/$host" ]; then
            die "the namespace $host (or /etc/netns/$host) exists and is not this cluster's: refusing to touch it"
        fi
    done
    ! ip link show "$bridge" > /dev/null 2>&1 ||
        die "a link named $bridge exists and is not this cluster's: refusing to touch it"
    ip link add "$bridge" type bridge
    ip addr add "$net.254/24" dev "$bridge"
    ip link set "$bridge" up
    # The links of all machines come from one ip process, each machine's
    # end of its link from one in its namespace: with 50 nodes, a process a
    # command costs seconds.
    hosts=$(machines | while read -r h _ a; do echo "$a $h"; done)
    [ -d /etc/netns ] || mkdir -m 0755 /etc/netns
    while read -r host ns addr; do
        i=$((i + 1))
        mkdir -m 0755 -- "/etc/netns/$ns"
        printf '%s\n' "$(netns_marker)" "127.0.0.1 localhost" "$hosts" > "/etc/netns/$ns/hosts"
        chmod 0644 "/etc/netns/$ns/hosts"
        ip netns add "$ns"
        echo "link add qc$tag-$i type veth peer name eth0 netns $ns" >&3
        echo "link set qc$tag-$i master $bridge up" >&3
    done < <(machines) 3> "$dir/net/links"
    ip -batch "$dir/net/links"
    while read -r host ns addr; do
        printf '%s\n' "link set lo up" "addr add $addr/24 dev eth0" "link set eth0 up" |
            ip -n "$ns" -batch -
    done < <(machines)
    rm -f -- "$dir/net/links"
    # The hosts file for programs on this machine (qelsimhost among them),
    # and the machines with their namespaces (for tests that cut links).
    machines | while read -r h _ a; do echo "$a $h"; done > "$dir/net/hosts"
    machines > "$dir/net/machines"
    chmod 0644 "$dir/net/hosts"
    exec 9<&-
}

# Removes what make_net made and nothing else: namespaces whose hosts file
# carries this folder's marker (ending every process in them first), their
# /etc/netns entries, the bridge. Nothing already gone is a failure.
remove_net() {
    local ns marker inode link pid pids=""
    local -a own=() present=()
    local -A inodes=()
    [ -f "$dir/net/range" ] || return 0
    marker=$(netns_marker)
    for ns in /etc/netns/"$ns_prefix"-*; do
        ns=${ns#/etc/netns/}
        netns_own "$ns" "$marker" || continue
        own+=("/etc/netns/$ns")
        [ ! -e "/run/netns/$ns" ] || present+=("$ns")
    done
    # The processes left in them from one look at every process's network
    # namespace (ip netns pids looks at every process for each namespace,
    # which with 243 nodes took seconds), then the namespaces deleted by one
    # ip process.
    if [ "${#present[@]}" -gt 0 ]; then
        while read -r inode; do
            inodes[$inode]=1
        done < <(cd /run/netns && stat -L -c %i -- "${present[@]}" 2> /dev/null)
        while read -r link pid; do
            inode=${link#net:\[}
            inode=${inode%\]}
            [ -z "${inodes[$inode]:-}" ] || pids+=" ${pid//[^0-9]/}"
        done < <(find /proc/[0-9]*/ns/net -maxdepth 0 -printf '%l %p\n' 2> /dev/null)
        # shellcheck disable=SC2086
        end_pids $pids
        printf 'netns delete %s\n' "${present[@]}" | ip -force -batch - > /dev/null 2>&1 || true
    fi
    if [ "${#own[@]}" -gt 0 ]; then
        rm -f -- "${own[@]/%//hosts}"
        rmdir -- "${own[@]}" 2> /dev/null || true
    fi
    # The bridge of that name only if it holds this cluster's address.
    if ip -4 -o addr show dev "$bridge" 2> /dev/null |
        grep -qF -- " $(cat -- "$dir/net/range").254/24 "; then
        ip link delete "$bridge" type bridge 2> /dev/null || true
    fi
}
