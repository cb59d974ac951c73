#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# Runs one test under an X server of its own, so that plain `ctest` works
# in a build folder without a display and a developer's desktop stays out of
# the transcripts (focus and activation differ under a window manager).
#   withxvfb.sh COMMAND [ARGUMENTS...]
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "withxvfb: this test needs an X server of its own and cannot start one:" \
         "xvfb-run is not installed (Debian package xvfb, with xauth)" >&2
    exit 1
fi
# -a takes a free display number and tries the next one when a parallel test
# took it first. The server listens on its socket file only: without
# "-nolisten local" it also takes an abstract socket of that number, which
# every process of the network namespace shares, so that a test in another
# root (a chroot's own /tmp, where its lock file cannot be seen) reached that
# server instead of its own and was refused.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -nolisten local" "$@"
