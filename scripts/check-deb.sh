#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs the built packages one after the other on a clean, minimal Debian
# 12 (a debootstrap chroot with neither Qt nor a compiler) with apt-get, as a
# user would, and uses each: the plug-in package alone (which must bring no
# script runtime), the -dev package through pkg-config, and the stand-in
# host: --help, the manual page, its README, the headless tour and a German
# scenario. Needs root, debootstrap and the network to Debian's mirror.
#   scripts/check-deb.sh build-deb
set -euo pipefail
dir=$(realpath "${1:-build-deb}")
for package in qelsimdlgs33 qelsimdlgs33-dev qelsimhost; do
    compgen -G "$dir/${package}_*.deb" > /dev/null || { echo "check-deb: no ${package}_*.deb in $dir" >&2; exit 2; }
done
tmp=${TMPDIR:-/tmp}
base=$tmp/qelsimdlgs33-bookworm-base.tar
if [ ! -f "$base" ]; then
    mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    rm -rf "$tmp/qelsimdlgs33-debootstrap"
    debootstrap --variant=minbase bookworm "$tmp/qelsimdlgs33-debootstrap" "${mirror:-http://deb.debian.org/debian}" \
        > "$tmp/qelsimdlgs33-debootstrap.log" 2>&1
    tar -C "$tmp/qelsimdlgs33-debootstrap" -cf "$base" . && rm -rf "$tmp/qelsimdlgs33-debootstrap"
fi
root=$(mktemp -d "$tmp/qelsimdlgs33-chroot-XXXX")
cleanup() {
    umount -l "$root/proc" "$root/sys" "$root/tmp" 2>/dev/null || true
    umount -R -l "$root/dev" 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir -p "$root/root/debs"
cp "$dir"/qelsimdlgs33_*.deb "$dir"/qelsimdlgs33-dev_*.deb "$dir"/qelsimhost_*.deb "$root/root/debs/"
mount -t proc proc "$root/proc"; mount --rbind /dev "$root/dev"; mount -t sysfs sys "$root/sys"; mount -t tmpfs tmpfs "$root/tmp"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 bash -euxc '
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    add() { apt-get install -y -qq --no-install-recommends "$@" > /tmp/apt.log || { cat /tmp/apt.log; exit 1; }; }

    # The plug-in alone: Qt 6, no script runtime of its own, no RUNPATH.
    add ./root/debs/qelsimdlgs33_*.deb
    dpkg-query -W -f="\${Package} \${Version}\n" "libqt6core6*" "libqt6gui6*" "libqt6widgets6*"
    dpkg -L qelsimdlgs33 | grep -q "/qelsimdlgs33-qt6/libqelsimdlgs33.so$"
    if find / -xdev -name "libryx_qt433.so*" | grep .; then exit 1; fi

    # The build files: pkg-config names the installed plug-in and its Qt.
    add ./root/debs/qelsimdlgs33-dev_*.deb pkgconf
    test -f "$(pkg-config --variable=plugin qelsimdlgs33)"
    test "$(pkg-config --variable=qt_major qelsimdlgs33-qt6)" = 6
    test -d "$(pkg-config --variable=translationsdir qelsimdlgs33)"

    # The stand-in host, with the runtime in its private folder.
    add ./root/debs/qelsimhost_*.deb
    dpkg -L qelsimhost | grep "/qelsimhost/libryx_qt433.so$"
    qelsimhost --help | head -n 3
    qelsimhost --version
    zcat /usr/share/man/man1/qelsimhost.1.gz | grep -q "^.SH \"EXIT STATUS\""
    grep -q "scripts/cluster" /usr/share/doc/qelsimhost/README
    mkdir -p /tmp/tour && cd /tmp/tour
    qelsimhost > transcript.jsonl 2> stderr.txt || { cat stderr.txt; exit 1; }
    grep -c . transcript.jsonl
    ls *.png
    qelsimhost --lang de --trace /usr/share/qelsimhost/examples/host-list.json | tail -n 2
'
echo "check-deb: the packages in $dir install and run on a clean Debian 12"
