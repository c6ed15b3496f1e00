#!/usr/bin/env bash
# The command line that every Linux program reads alike: --help and --version print and exit 0
# (a terminal program without drawing anything), "--NAME=VALUE" is "--NAME VALUE", "--" ends the
# options, and a bad command line is one line on standard error and exit code 2.
#
#   command_line_test.sh PROGRAM...
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the program away from any terminal: PROGRAM ARGS... into $code, $out and $err.
run() {
    out=$(setsid "$@" < /dev/null 2> "$work/err")
    code=$?
    err=$(cat "$work/err")
}

for program in "$@"; do
    name=$(basename "$program")
    run "$program" --help
    [ "$code" = 0 ] && [[ $out == "usage: $name [OPTION]..."$'\n'* ]] && [[ $out == *--drive* ]] &&
        [[ $out != *$'\e'* ]] && [ -z "$err" ] || fail "$name --help: $code, $out, $err"
    run "$program" --version
    [ "$code" = 0 ] && [ "$out" = "$name 1.0" ] && [ -z "$err" ] || fail "$name --version: $code, $out"

    # The arguments, then the line on standard error after "NAME: ".
    help=" (see $name --help)"
    cases=(
        "--bogus" "unknown option --bogus$help"
        "--bogus=1" "unknown option --bogus$help"
        "-x" "unknown option -x$help"
        "--help=1" "--help takes no value$help"
        "--drive" "--drive needs a value$help"
        "--drive=$work/none" "--drive $work/none: No such file or directory$help"
        "-- extra" "unexpected argument extra$help"
        "--version stray" "unexpected argument stray$help"
    )
    for ((i = 0; i < ${#cases[@]}; i += 2)); do
        read -ra args <<< "${cases[i]}"
        run "$program" "${args[@]}"
        [ "$code" = 2 ] && [ "$err" = "$name: ${cases[i + 1]}" ] && [ -z "$out" ] ||
            fail "$name ${cases[i]}: $code, \"$err\", \"$out\""
    done

    # --drive=DIR is taken: the program goes on to its run, which needs a terminal, a display
    # or a key script.
    run "$program" --drive="$work"
    [[ $err != *"$help"* ]] || fail "$name --drive=DIR refused: $err"
done

[ "$failures" -eq 0 ] && echo "all command-line cases passed"
exit $((failures > 0))
