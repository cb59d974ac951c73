#!/bin/sh
# SPDX-License-Identifier: BSD-3-Clause
# The host reads list files within the memory they need, under a limit of the
# address space:
# - a file within the size limit whose values need far more memory than its
#   size (fifty million empty lists in 150 MB) is refused where the host's
#   budget of sixteen times the file's size runs out, with its line and column;
# - a list of host names is held within ten times its size (peak resident
#   size): the host reads it and goes on to the scenario (a malformed one,
#   so that it ends there);
# - the same list under a limit too small for it ends with exit 2 and a
#   message, not an abort with an uncaught std::bad_alloc;
# - the list played (the dialog opened with it, Ok sending it back into the
#   transcript) under limits that run out at every step of the way: the host
#   ends with exit 0, or with exit 2 and a message, never an abort or a
#   crash, and the transcript it wrote ends with a whole line;
# - a file takes address space for what it holds, not for the largest file
#   the host reads: a list of 100,000 numbers (600 KB) reads within the
#   budget's 64 MiB (and its own size) above what the host takes to get as
#   far as a file that does not exist.
#   outofmemory.sh HOST WORKDIR
set -u
host=$1
work=$2
mkdir -p "$work"
list=$work/huge-list.json
names=$work/host-names.json
scenario=$work/stop-here.json
ok=$work/press-ok.json
transcript=$work/out-of-memory.jsonl
errors=$work/out-of-memory.stderr
trap 'rm -f "$list" "$names" "$scenario" "$ok" "$transcript"' EXIT
fail() { echo "$1"; cat "$errors"; exit 1; }
# Runs the host with the address space limited to $1 KiB, the list file $2.
run() {
    (ulimit -v "$1"; exec "$host" --setup "$2" "$scenario") >/dev/null 2>"$errors"
}
printf '{"stop": "here", "steps": []}' >"$scenario"

{ printf '['; yes '[],' | head -n 50000000 | tr -d '\n'; printf '[]]'; } >"$list"
run 3000000 "$list"
code=$?
[ "$code" -eq 2 ] || fail "dense list: exit code $code, expected 2"
grep -q "huge-list.json: line 1, column [0-9]*: the values up to here need more than the [0-9]* MiB the host gives a file of this size (16 times its size, at least 64 MiB)" "$errors" \
    || fail "dense list: no refusal with its place:"

# 40 MB: 1.4 million names. The address space a process reserves says
# little of what it holds, so the peak resident size is measured here.
{ printf '[2,[1],["/l","/r","n",['; seq -f '"node%07.0f.cluster.example",' 1 1400000 | tr -d '\n'
  printf '"last"]],[0,"/l","/r","u",0,"",2,"","q",["q"],0,""],["j",1,"","",1,"",0,""]]'; } >"$names"
size_kib=$(( $(wc -c <"$names") / 1024 ))
peak=$work/peak
/usr/bin/time -o "$peak" -f %M "$host" --setup "$names" "$scenario" >/dev/null 2>"$errors"
grep -q "stop-here.json: .*stop" "$errors" || fail "host names: not read:"
grep -q "host-names.json" "$errors" && fail "host names: refused:"
peak_kib=$(sed -n '$p' "$peak")
# What the host takes for itself with a list of one element, about 25 MB.
{ printf '['; printf '"x"'; printf ']'; } >"$list"
/usr/bin/time -o "$peak" -f %M "$host" --setup "$list" "$scenario" >/dev/null 2>&1
base_kib=$(sed -n '$p' "$peak")
echo "host names: $size_kib KiB read at a peak of $peak_kib KiB, $base_kib KiB without them"
[ $((peak_kib - base_kib)) -le $((10 * size_kib)) ] || fail "host names: more than ten times the file's size:"

# The same list under a limit of the address space too small for it.
run 200000 "$names"
code=$?
[ "$code" -eq 2 ] || fail "host names, little memory: exit code $code, expected 2"
grep -q "host-names.json: not enough memory to read it" "$errors" || fail "host names, little memory: no message:"

printf '{"steps": [{"button": "Ok"}]}' >"$ok"
ran_out_playing=no
# Every 30 MB from where the list no longer reads to where it plays whole:
# the plug-in's lists, the dialog's entries and the transcript's line each
# run out somewhere in between.
for limit in $(seq 360000 30000 1320000) 1600000; do
    (ulimit -v "$limit"; exec "$host" --setup "$names" "$ok") >"$transcript" 2>"$errors"
    code=$?
    case $code in
    0) ;;
    2) grep -q "not enough memory" "$errors" || fail "played under $limit KiB: exit 2 without a message:"
       grep -q "^qelsimhost: not enough memory to go on$" "$errors" && ran_out_playing=yes ;;
    *) fail "played under $limit KiB: exit code $code, expected 0 or 2:" ;;
    esac
    if [ -s "$transcript" ] && [ "$(tail -c 1 "$transcript" | od -An -tx1 | tr -d ' ')" != 0a ]; then
        fail "played under $limit KiB: the transcript ends inside a line:"
    fi
    printf 'played under %s KiB: exit %s, %s transcript lines\n' "$limit" "$code" "$(wc -l <"$transcript")"
done
[ "$ran_out_playing" = yes ] || fail "no limit ran out of memory after the list was read:"

# The smallest limit (to 1 MiB) under which the host gets as far as saying
# that a list file does not exist.
missing=$work/no-such-list.json
rm -f "$missing"
low=10000
high=4000000
while [ $((high - low)) -gt 1024 ]; do
    mid=$(((low + high) / 2))
    run "$mid" "$missing"
    if grep -q "no-such-list.json: " "$errors"; then high=$mid; else low=$mid; fi
done
{ printf '['; seq 1 100000 | sed 's/$/,/' | tr -d '\n'; printf '0]'; } >"$list"
size_kib=$(( $(wc -c <"$list") / 1024 ))
limit=$((high + 65536 + size_kib))
run "$limit" "$list"
grep -q "stop-here.json: .*stop" "$errors" \
    || fail "numbers: not read under $limit KiB, $high KiB without a file:"
echo "numbers: $size_kib KiB read under a limit of $limit KiB, $high KiB without a file"
exit 0
