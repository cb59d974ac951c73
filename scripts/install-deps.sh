#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Installs what building, testing and running the project needs on Debian 12,
# through sudo when not root. Packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
  qtbase5-dev qttools5-dev qttools5-dev-tools
  xvfb xauth fonts-dejavu-core
  clang-format-14
  debhelper dpkg-dev fakeroot help2man lintian
  valgrind
  clang libclang-rt-14-dev
  pvm pvm-dev slurm-wlm slurm-client munge
)

# The Windows leg (scripts/test-windows.sh, scripts/build-qt-windows.sh):
# MinGW-w64 with POSIX threads to cross-build Qt and the project, Wine to run
# what they build, and dpkg-dev for `apt-get source` of Debian's qtbase.
packages+=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
  wine64
  dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo_cmd=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
