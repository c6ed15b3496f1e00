#!/usr/bin/env bash
# The terminal and window programs' --help and --version, with neither a terminal nor a display:
# each says what it says on standard output, draws nothing and exits with 0; a bad option or an
# argument is one line on standard error and exit code 2, whatever comes with it.
#
#   front_end_options_test.sh PROGRAM...
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for program in "$@"; do
    name=$(basename "$program")
    # Each case: the arguments | the exit code | how standard output begins | the lines on
    # standard error.
    while IFS='|' read -r args code begins errors; do
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY setsid "$program" $args < /dev/null 2> "$work/err")
        got=$?
        [ "$got" = "$code" ] || fail "$name $args: exit code $got, not $code"
        begins=${begins//NAME/$name}
        case "$out" in "$begins"*) ;; *) fail "$name $args: printed $out" ;; esac
        [ "$(grep -c . "$work/err")" = "$errors" ] ||
            fail "$name $args: on standard error $(cat "$work/err")"
        case "$out" in *$'\e'*) fail "$name $args: drew on the screen" ;; esac
    done <<'CASES'
--version|0|NAME 1.0|0
--help|0|usage: NAME |0
--bogus|2||1
--version --bogus|2||1
-x|2||1
--help extra|2||1
CASES
done
[ "$failures" = 0 ] && echo "all cases passed"
exit $((failures > 0))
