#!/usr/bin/env bash
# The headless runner with the smoke program: key scripts from the command line and from a
# file, snapshots at a frame and at the end, the text and DAC dumps, the exit code, the
# program's standard output; --help and --version; and a table of bad invocations, each with
# its one line on standard error and exit code 2. No run leaves a temporary directory.
#
#   headless_test.sh SMOKE_HEADLESS
set -u
runner=$1
name=$(basename "$runner")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every run below has this as its TMPDIR, which must stay empty.
mkdir "$work/tmp"
export TMPDIR="$work/tmp"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out=$("$runner" --key-script '"z" F1 @60 "d" @80 "q"' --snapshot 40:"$work/f40.png" \
      --snapshot end:"$work/end.png" --text "$work/end.txt" --text 40:"$work/f40.txt" \
      --dac end:"$work/dac.txt")
code=$?
[ "$code" = 0 ] && [ "$out" = "exit code 0" ] || fail "normal end: $code, $out"
for f in f40.png end.png; do
    [ "$(head -c 8 "$work/$f" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$f is no PNG"
done
[ "$(sed -n 3p "$work/f40.txt" | cut -c1-15)" = "Keys: 2C7A 3B00" ] || fail "text at frame 40: $(sed -n 3p "$work/f40.txt")"
[ "$(sed -n 3p "$work/end.txt" | cut -c1-25)" = "Keys: 2C7A 3B00 2064 1071" ] || fail "text at the end"
[ "$(sed -n "5s/ *$//p" "$work/end.txt")" = "╔══╗ ░▒▓█ ☺►⌂" ] || fail "glyphs: $(sed -n 5p "$work/end.txt")"
[ "$(sed -n 27p "$work/end.txt" | cut -c1-22)" = "1E1E1E1E1E1E1E1E1E1E07" ] || fail "attributes: $(sed -n 27p "$work/end.txt")"
[ "$(wc -l < "$work/end.txt")" = 51 ] || fail "the text dump is 25 + 1 + 25 lines"
[ "$(sed -n 5p "$work/dac.txt")" = "4 63 40 0" ] || fail "DAC entry 4: $(sed -n 5p "$work/dac.txt")"
[ "$(wc -l < "$work/dac.txt")" = 256 ] || fail "the DAC dump is 256 lines"

# A key script from a file; an I/O error stop prints the program's report, then its exit code.
printf '"e"\n' > "$work/keys"
out=$("$runner" --keys "$work/keys")
code=$?
[ "$code" = 3 ] && [ "$out" = $'Runtime error 003 at 0000:0000.\r\nexit code 3' ] ||
    fail "I/O error stop: $code, $out"

out=$("$runner" --help 2> "$work/err")
[ $? = 0 ] && [[ $out == "usage: $name "* ]] && [ ! -s "$work/err" ] || fail "--help: $out"
out=$("$runner" --version 2> "$work/err")
[ $? = 0 ] && [ "$out" = "$name 1.0" ] && [ ! -s "$work/err" ] || fail "--version: $out"

# Bad invocations: the arguments, then the one line on standard error. Each exits with 2 and
# writes nothing else.
help=" (see $name --help)"
touch "$work/file"
cases=(
    "--snapshot" "--snapshot needs a value$help"
    "--bogus" "unknown option --bogus$help"
    "--help --bogus" "unknown option --bogus$help"
    "--snapshot 99999999999999999999999:x.png"
    "--snapshot: frame 99999999999999999999999 is beyond the last frame, 51355078156206$help"
    "--snapshot 51355078156207:x.png"
    "--snapshot: frame 51355078156207 is beyond the last frame, 51355078156206$help"
    "--snapshot $work/x.png" "--snapshot needs FRAME:PATH or end:PATH, not $work/x.png$help"
    "--text 5:" "--text 5: has no path$help"
    "--key-script Nonsense" "key script: unknown key \"Nonsense\"$help"
    "--keys $work" "the key script $work is a directory$help"
    "--keys $work/none" "cannot read the key script $work/none: No such file or directory$help"
    "--drive $work/none" "--drive $work/none: No such file or directory$help"
    "--drive $work/file" "--drive $work/file is no directory$help"
    "--key-script '\"z\"'" "the program polls for a key at frame 42062, more than 600 s after the key script was spent"
    "--key-script '\"q\"' --snapshot 500:$work/late.png --snapshot 600:$work/later.png"
    "the program ended at frame 10, before frame 500"
    "--key-script '\"q\"' --text $work/none/x.txt" "cannot write $work/none/x.txt"
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
    eval "args=(${cases[i]})"
    out=$("$runner" "${args[@]}" 2> "$work/err")
    code=$?
    err=$(cat "$work/err")
    [ "$code" = 2 ] && [ "$err" = "$name: ${cases[i + 1]}" ] && [ "$(wc -l < "$work/err")" = 1 ] &&
        [ -z "$out" ] || fail "${cases[i]}: exit code $code, \"$err\", \"$out\""
done
[ ! -e "$work/late.png" ] && [ ! -e "$work/later.png" ] || fail "a snapshot after the end"
[ -z "$(ls -A "$work/tmp")" ] || fail "left in TMPDIR: $(ls -A "$work/tmp")"

# A TMPDIR that does not exist changes nothing.
out=$(TMPDIR=$work/none "$runner" --key-script '"q"')
[ $? = 0 ] && [ "$out" = "exit code 0" ] || fail "missing TMPDIR: $out"

[ "$failures" -eq 0 ] && echo "all headless cases passed"
exit $((failures > 0))
