#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# qelsimhost --setup with a list file within the host's size limit whose
# values need more memory than the process may take: the host must end with
# exit 2 and a message, not abort with an uncaught std::bad_alloc.
#   outofmemory.sh HOST WORKDIR
set -u
host=$1
work=$2
mkdir -p "$work"
list=$work/huge-list.json
# 150 MB: fifty million empty lists.
{ printf '['; yes '[],' | head -n 50000000 | tr -d '\n'; printf '[]]'; } >"$list"
errors=$work/huge-list.stderr
(ulimit -v 2000000; exec "$host" --setup "$list") >/dev/null 2>"$errors"
code=$?
rm -f "$list"
if [ "$code" -ne 2 ]; then
    echo "exit code $code, expected 2"; cat "$errors"; exit 1
fi
grep -q "huge-list.json: not enough memory to read it" "$errors" || { echo "no message:"; cat "$errors"; exit 1; }
