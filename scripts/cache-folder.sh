# SPDX-License-Identifier: BSD-3-Clause
# shellcheck shell=bash
# Sourced by the scripts that keep what they built or fetched between runs
# (scripts/build-qt-windows.sh, scripts/check-deb.sh). What is in the cache
# is run or installed as the user running them, often root, so the folder
# must be theirs and writable by no one else, and so must the folder above
# it: a cache under /tmp that another user made first would hand them the
# next run.
#   cache=$(cache_folder_name "$OVERRIDE")     # names it, makes nothing
#   make_private_cache_folder "$cache" || exit 1  # makes and checks it
# Without OVERRIDE: /var/cache/qelsimdlgs33 for root and
# ${XDG_CACHE_HOME:-~/.cache}/qelsimdlgs33 for anyone else.

# check_private_folder DIR: DIR is a folder (no link), owned by this user
# and writable by no one else; says what is wrong otherwise.
check_private_folder() {
    local dir=$1
    if [ ! -d "$dir" ] || [ -L "$dir" ]; then
        echo "$dir is not a folder" >&2
        return 1
    fi
    if [ "$(stat -c %u "$dir")" != "$(id -u)" ]; then
        echo "$dir does not belong to $(id -un)" >&2
        return 1
    fi
    if [ $(($(stat -c %#a "$dir") & 022)) -ne 0 ]; then
        echo "$dir is writable by others" >&2
        return 1
    fi
}

cache_folder_name() {
    if [ -n "${1:-}" ]; then
        echo "$1"
    elif [ "$(id -u)" -eq 0 ]; then
        echo /var/cache/qelsimdlgs33
    else
        echo "${XDG_CACHE_HOME:-$HOME/.cache}/qelsimdlgs33"
    fi
}

make_private_cache_folder() {
    local cache=$1 parent owner
    parent=$(dirname "$cache")
    mkdir -p "$parent"
    owner=$(stat -c %u "$parent")
    if ! { [ "$owner" = 0 ] || [ "$owner" = "$(id -u)" ]; } || [ $(($(stat -c %#a "$parent") & 022)) -ne 0 ]; then
        echo "$parent may be changed by others; name a cache folder of your own" >&2
        return 1
    fi
    [ -e "$cache" ] || mkdir -m 755 "$cache"
    check_private_folder "$cache"
}
