#!/usr/bin/env bash
# The requester's headless runner as a tool: a scripted run leaves DALVEK.REQ in the directory
# it is started in, or in --drive's; started in a directory that is then deleted, or in one of a
# path longer than the kernel names, it works as far as the kernel lets it; under a file-size
# limit it stops with the run time's report of a full disk. The report is on standard output.
#
#   requester_headless_test.sh REQUESTER_HEADLESS
set -u
runner=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $case: $*"; failures=$((failures + 1)); }
keys='@300 Space @500 "Abc" Esc'

case=current-directory
mkdir "$work/here"
out=$(cd "$work/here" && "$runner" --key-script "$keys")
[ $? = 0 ] && [ "$out" = "exit code 0" ] || fail "$out"
grep -qaxF $'  handle [Abc]\r' "$work/here/DALVEK.REQ" || fail "no request file in it"
[ "$(ls -A "$work/here")" = DALVEK.REQ ] || fail "left: $(ls -A "$work/here")"

case=drive
mkdir "$work/drive"
out=$(cd "$work/here" && "$runner" --key-script "$keys" --drive "$work/drive")
[ $? = 0 ] && cmp -s "$work/drive/DALVEK.REQ" "$work/here/DALVEK.REQ" || fail "$out"

case=deleted-directory
mkdir "$work/gone"
out=$(cd "$work/gone" && rmdir "$work/gone" && "$runner" --key-script "$keys" 2>&1)
[ $? = 3 ] && [ "$out" = $'Runtime error 003 at 003C:0000.\r\nexit code 3' ] || fail "$out"

# 4,500 characters of path: more than the kernel takes in one name, reached step by step.
case=long-path
out=$(cd "$work" && for i in $(seq 45); do
    name=$(printf 'd%099d' "$i")
    mkdir "$name" && cd "$name" || exit 1
done && "$runner" --key-script "$keys" && grep -caxF $'  handle [Abc]\r' DALVEK.REQ)
[ "$out" = $'exit code 0\n1' ] || fail "$out"

case=file-size-limit
mkdir "$work/small"
out=$(cd "$work/small" && ulimit -f 1 && "$runner" --key-script "$keys" 2>&1)
[ $? = 101 ] && [[ $out == "Runtime error 101 at "*$'.\r\nexit code 101' ]] || fail "$out"
[ "$(stat -c %s "$work/small/DALVEK.REQ")" = 1024 ] || fail "$(stat -c %s "$work/small/DALVEK.REQ") bytes kept"

[ "$failures" -eq 0 ] && echo "all requester headless cases passed"
exit $((failures > 0))
