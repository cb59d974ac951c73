#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-3-Clause
# Builds each cluster folder of a table (cases.tsv: its first lines say
# how) as a real folder, asks scripts/cluster check-folder and the host's
# check (folderrule) about it, and expects both to answer as the table
# says: used, absent (not set up) or refused, saying why.
#
#   folderrules.sh SCRIPT FOLDERRULE CASES
#
# Runs as root (the cases chown to nobody); exit code 77 (a skip) without
# root, the user nobody or the group munge. Each case's folder is removed
# once it is checked, and everything on every exit.
set -uo pipefail

script=$(realpath -e -- "$1") || exit 1
rule=$(realpath -e -- "$2") || exit 1
cases=$3
failures=0
count=0
work=""

cleanup() { [ -z "$work" ] || rm -rf --one-file-system -- "$work"; }
trap cleanup EXIT

[ "$(id -u)" -eq 0 ] || {
    echo "folderrules: skipped: the cases give folders to nobody, which needs root"
    exit 77
}
if ! id -u nobody > /dev/null 2>&1 || ! getent group munge > /dev/null || ! getent group nogroup > /dev/null; then
    echo "folderrules: skipped: needs the user nobody and the groups munge and nogroup (scripts/install-deps.sh cluster)"
    exit 77
fi

# A folder of root's that all may pass (as /tmp is), resolved, so that the
# markers name each case's folder by its own path.
work=$(realpath -e -- "$(mktemp -d "${TMPDIR:-/tmp}/qelsim-folderrules.XXXXXX")") || exit 1
chmod 0755 -- "$work"

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Builds the steps $2 (";" between them) in the folder $1.
build() {
    local base=$1 step verb path rest
    local -a steps
    [ "$2" != - ] || return 0
    IFS=';' read -r -a steps <<< "$2"
    for step in "${steps[@]}"; do
        read -r verb path rest <<< "$step"
        [ -n "${verb:-}" ] || continue
        path="$base/$path"
        # shellcheck disable=SC2059 # printf's format is the table's
        case "$verb" in
        dir)
            read -r mode owner <<< "$rest"
            mkdir -- "$path" && chown -- "$owner" "$path" && chmod -- "$mode" "$path"
            ;;
        file)
            read -r mode owner <<< "$rest"
            : > "$path" && chown -- "$owner" "$path" && chmod -- "$mode" "$path"
            ;;
        mark) echo "qelsim-cluster $(realpath -e -- "$path")" > "$path/.qelsim-cluster" ;;
        text) printf -- "$rest" > "$path" ;;
        link) ln -s -- "$rest" "$path" ;;
        own) chown -h -- "$rest" "$path" ;;
        *) false ;;
        esac || return 1
    done
}

# One answer, "used", "absent" or "refused: WHY", from an exit code and
# what the check said.
answer() {
    case "$1" in
    0) echo used ;;
    3) echo absent ;;
    1) echo "refused: $2" ;;
    *) echo "failed ($1): $2" ;;
    esac
}

while IFS=$'\t' read -r name folder steps expect why; do
    case "$name" in '#'* | '') continue ;; esac
    count=$((count + 1))
    base="$work/$count"
    mkdir -m 0755 -- "$base"
    folder=${folder//\{base\}/$base}
    steps=${steps//\{base\}/$base}
    why=${why//\{base\}/$base}
    if ! build "$base" "$steps"; then
        fail "$name: the case could not be built: $steps"
        continue
    fi
    said=$(cd "$base" && QELSIM_CLUSTER_DIR=/nonexistent timeout 60 bash "$script" check-folder "$folder" 2>&1)
    bash_answer=$(answer $? "$said")
    said=$(cd "$base" && timeout 60 "$rule" "$folder" 2>&1)
    rc=$?
    cpp_answer=$(answer "$rc" "${said#refused: }")
    for side in "scripts/cluster:$bash_answer" "the host:$cpp_answer"; do
        checker=${side%%:*}
        got=${side#*:}
        case "$expect" in
        used | absent) [ "$got" = "$expect" ] || fail "$name ($folder): $checker answers \"$got\", not \"$expect\"" ;;
        refused)
            [[ "$got" == "refused: "*"$why"* ]] ||
                fail "$name ($folder): $checker answers \"$got\", not a refusal saying \"$why\""
            ;;
        esac
    done
    rm -rf --one-file-system -- "$base"
done < "$cases"

[ "$count" -gt 0 ] || fail "no case in $cases"
if [ "$failures" -gt 0 ]; then
    echo "folderrules: $failures of $((2 * count)) answers wrong"
    exit 1
fi
echo "folderrules: scripts/cluster and the host answer all $count cases as the table says"
