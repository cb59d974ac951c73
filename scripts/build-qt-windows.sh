#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Cross-builds Qt for 64-bit Windows from Debian's own qtbase source, with
# the MinGW-w64 compilers, once: the result is kept in a cache folder outside
# the source tree and reused while the Qt version and the options below are
# unchanged. Prints the Qt prefix as the last line of its standard output.
#   build-qt-windows.sh [--print-prefix]
# --print-prefix prints where that Qt is (or would be) and builds nothing.
#
# The version is the one of Debian's qt6-base-dev: its moc, rcc and uic are
# the host tools of the cross build (QT_HOST_PATH=/usr), so both must match.
# Only what the project uses is built: Core, Gui, Widgets and Test, the
# platform plug-ins windows, offscreen and minimal, and the Windows styles.
#
# The cache folder is $QELSIM_WIN_QT_CACHE, else /var/cache/qelsimdlgs33 for
# root and ${XDG_CACHE_HOME:-~/.cache}/qelsimdlgs33 for anyone else. It must
# belong to the user running this and be writable by no one else, since the
# DLLs in it are run by the tests.
# QELSIM_JOBS sets the parallel jobs of the build (default: every core);
# QELSIM_DEBIAN_MIRROR the mirror of the source (default: apt's own).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
toolchain=$repo/cmake/toolchain-mingw-w64-x86_64.cmake

say() { echo "build-qt-windows: $*" >&2; }
fail() {
    say "$*"
    exit 1
}

# shellcheck source=scripts/cache-folder.sh
source "$repo/scripts/cache-folder.sh"
cache=$(cache_folder_name "${QELSIM_WIN_QT_CACHE:-}")

debian_version=$(dpkg-query -W -f '${Version}' qt6-base-dev 2>/dev/null) ||
    fail "qt6-base-dev is not installed (scripts/install-deps.sh installs it)"
# 6.4.2+dfsg-10 -> 6.4.2
qt_version=${debian_version#*:}
qt_version=${qt_version%%[+~-]*}

# What the build depends on besides the source: each change gives a new folder.
options=(
    -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_SHARED_LIBS=ON
    -DQT_HOST_PATH=/usr
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    # Modules the project does not use.
    -DFEATURE_concurrent=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_network=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_xml=OFF
    # Rendering and input the dialogs do not need; the tablet support wants
    # the wintab headers that Debian's source leaves out. (OpenGL stays: the
    # windows platform plug-in of 6.4 does not build without it.)
    -DFEATURE_vulkan=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_ico=OFF
)
compiler=$(x86_64-w64-mingw32-g++-posix --version 2>/dev/null | head -n1) ||
    fail "x86_64-w64-mingw32-g++-posix is missing (scripts/install-deps.sh installs it)"
hash=$({
    echo "$debian_version"
    echo "$compiler"
    printf '%s\n' "${options[@]}"
    cat "$toolchain"
} | sha256sum | cut -c1-12)
prefix=$cache/qt-$qt_version-mingw-$hash

if [ "${1:-}" = --print-prefix ]; then
    echo "$prefix"
    exit 0
fi

# The DLLs in the cache are run by the tests: ours, and no one else may
# write to it or to the folder above it.
make_private_cache_folder "$cache" || fail "set QELSIM_WIN_QT_CACHE to a folder of your own"

# One build at a time; a second caller waits and then finds the result.
exec 9> "$cache/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
    say "Qt $qt_version for Windows is in $prefix"
    echo "$prefix"
    exit 0
fi

# The build folder of these options: kept when the build fails, so that the
# next run goes on from where it stopped; removed once Qt is installed.
work=$cache/build-$hash
mkdir -p "$work"
start=$(date +%s)

# Debian's source package, through apt with a deb-src entry of its own, so
# the machine's apt configuration stays as it is.
# The mirror is the one this machine's apt uses for its release.
. /etc/os-release
mirror=${QELSIM_DEBIAN_MIRROR:-$(apt-get indextargets --format '$(REPO_URI) $(CODENAME)' 2> /dev/null |
    awk -v release="$VERSION_CODENAME" '$2 == release { print $1; exit }')}
mirror=${mirror:-http://deb.debian.org/debian}
rm -rf "$work/apt" "$work/src.new"
mkdir -p "$work/apt/lists/partial" "$work/apt/parts"
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $VERSION_CODENAME main" \
    > "$work/apt/sources.list"
apt_options=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/parts"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "APT::Sandbox::User=$(id -un)"
)
if [ ! -d "$work/src" ]; then
    say "fetching Debian's qt6-base $debian_version source"
    apt-get "${apt_options[@]}" -qq update
    mkdir "$work/src.new"
    (cd "$work/src.new" && apt-get "${apt_options[@]}" -qq source "qt6-base=$debian_version") \
        > "$work/source.log" 2>&1 || {
        cat "$work/source.log" >&2
        fail "apt-get source qt6-base=$debian_version failed"
    }
    mv "$work/src.new" "$work/src"
fi
source_dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n1)
[ -n "$source_dir" ] || fail "apt-get source gave no qt6-base folder"

say "configuring Qt $qt_version for Windows (${options[*]})"
cmake -S "$source_dir" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}" > "$work/configure.log" 2>&1 ||
    {
        tail -n 60 "$work/configure.log" >&2
        fail "configure failed"
    }
say "building"
cmake --build "$work/build" -j"${QELSIM_JOBS:-$(nproc)}" > "$work/build.log" 2>&1 ||
    {
        grep -E -B2 -A20 'FAILED|error:' "$work/build.log" | head -n 80 >&2
        fail "build failed"
    }
rm -rf "$prefix"
cmake --install "$work/build" > /dev/null
touch "$prefix/.complete"
rm -rf "$work"
# Older builds of other versions or options are left for their owner to remove.
say "Qt $qt_version for Windows built in $(($(date +%s) - start)) s: $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
