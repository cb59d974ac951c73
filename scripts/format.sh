#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# The C++ sources follow .clang-format, as Debian 12's clang-format 14 writes it.
#   scripts/format.sh          formats every tracked .cpp and .h file in place
#   scripts/format.sh --check  lists the files that differ; exit 1 when any does,
#                              77 (a skip, for CTest) when clang-format-14 is missing
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$clang_format" >/dev/null 2>&1; then
    # Another version formats differently, so the check is skipped, not failed.
    if [ "${1:-}" = "--check" ]; then
        echo "format: check skipped: $clang_format is not installed (Debian package clang-format-14)"
        exit 77
    fi
    echo "format: $clang_format is not installed (Debian package clang-format-14)" >&2
    exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build\* -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
fi

if [ "${1:-}" != "--check" ]; then
    "$clang_format" -i --style=file "${files[@]}"
    exit 0
fi

differ=()
for f in "${files[@]}"; do
    "$clang_format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || differ+=("$f")
done
if [ ${#differ[@]} -gt 0 ]; then
    echo "${#differ[@]} of ${#files[@]} files do not follow .clang-format:"
    printf '  %s\n' "${differ[@]}"
    echo "fix all:  bash scripts/format.sh"
    echo "fix one:  $clang_format -i --style=file FILE"
    exit 1
fi
echo "all ${#files[@]} files follow .clang-format"
