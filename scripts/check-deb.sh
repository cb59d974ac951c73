#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs the built packages one after the other on a clean, minimal Debian
# 12 (a debootstrap chroot with neither Qt nor a compiler) with apt-get, as a
# user would, and uses each, for Qt 6 and then for Qt 5.15 beside it:
# - the plug-in package alone, which must bring no script runtime;
# - the -dev package through pkg-config and through CMake's find_package in a
#   project that enables no language, asking for its Qt major; its guide's
#   links name files that are beside it;
# - the stand-in host: --help, the manual page, its README, the headless
#   tour into a folder it is given, every example scenario it installs and a
#   German scenario.
# apt's output goes into a log in the chroot, shown when it fails. Needs
# root, debootstrap and the network to Debian's mirror.
#   scripts/check-deb.sh build-deb
set -euo pipefail
dir=$(realpath "${1:-build-deb}")
packages=(qelsimdlgs33 qelsimdlgs33-dev qelsimhost qelsimdlgs33-qt5 qelsimdlgs33-qt5-dev qelsimhost-qt5)
for package in "${packages[@]}"; do
    compgen -G "$dir/${package}_*.deb" > /dev/null || { echo "check-deb: no ${package}_*.deb in $dir" >&2; exit 2; }
done
tmp=${TMPDIR:-/tmp}
# The bare Debian 12 is made once with debootstrap and kept as a tar in the
# project's cache folder (scripts/cache-folder.sh): root unpacks it and runs
# what is in it, so it must be in a folder no one else can write to, never
# under a shared /tmp. QELSIM_DEB_BASE_CACHE names another folder.
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=scripts/cache-folder.sh
source "$here/cache-folder.sh"
cache=$(cache_folder_name "${QELSIM_DEB_BASE_CACHE:-}")
make_private_cache_folder "$cache" || { echo "check-deb: set QELSIM_DEB_BASE_CACHE to a folder of your own" >&2; exit 1; }
base=$cache/bookworm-minbase.tar
exec 8> "$cache/.bookworm-minbase.lock"
flock 8
if [ ! -f "$base" ]; then
    mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    made=$(mktemp -d "$cache/bookworm-minbase-XXXXXX")
    if ! debootstrap --variant=minbase bookworm "$made/root" "${mirror:-http://deb.debian.org/debian}" \
        > "$made/debootstrap.log" 2>&1; then
        tail -n 20 "$made/debootstrap.log" >&2
        rm -rf "$made"
        echo "check-deb: debootstrap could not make a Debian 12" >&2
        exit 1
    fi
    tar -C "$made/root" -cf "$made/base.tar" . && mv "$made/base.tar" "$base"
    rm -rf "$made"
fi
flock -u 8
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
for package in "${packages[@]}"; do
    cp "$dir/${package}"_*.deb "$root/root/debs/"
done
mount -t proc proc "$root/proc"; mount --rbind /dev "$root/dev"; mount -t sysfs sys "$root/sys"; mount -t tmpfs tmpfs "$root/tmp"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 bash -euxc '
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    add() { apt-get install -y -q --no-install-recommends "$@" > /tmp/apt.log 2>&1 || { cat /tmp/apt.log; exit 1; }; }
    add pkgconf cmake make

    # check MAJOR SUFFIX: the packages of one Qt major; SUFFIX is "" or -qt5.
    check() {
        major=$1 suffix=$2 host=qelsimhost$2
        # The plug-in alone: its Qt, no script runtime of its own.
        add /root/debs/qelsimdlgs33${suffix}_*.deb
        dpkg-query -W -f="\${Package} \${Version}\n" "libqt${major}core*" "libqt${major}widgets*"
        dpkg -L qelsimdlgs33${suffix} | grep -q "/qelsimdlgs33-qt${major}/libqelsimdlgs33.so$"
        # (The Qt 6 round runs first, on a system with no runtime at all;
        # the Qt 5 round beside the Qt 6 host, whose runtime is its own.)
        if find / -xdev -name "libryx_qt433.so*" -not -path "/usr/lib/*/qelsimhost/*" | grep .; then exit 1; fi
        if dpkg -s $host 2>/dev/null | grep -q "^Status: install ok"; then exit 1; fi
        if dpkg -L qelsimdlgs33${suffix} | grep libryx_qt433; then exit 1; fi

        # The build files: pkg-config and find_package name the installed plug-in and its Qt.
        add /root/debs/qelsimdlgs33${suffix}-dev_*.deb
        test -f "$(pkg-config --variable=plugin qelsimdlgs33-qt${major})"
        test "$(pkg-config --variable=qt_major qelsimdlgs33-qt${major})" = "$major"
        test -d "$(pkg-config --variable=translationsdir qelsimdlgs33-qt${major})"
        # A project without a language sees no multiarch folder by itself.
        arch=$(basename "$(dirname "$(pkg-config --variable=plugindir qelsimdlgs33-qt${major})")")
        mkdir -p /tmp/consumer
        printf "%s\n" "cmake_minimum_required(VERSION 3.19)" "project(consumer NONE)" \
            "find_package(qelsimdlgs33 1.0 REQUIRED)" \
            "message(STATUS \"found \${qelsimdlgs33_QT_MAJOR} \${qelsimdlgs33_PLUGIN}\")" > /tmp/consumer/CMakeLists.txt
        cmake -S /tmp/consumer -B /tmp/consumer/build-$major -Dqelsimdlgs33_QT_MAJOR=$major \
            -DCMAKE_LIBRARY_ARCHITECTURE=$arch | grep "found $major /usr/lib/$arch/qelsimdlgs33-qt$major/libqelsimdlgs33.so"
        # The guide reads on its own: every chapter it links to is beside it.
        docs=/usr/share/doc/qelsimdlgs33${suffix}-dev
        grep -o "](\([a-z]*\.md\)" $docs/integrating.md | sort -u | sed "s/^](//" | while read -r chapter; do
            test -f "$docs/$chapter" || { echo "integrating.md links to $chapter, not installed"; exit 1; }
        done
        if grep -n "](\.\./" $docs/integrating.md; then exit 1; fi

        # The stand-in host, with the runtime in its private folder.
        add /root/debs/${host}_*.deb
        dpkg -L $host | grep "/$host/libryx_qt433.so$"
        $host --help | head -n 3
        $host --help-all | grep -q -- "-platform"
        $host --version
        zcat /usr/share/man/man1/$host.1.gz | grep -q "^.SH \"EXIT STATUS\""
        grep -q "scripts/cluster" /usr/share/doc/$host/README
        cd /tmp
        $host --output /tmp/tour-$major 2> /tmp/stderr.txt || { cat /tmp/stderr.txt; exit 1; }
        grep -c . /tmp/tour-$major/transcript.jsonl
        ls /tmp/tour-$major/*.png
        # Steps written for a dialog that --advanced opens are played so.
        examples=/usr/share/$host/examples
        for scenario in $(grep -l "\"steps\"" $examples/*.json); do
            opener=()
            if grep -q "opened with --advanced FILE" "$scenario"; then opener=(--advanced $examples/setup.json); fi
            $host "${opener[@]}" "$scenario" > /tmp/example.jsonl 2> /tmp/stderr.txt ||
                { echo "$scenario"; cat /tmp/example.jsonl /tmp/stderr.txt; exit 1; }
        done
        $host --lang de --trace /usr/share/$host/examples/host-list.json | tail -n 2
    }
    check 6 ""
    check 5 -qt5
    # Both flavours stay installed side by side.
    dpkg-query -W -f="\${Package} \${Status}\n" qelsimdlgs33 qelsimdlgs33-dev qelsimhost \
        qelsimdlgs33-qt5 qelsimdlgs33-qt5-dev qelsimhost-qt5 | grep -c "install ok installed" | grep -qx 6
'
echo "check-deb: the packages in $dir install and run on a clean Debian 12"
