#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# Listens to both dialogs with the Orca screen reader (hear.py), in English
# and in German: an X server on a display of its own, a window manager, a
# session bus with the accessibility bus, speech-dispatcher with a silent
# audio driver and Orca, which logs what it says to a debug file.
#   runorca.sh QELSIMHOST SETUPLIST.json WORKDIR
#   runorca.sh --plain ORCA_PLAINQT WORKDIR
# --plain walks the plain Qt window of plainqt/ instead, in English, and
# prints what Orca said and what its debug file says of it.
# WORKDIR (in the build tree) is the HOME of the run. Exit code 77, a skip for
# CTest, when a tool is missing; scripts/install-deps.sh installs them.
set -u
# The third argument is WORKDIR either way.
work=$3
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
# Absolute: it is the HOME of everything below.
work=$(cd "$work" && pwd)
# The German locale, made into the run's own folder (LOCPATH), so the system's
# locales stay as they are.
localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" 2>/dev/null
[ -f "$work/locale/de_DE.UTF-8/LC_CTYPE" ] || { echo "orca: localedef made no de_DE.UTF-8"; exit 1; }
# speech-dispatcher plays into libao's null driver: without an audio output
# that answers, Orca's speech client hangs.
sed 's/^# *AudioOutputMethod .*/AudioOutputMethod "libao"/' /etc/speech-dispatcher/speechd.conf \
    >"$work/.config/speech-dispatcher/speechd.conf"
echo "default_driver=null" >"$work/.libao"

# The X server runs outside the pid namespace below: X servers find out from
# the pid in a display's lock file whether it is still held, and a pid of
# another namespace would read as a stale lock to the other servers of the
# machine. It takes a free display itself (-displayfd); listening on the
# abstract socket too, it skips a display whose abstract socket a server of
# another mount namespace holds, which the lock files do not show.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$work/display" >"$work/Xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null' EXIT
tries=0
until [ -s "$work/display" ] || [ $tries -ge 200 ]; do
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
    tries=$((tries + 1))
done
display=$(head -n 1 "$work/display")
[ -n "$display" ] || { echo "orca: Xvfb gave no display"; cat "$work/Xvfb.log"; exit 1; }

# Orca refuses to start while another Orca of the same user runs, and ignores
# SIGTERM: the rest runs in a pid namespace of its own, and everything in it
# ends with it.
userns=""
[ "$(id -u)" -eq 0 ] || userns="--user --map-root-user"
# shellcheck disable=SC2086
timeout -s KILL 240 unshare $userns --pid --fork --mount-proc --kill-child \
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work" XDG_RUNTIME_DIR="$work/run" \
    XDG_CONFIG_HOME="$work/.config" XDG_DATA_HOME="$work/.local/share" \
    XDG_CACHE_HOME="$work/.cache" LOCPATH="$work/locale" LANG=C.UTF-8 DISPLAY=":$display" \
    QELSIM_ORCA_LANGS="${QELSIM_ORCA_LANGS:-en de}" \
    "$python" "$here/hear.py" "$1" "$2" "$work"
