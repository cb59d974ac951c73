#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs what the project needs on Debian 12, by profile, through sudo when
# not root. Packages already present are left alone; nothing is started.
#
#   scripts/install-deps.sh PROFILE...      for instance: install-deps.sh run test
#   scripts/install-deps.sh                 every profile
#
#   run      building the plug-in and the stand-in host, and running it (Qt 6)
#   test     what scripts/test.sh adds: Qt 5.15, Xvfb, clang-format-14,
#            valgrind, clang and its sanitizer runtimes for the fuzz targets
#   package  building the Debian package (scripts/deb.sh) and trying it in a
#            clean Debian 12 (scripts/check-deb.sh)
#   cluster  the real PVM and Slurm behind scripts/cluster
#   windows  the Windows leg of scripts/test.sh: MinGW-w64, Wine, and
#            dpkg-dev for `apt-get source` of Debian's qtbase
#
# A profile brings only its own packages: name every profile a command needs.
# apt's own output goes into a log, build/install-deps.log of the source tree
# (or the file QELSIM_APT_LOG names); what is printed is one line of what it
# installs and one of how it went, with the end of the log when it failed.
# Debian enables and starts the services of some packages as they are
# installed (munge, slurmctld, slurmd). The project never uses those: its
# cluster runs daemons of its own. So while this installs, a policy-rc.d
# forbids starting any service, and afterwards the services of the packages
# it installed are disabled.
set -euo pipefail

usage() {
    sed -n '6,17s/^# \{0,1\}//p' "$0" >&2
    exit 2
}

# One block per profile. A new package goes into the block of the profile
# whose command needs it. (The blocks are read through their names below,
# which shellcheck cannot see.)
# shellcheck disable=SC2034
profile_run=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
    fonts-dejavu-core
)
# shellcheck disable=SC2034
profile_test=(
    qtbase5-dev qttools5-dev qttools5-dev-tools
    xvfb xauth
    clang-format-14
    valgrind
    clang libclang-rt-14-dev
    help2man
    time
    at-spi2-core dbus dbus-x11 python3-pyatspi gir1.2-atspi-2.0
    orca speech-dispatcher espeak-ng speech-dispatcher-espeak-ng openbox xdotool locales
)
# With run: the Build-Depends of debian/control, which dpkg-buildpackage checks.
# shellcheck disable=SC2034
profile_package=(
    debhelper dpkg-dev fakeroot help2man lintian
    qtbase5-dev qttools5-dev qttools5-dev-tools
    xvfb xauth
    debootstrap
)
# shellcheck disable=SC2034
profile_cluster=(
    pvm pvm-dev slurm-wlm slurm-client munge
    procps iproute2 util-linux nftables vde2
)
# scripts/test-windows.sh and scripts/build-qt-windows.sh: MinGW-w64 with
# POSIX threads cross-builds Qt and the project, Wine runs what they build;
# Wine's own fonts draw the screenshots of docs/screenshots/windows.sh.
# shellcheck disable=SC2034
profile_windows=(
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
    wine64 fonts-wine
    dpkg-dev
)
# The services that packages of these profiles enable when Debian installs them.
services=(munge slurmctld slurmd)

profiles=("$@")
[ $# -gt 0 ] || profiles=(run test package cluster windows)
packages=()
for profile in "${profiles[@]}"; do
    case "$profile" in
    run | test | package | cluster | windows) ;;
    *) echo "install-deps: no profile '$profile'" >&2; usage ;;
    esac
    list="profile_${profile}[@]"
    packages+=("${!list}")
done

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk 'NF && !seen[$0]++')
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
fi

# The services, each of the package of its name, that this install brings.
new_services=()
for service in "${services[@]}"; do
    dpkg-query -W -f='${Status}' "$service" 2>/dev/null | grep -q "install ok installed" || new_services+=("$service")
done

# No service starts while installing: invoke-rc.d asks policy-rc.d, and 101
# means "not allowed". A policy-rc.d of the machine's own is left as it is.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
    "${as_root[@]}" sh -c "umask 022 && printf '#!/bin/sh\n# scripts/install-deps.sh: no service starts while it installs\nexit 101\n' > $policy && chmod 0755 $policy"
    trap '"${as_root[@]}" rm -f "$policy"' EXIT
fi

log=${QELSIM_APT_LOG:-$(cd "$(dirname "$0")/.." && pwd)/build/install-deps.log}
mkdir -p "$(dirname "$log")"
: >"$log"
installed_count() { dpkg-query -W -f='${Status}\n' 2>/dev/null | grep -c "install ok installed" || true; }
before=$(installed_count)
started=$SECONDS
echo "install-deps: installing ${missing[*]}"
if ! { "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q &&
       "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
     } >>"$log" 2>&1; then
    echo "install-deps: apt-get failed; the end of its output ($log):" >&2
    tail -n 20 "$log" | sed 's/^/  /' >&2
    exit 1
fi
echo "install-deps: $(($(installed_count) - before)) packages installed with their dependencies in $((SECONDS - started)) s; apt's output is in $log"

# What was just installed stays off at the next boot too; a service that was
# there before is left as it was.
disabled=()
for service in "${new_services[@]}"; do
    dpkg-query -W -f='${Status}' "$service" 2>/dev/null | grep -q "install ok installed" || continue
    if command -v systemctl >/dev/null; then
        "${as_root[@]}" systemctl disable --quiet "$service.service" 2>/dev/null || true
    else
        # Without systemd: the links its packages left, and those of the init script.
        if command -v deb-systemd-helper >/dev/null; then
            "${as_root[@]}" deb-systemd-helper disable "$service.service" >/dev/null 2>&1 || true
        fi
        if [ -e "/etc/init.d/$service" ] && command -v update-rc.d >/dev/null; then
            "${as_root[@]}" update-rc.d "$service" disable >/dev/null 2>&1 || true
        fi
    fi
    disabled+=("$service")
done
[ ${#disabled[@]} -eq 0 ] || echo "install-deps: ${disabled[*]} installed, not started, and disabled"
exit 0
