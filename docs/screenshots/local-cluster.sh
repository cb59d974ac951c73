#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Takes the screenshots of the dialog with the real lists of the local
# cluster: under Xvfb, the host plays examples/local-hosts.json and
# examples/local-queues.json with --cluster local, and the whole screen is
# captured while the dialog is open (the queue combo's pop-up is a window of
# its own). Needs the cluster (scripts/cluster start) and a build.
set -euo pipefail
cd "$(dirname "$0")"
top=../..
host=$top/build/bin/qelsimhost
# An X server of its own, on a display no other server holds.
XVFB_SOURCED=1
. "$top/tests/withxvfb.sh"
trap stop_xvfb EXIT
start_xvfb || exit 1
display=$DISPLAY
shoot() {
    local scenario=$1 png=$2 after=$3
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$host" --cluster local "$top/examples/$scenario" > "${png%.png}.jsonl" 2> /dev/null &
    local pid=$!
    sleep "$after"
    import -display "$display" -window root png:- | convert - -trim +repage "$png"
    wait "$pid"
}
shoot local-hosts.json local-cluster-hosts.png 5.5
shoot local-queues.json local-cluster-queues.png 3.5
