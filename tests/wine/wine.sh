#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# Runs a program of the Windows build under Wine: the emulator of the
# cross-built tests (CMAKE_CROSSCOMPILING_EMULATOR) and of the scenarios.
#   wine.sh PROGRAM.exe [ARGUMENTS...]
#   wine.sh --prefix      only makes the Wine prefix ready
#   wine.sh --end         ends the prefix's Wine server and its helper processes
#   wine.sh --on-xvfb COMMAND...  runs COMMAND (not a Windows program) on the
#                         Xvfb of the run, or on one of its own when there is none
# Environment:
#   WINEPREFIX            the Wine prefix, a folder of the build tree; made on first use
#   QELSIM_WINE_DLL_DIRS  folders of the DLLs the programs need (Qt's, MinGW's
#                         runtime), separated by ":", put on Wine's PATH
#   QELSIM_WINE_ON_XVFB   set: DISPLAY is an Xvfb already started for the run
#                         (scripts/test-windows.sh starts one for all its tests:
#                         Wine's helper processes, the desktop among them, serve
#                         every program of the prefix on the display they
#                         started on)
# Qt's windows platform plug-in draws through Wine's X11 driver, on an Xvfb
# of the run's own (withxvfb.sh), never on a developer's display, where focus
# and activation would differ. Wine's own messages are off (WINEDEBUG=-all)
# unless WINEDEBUG says otherwise. The exit code is the program's.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:?wine.sh needs WINEPREFIX}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono and no Gecko: nothing the tests run needs them, and a fresh prefix
# would otherwise ask to download them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
# A program Wine starts from a Unix shell has no console window, so Qt would
# send its messages and QtTest its log to the debugger (OutputDebugString),
# where nothing reads them: they stay on standard error and output.
export QT_FORCE_STDERR_LOGGING=1
# Wine keeps the Unix QT_ variables away from Windows programs and hands
# them WINEQT_NAME as QT_NAME instead.
for name in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$name=\"\$$name\""
done
# The same locale for every run, whatever the caller's: Unix names (files,
# arguments) are UTF-8, and the Windows programs get Wine's default locale,
# whose ANSI code page 1252 is their local 8-bit encoding (as on a western
# European or American Windows).
export LANG=C.UTF-8 LC_ALL=C.UTF-8

# Debian's wine64 keeps its programs in /usr/lib/wine; the package wine adds
# them to the PATH.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
[ -x "$wine" ] || {
    echo "wine.sh: wine64 is not installed (Debian package wine64)" >&2
    exit 1
}
if [ "${1:-}" = --on-xvfb ]; then
    shift
    [ -n "${QELSIM_WINE_ON_XVFB:-}" ] && exec "$@"
    export QELSIM_WINE_ON_XVFB=1
    exec sh "$here/../withxvfb.sh" "$@"
fi
if [ "${1:-}" = --end ]; then
    "$wineserver" -k 2> /dev/null || true
    exit 0
fi

# A fresh prefix takes wineboot's half a minute once; parallel tests wait for it.
if [ ! -f "$WINEPREFIX/.qelsim-ready" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.qelsim-ready" ]; then
            env -u DISPLAY "$wine" wineboot -i > /dev/null 2>&1 < /dev/null
            # No window manager runs on the Xvfb: Wine's windows stay
            # unmanaged, or Wine would wait 2 s for one at each hidden window.
            env -u DISPLAY "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
                > /dev/null 2>&1 < /dev/null
            "$wineserver" -w
            touch "$WINEPREFIX/.qelsim-ready"
        fi
    ) 9> "$WINEPREFIX.lock"
fi
[ "${1:-}" = --prefix ] && exit 0

if [ -n "${QELSIM_WINE_DLL_DIRS:-}" ]; then
    WINEPATH=$(printf '%s' "$QELSIM_WINE_DLL_DIRS" | sed 's|:/|;Z:/|g; s|^|Z:|')
    export WINEPATH
fi
if [ -z "${QELSIM_WINE_ON_XVFB:-}" ]; then
    export QELSIM_WINE_ON_XVFB=1
    exec sh "$here/../withxvfb.sh" sh "$0" "$@"
fi
# Wine's helper processes (services, devices, the desktop) start with the
# first program of the prefix, inherit its standard output and error, and
# live on while any program of the prefix runs: a caller reading the output
# through a pipe, as CTest does, would wait for all of them. The program
# writes to files instead, which are handed on once it has ended.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
"$wine" "$@" > "$out/stdout" 2> "$out/stderr" || status=$?
cat "$out/stdout"
cat "$out/stderr" >&2
exit $status
