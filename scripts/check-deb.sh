#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs a built package on a clean, minimal Debian 12 (a debootstrap
# chroot with neither Qt nor a compiler) with apt-get, as a user would, and
# runs the installed host: --help, the manual page, and the headless tour.
# Needs root, debootstrap and the network to Debian's mirror.
#   scripts/check-deb.sh build-deb/qelsimdlgs33_1.0.0_amd64.deb
set -euo pipefail
deb=$(realpath "$1")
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
cp "$deb" "$root/root/"
mount -t proc proc "$root/proc"; mount --rbind /dev "$root/dev"; mount -t sysfs sys "$root/sys"; mount -t tmpfs tmpfs "$root/tmp"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 bash -euxc "
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq ./root/$(basename "$deb") > /tmp/apt.log || { cat /tmp/apt.log; exit 1; }
    dpkg-query -W -f='\${Package} \${Version}\n' 'libqt6core6*' 'libqt6gui6*' 'libqt6widgets6*'
    test ! -e /usr/lib/x86_64-linux-gnu/libryx_qt433.so
    qelsimhost --help | head -n 3
    qelsimhost --version
    zcat /usr/share/man/man1/qelsimhost.1.gz | grep -q '^.SH \"EXIT STATUS\"'
    mkdir -p /tmp/tour && cd /tmp/tour
    qelsimhost > transcript.jsonl 2> stderr.txt || { cat stderr.txt; exit 1; }
    cat stderr.txt
    grep -c . transcript.jsonl
    ls *.png
    qelsimhost --lang de --trace /usr/share/qelsimdlgs33/examples/host-list.json | tail -n 2
"
echo "check-deb: $(basename "$deb") installs and runs on a clean Debian 12"
