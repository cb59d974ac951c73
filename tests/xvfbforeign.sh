#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# A test's X server meets no other server of the machine: with foreign
# servers that hold only the abstract socket of a display number, as a server
# of another root or mount namespace does (no lock file, no socket file seen
# from here), a GUI test run through withxvfb.sh still gets a server of its
# own and passes. One foreign server sits on the lowest free number, the one
# Xvfb's own choice would take; another on the first number from 99 without
# a lock file, the one a choice by lock files takes. Each admits only its own
# cookie: a client that reached one would be refused. So does the test's
# own server: the host started on it without the cookie cannot connect.
#   xvfbforeign.sh WITHXVFB.sh WORKDIR QELSIMHOST COMMAND [ARGUMENTS...]
set -u
withxvfb=$1
work=$2
host=$3
shift 3
mkdir -p "$work"
XVFB_SOURCED=1
. "$withxvfb"
foreign_pids=
foreign_dirs=
foreign_numbers=
cleanup() {
    for pid in $foreign_pids; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    for dir in $foreign_dirs; do
        rm -rf "$dir"
    done
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# start_foreign [XVFB_ARGUMENTS...]: a server on the abstract socket alone.
start_foreign() {
    xvfb_pid=
    xvfb_dir=
    if ! start_xvfb -nolisten unix "$@" 2>"$work/foreign.log"; then
        [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
        [ -n "$xvfb_dir" ] && rm -rf "$xvfb_dir"
        return 1
    fi
    foreign_pids="$foreign_pids $xvfb_pid"
    foreign_dirs="$foreign_dirs $xvfb_dir"
    number=${DISPLAY#:}
    foreign_numbers="$foreign_numbers $number"
    # Seen from here, a server of another root has no lock file.
    lock=/tmp/.X$number-lock
    if [ -f "$lock" ] && [ "$(tr -d ' \n' <"$lock")" = "$xvfb_pid" ]; then
        rm -f "$lock"
    fi
    unset DISPLAY XAUTHORITY
    return 0
}

start_foreign || { echo "xvfbforeign: no foreign server on the lowest free display"; cat "$work/foreign.log"; exit 1; }
number=99
until { [ ! -e "/tmp/.X$number-lock" ] && start_foreign ":$number"; }; do
    number=$((number + 1))
    if [ "$number" -gt 199 ]; then
        echo "xvfbforeign: no foreign server on a display from 99 on"
        cat "$work/foreign.log"
        exit 1
    fi
done
echo "foreign servers on the abstract sockets of displays$foreign_numbers"

seen=$work/display
rm -f "$seen"
status=0
sh "$withxvfb" sh -c '
    echo "$DISPLAY" >"$0"
    if env XAUTHORITY=/nonexistent QT_QPA_PLATFORM=xcb "$1" --version >/dev/null 2>&1; then
        echo "xvfbforeign: the server admits a client without its cookie"
        exit 1
    fi
    shift
    exec "$@"' "$seen" "$host" "$@" || status=$?
display=$(cat "$seen" 2>/dev/null)
echo "the test ran on display $display and ended with $status"
for number in $foreign_numbers; do
    [ "$display" != ":$number" ] || { echo "xvfbforeign: the test was given a foreign display"; exit 1; }
done
for pid in $foreign_pids; do
    kill -0 "$pid" 2>/dev/null || { echo "xvfbforeign: a foreign server has ended"; exit 1; }
done
exit "$status"
