# SPDX-License-Identifier: BSD-3-Clause
# shellcheck shell=bash
# scripts/cluster's state folder: where it is, whether it is the script's
# own, and how it is made. Sourced by scripts/cluster.

# The folder with its parent resolved, so that no symbolic link stands
# between what is checked and what is used. Sets dir, parent (empty when
# the parent does not exist) and conf. Refuses (and ends the script) a
# folder named by a way through a symbolic link, whose parent is no folder
# or whose parents others could change (check_parents), so that stop and
# status refuse what start would.
resolve_dir() {
    local name named
    name=$(basename -- "$given")
    case "$name" in
    . | .. | /) die "QELSIM_CLUSTER_DIR=$given names no folder of its own" ;;
    esac
    # The parent as named (absolute, its symbolic links kept) and as it is.
    named=$(realpath -m -s -- "$(dirname -- "$given")")
    parent=$(realpath -e -- "$(dirname -- "$given")" 2> /dev/null) || parent=""
    dir="${parent:-$named}"
    dir="${dir%/}/$name"
    # The path goes into the engines' configuration files, which cannot
    # hold blanks, '=', '#' or line breaks.
    [[ "$dir" =~ ^/[A-Za-z0-9._/+-]+$ ]] ||
        die "$dir: a cluster folder's path may hold only letters, digits and . _ / + -"
    conf="$dir/slurm/slurm.conf"
    # What PVM's programs need to find this folder's daemon.
    pvm_vars=(PVM_ALLOW_ROOT=1 "PVM_TMP=$dir/pvm" PVM_ROOT=/usr/lib/pvm3)
    [ -n "$parent" ] || return 0
    # A link on the way could lead elsewhere by the time the host uses the
    # name it was given.
    [ "$parent" = "$named" ] ||
        die "refusing ${named%/}/$name: the way to it leads through a symbolic link; name it by its own path, $dir"
    [ -d "$parent" ] ||
        die "refusing $dir: its parent $parent is not a folder; choose another folder with QELSIM_CLUSTER_DIR"
    check_parents
}

marker_text() { echo "qelsim-cluster $dir"; }

refuse() {
    die "refusing $dir: $1. Nothing of it was read, ended or changed. Remove it yourself" \
        "once you know what it holds, or choose another folder with QELSIM_CLUSTER_DIR."
}

# Every folder from / down to the parent belongs to root (or to the user
# running this) and nobody else can rename or replace what it holds: not
# writable by group or others, unless sticky (as /tmp is, where only an
# entry's owner can remove or rename it).
check_parents() {
    local path="" part uid mode
    local -a parts
    IFS=/ read -r -a parts <<< "${parent#/}"
    for part in "" "${parts[@]}"; do
        path="${path%/}/$part"
        read -r uid mode < <(stat -c '%u %a' -- "$path")
        if [ "$uid" -ne 0 ] && [ "$uid" -ne "$(id -u)" ]; then
            die "refusing $dir: its parent $path belongs to user $(id -nu "$uid" 2> /dev/null || echo "$uid"), who could replace the cluster's folder; choose another folder with QELSIM_CLUSTER_DIR"
        fi
        if (((8#$mode & 8#022) != 0 && (8#$mode & 8#1000) == 0)); then
            die "refusing $dir: its parent $path can be written by others (mode $mode), who could replace the cluster's folder; choose another folder with QELSIM_CLUSTER_DIR"
        fi
    done
}

# Whether the existing $dir is one this script made: a real folder of the
# user running this, closed to others, writable by nobody else, with the
# marker start left in it. Refuses (and ends the script) otherwise.
check_own() {
    local uid gid mode owner
    check_parents
    [ ! -L "$dir" ] || refuse "it is a symbolic link"
    [ -d "$dir" ] || refuse "it is not a folder"
    read -r uid gid mode < <(stat -c '%u %g %a' -- "$dir")
    if [ "$uid" -ne "$(id -u)" ]; then
        owner=$(id -nu "$uid" 2> /dev/null || echo "uid $uid")
        refuse "it belongs to $owner, not to $(id -nu): another user prepared it"
    fi
    (((8#$mode & 8#027) == 0)) || refuse "others can reach or write it (mode $mode)"
    if (((8#$mode & 8#070) != 0)) && [ "$gid" -ne 0 ] &&
        [ "$gid" != "$(getent group munge | cut -d: -f3)" ]; then
        refuse "its group $(getent group "$gid" | cut -d: -f1) can reach it"
    fi
    # The marker holds exactly the line start wrote, byte for byte.
    if ! { [ -f "$dir/$marker_name" ] && [ ! -L "$dir/$marker_name" ] &&
        [ "$(stat -c %u -- "$dir/$marker_name")" -eq "$(id -u)" ] &&
        cmp -s -- "$dir/$marker_name" <(marker_text); }; then
        refuse "it carries no marker of scripts/cluster, which did not make it"
    fi
}

# Creates $dir, which must not exist: in one step, as root's alone, and
# marks it as this script's before anything else goes in. The munge user
# may pass through it (group munge, no listing, no writing).
make_dir() {
    [ -n "$parent" ] || die "cannot create $dir: its parent folder does not exist"
    check_parents
    mkdir -m 0700 -- "$dir" 2> /dev/null ||
        die "cannot create $dir: something took its place meanwhile, or its parent is not writable"
    marker_text > "$dir/$marker_name"
    chgrp munge -- "$dir"
    chmod 0710 -- "$dir"
    runuser -u munge -- test -x "$dir" ||
        die "the munge user cannot reach $dir: choose a folder outside closed ones (QELSIM_CLUSTER_DIR)"
}

# Whether $dir is there at all (a dangling symbolic link is).
present() { [ -n "$parent" ] && { [ -e "$dir" ] || [ -L "$dir" ]; }; }
