#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# Listens to both dialogs with the Orca screen reader (hear.py), in English
# and in German: an X server on a display of its own, a window manager, a
# session bus with the accessibility bus, speech-dispatcher with a silent
# audio driver and Orca, which logs what it says to a debug file.
#   runorca.sh QELSIMHOST SETUPLIST.json WORKDIR
# WORKDIR (in the build tree) is the HOME of the run. Exit code 77, a skip for
# CTest, when a tool is missing; scripts/install-deps.sh installs them.
set -u
host=$1 list=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
launcher=/usr/libexec/at-spi-bus-launcher
missing=""
for tool in Xvfb openbox orca xdotool dbus-run-session unshare localedef speech-dispatcher timeout; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
[ -x "$launcher" ] || missing="$missing $launcher (at-spi2-core)"
[ -x "$python" ] || missing="$missing $python"
[ -d /usr/share/i18n/locales ] || missing="$missing /usr/share/i18n/locales (locales)"
[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ] || missing="$missing sd_espeak-ng (speech-dispatcher-espeak-ng)"
if [ -n "$missing" ]; then
    echo "orca: skipped, missing:$missing (bash scripts/install-deps.sh installs them)"
    exit 77
fi

# A fresh HOME in the build tree: Orca's, speech-dispatcher's and the
# locales' files, nothing of the user's.
rm -rf "$work"
mkdir -p "$work/run" "$work/locale" "$work/.config/speech-dispatcher" || exit 1
chmod 700 "$work/run"
# The German locale, made into the run's own folder (LOCPATH), so the system's
# locales stay as they are.
localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" 2>/dev/null
[ -f "$work/locale/de_DE.UTF-8/LC_CTYPE" ] || { echo "orca: localedef made no de_DE.UTF-8"; exit 1; }
# speech-dispatcher plays into libao's null driver: without an audio output
# that answers, Orca's speech client hangs.
sed 's/^# *AudioOutputMethod .*/AudioOutputMethod "libao"/' /etc/speech-dispatcher/speechd.conf \
    >"$work/.config/speech-dispatcher/speechd.conf"
echo "default_driver=null" >"$work/.libao"

# Orca refuses to start while another Orca of the same user runs, and ignores
# SIGTERM: each run has a pid namespace of its own, and everything in it ends
# with it.
userns=""
[ "$(id -u)" -eq 0 ] || userns="--user --map-root-user"
# shellcheck disable=SC2086
exec timeout -s KILL 240 unshare $userns --pid --fork --mount-proc --kill-child \
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run" \
    XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share" \
    XDG_CACHE_HOME="$work/.cache" LOCPATH="$work/locale" LANG=C.UTF-8 \
    QELSIM_ORCA_LANGS="${QELSIM_ORCA_LANGS:-en de}" QELSIM_ORCA_KEYS="${QELSIM_ORCA_KEYS:-}" \
    "$python" "$here/hear.py" "$host" "$list" "$work"
