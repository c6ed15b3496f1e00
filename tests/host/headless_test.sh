#!/usr/bin/env bash
# The headless runner with the smoke program: key scripts from the command line and from a
# file, snapshots at a frame and at the end, the text and DAC dumps, the exit code.
#
#   headless_test.sh SMOKE_HEADLESS
set -u
runner=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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

# A key script from a file; the exit code of an I/O error stop.
printf '"e"\n' > "$work/keys"
out=$("$runner" --keys "$work/keys")
code=$?
[ "$code" = 3 ] && [ "$out" = "exit code 3" ] || fail "I/O error stop: $code, $out"

# A script that runs out while the program waits, a frame never reached, a bad option: 2.
"$runner" --key-script '"z"' --text end:"$work/spent.txt" 2> "$work/err"
[ $? = 2 ] && [ -s "$work/spent.txt" ] && grep -q "key" "$work/err" || fail "spent script"
"$runner" --key-script '"q"' --snapshot 500:"$work/late.png" 2> /dev/null
[ $? = 2 ] && [ ! -e "$work/late.png" ] || fail "frame after the end"
"$runner" --snapshot "$work/x.png" 2> /dev/null
[ $? = 2 ] || fail "snapshot without a frame"
"$runner" --key-script 'Nonsense' 2> /dev/null
[ $? = 2 ] || fail "bad key script"

[ "$failures" -eq 0 ] && echo "all headless cases passed"
exit $((failures > 0))
