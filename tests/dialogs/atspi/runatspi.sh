#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# Reads both dialogs through the accessibility bus, as a screen reader does
# (walk.py), under an X server and a session bus of its own.
#   runatspi.sh QELSIMHOST SETUPLIST.json
# Exit code 77, a skip for CTest, when a tool is missing; scripts/install-deps.sh
# installs them.
# Debian's own python3, not the first one on PATH (a pyenv one, say): the
# Atspi bindings are installed for it.
python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher
missing=""
for tool in Xvfb xauth dbus-run-session; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
[ -x "$launcher" ] || missing="$missing $launcher (at-spi2-core)"
[ -x "$python" ] || missing="$missing $python"
if [ -n "$missing" ]; then
    echo "atspi: skipped, missing:$missing (bash scripts/install-deps.sh installs them)"
    exit 77
fi
# The walk bounds each of its waits; the whole run stays well inside CTest's
# time-out even so.
exec timeout 150 sh "$(dirname "$0")/../../withxvfb.sh" \
    dbus-run-session -- "$python" "$(dirname "$0")/walk.py" "$@"
