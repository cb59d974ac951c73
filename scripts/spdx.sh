#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Every tracked source, CMake file and script starts with the licence line
# "SPDX-License-Identifier: BSD-3-Clause" (after a #! line, where there is
# one), as a comment of its language.
#   scripts/spdx.sh          adds the line to every such file that lacks it
#   scripts/spdx.sh --check  lists the files that lack it; exit 1 when any does
set -euo pipefail
cd "$(dirname "$0")/.."
tag="SPDX-License-Identifier: BSD-3-Clause"
check=0
[ "${1:-}" = "--check" ] && check=1

files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -- '*.cpp' '*.h' '*.cmake' '*.cmake.in' '*.pc.in' '*CMakeLists.txt' '*.sh' .ci/run debian/rules
    else
        find . -path ./build\* -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cmake' \
            -o -name '*.cmake.in' -o -name '*.pc.in' -o -name CMakeLists.txt -o -name '*.sh' \) -print | sed 's|^\./||'
        [ -f .ci/run ] && echo .ci/run
        [ -f debian/rules ] && echo debian/rules
    fi
}

missing=()
while IFS= read -r f; do
    [ -f "$f" ] || continue
    head -n 3 "$f" | grep -q "$tag" || missing+=("$f")
done < <(files)

if [ "$check" = 1 ]; then
    if [ ${#missing[@]} -gt 0 ]; then
        echo "these files lack the line \"$tag\":"
        printf '  %s\n' "${missing[@]}"
        echo "fix: bash scripts/spdx.sh"
        exit 1
    fi
    exit 0
fi

for f in "${missing[@]}"; do
    case "$f" in
        *.cpp|*.h) line="// $tag" ;;
        *) line="# $tag" ;;
    esac
    if head -n 1 "$f" | grep -q '^#!'; then
        sed -i "1a $line" "$f"
    else
        sed -i "1i $line" "$f"
    fi
    echo "spdx: $f"
done
