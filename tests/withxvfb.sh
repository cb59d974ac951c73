#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# Runs one test under an X server of its own, so that plain `ctest` works
# in a build folder without a display and a developer's desktop stays out of
# the transcripts (focus and activation differ under a window manager).
#   withxvfb.sh COMMAND [ARGUMENTS...]
# Sourced (with XVFB_SOURCED set), it defines start_xvfb and stop_xvfb for a
# script that runs more than one program on the same server.
#
# The server takes a display that no other server of the machine holds: Xvfb
# itself picks the number (-displayfd), taking the first one whose sockets it
# can bind, the abstract one of the network namespace included, which is the
# one clients try first. A server of another root or mount namespace (whose
# lock and socket files cannot be seen from here) holds that abstract socket,
# so its number is passed over instead of shared. The server admits only
# clients that show the cookie made here, kept in a folder of this run's own.

# start_xvfb [XVFB_ARGUMENTS...]: starts the server, sets and exports DISPLAY
# and XAUTHORITY, and xvfb_pid; false with a message when it cannot.
start_xvfb() {
    for tool in Xvfb xauth mkfifo od; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "withxvfb: this test needs an X server of its own and cannot start one:" \
                 "$tool is not installed (Debian package xvfb, with xauth)" >&2
            return 1
        fi
    done
    xvfb_dir=$(mktemp -d "${TMPDIR:-/tmp}/withxvfb.XXXXXXXX") || return 1
    cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    [ ${#cookie} -eq 32 ] || { echo "withxvfb: no random cookie" >&2; return 1; }
    # The server reads its cookies whatever display they are written for; a
    # client looks for the display's own, added once the number is known.
    : >"$xvfb_dir/server"
    : >"$xvfb_dir/client"
    xauth -q -f "$xvfb_dir/server" add :0 MIT-MAGIC-COOKIE-1 "$cookie" || return 1
    mkfifo "$xvfb_dir/display" || return 1
    Xvfb -displayfd 3 -auth "$xvfb_dir/server" -nolisten tcp -screen 0 1280x1024x24 "$@" \
        3>"$xvfb_dir/display" 2>"$xvfb_dir/log" </dev/null &
    xvfb_pid=$!
    # The server writes its number once it listens, or ends without one.
    number=
    read -r number <"$xvfb_dir/display"
    case $number in
    '' | *[!0-9]*)
        echo "withxvfb: Xvfb did not start:" >&2
        cat "$xvfb_dir/log" >&2
        return 1 ;;
    esac
    xauth -q -f "$xvfb_dir/client" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie" || return 1
    DISPLAY=:$number
    XAUTHORITY=$xvfb_dir/client
    export DISPLAY XAUTHORITY
}

stop_xvfb() {
    if [ -n "${xvfb_pid:-}" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    fi
    [ -n "${xvfb_dir:-}" ] && rm -rf "$xvfb_dir"
    xvfb_dir=
}

if [ -z "${XVFB_SOURCED:-}" ]; then
    trap stop_xvfb EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    start_xvfb || exit 1
    "$@"
    exit $?
fi
