#!/usr/bin/env bash
# The smoke program on the terminal front end in a real pseudo-terminal (a tmux pane): the
# screen at the right places in the right colours, keys reaching it as BIOS pairs, and the
# terminal's settings as they were after each way of ending.
#
#   terminal_pty_test.sh SMOKE_PROGRAM
set -u
smoke=$(realpath "$1")
work=$(mktemp -d)
tmux=(true)
failures=0
trap '"${tmux[@]}" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

source "$(dirname "$0")/../tmux_pane.sh"
coloured_screen() { "${tmux[@]}" capture-pane -p -e -t test; }

# A fresh 100x30 pane running the program between two stty -g, from a plain non-interactive
# shell (an interactive one would put the settings back itself after a job that a signal ends)
# with job control (set -m), so that the program runs in a process group of its own, which the
# signals of Ctrl+\ and Ctrl+Z reach without the shell.
start() {
    local colorterm=$1
    "${tmux[@]}" kill-server 2>/dev/null
    tmux=(tmux -L "terminal-test-$$-$case" -f /dev/null)
    rm -f "$work"/*
    cat > "$work/run.sh" <<SCRIPT
set -m
stty -g > $work/before
sh -c 'echo \$\$ > $work/pid; exec env COLORTERM=$colorterm $smoke'
echo \$? > $work/rc
stty -g > $work/after
echo ended
exec sleep 600
SCRIPT
    "${tmux[@]}" new-session -d -s test -x 100 -y 30 "sh $work/run.sh"
    "${tmux[@]}" set-option -t test -g status off
    wait_for shows "Smoke test" || fail "$case: the screen never showed"
}

# After the program: its exit code, the settings as before, the prompt below the screen, the
# cursor visible and the default colours back.
finish() {
    local expected=$1
    wait_for file_exists "$work/rc" || { fail "$case: the program did not end"; return; }
    wait_for shows ended
    [ "$(cat "$work/rc")" = "$expected" ] || fail "$case: exit code $(cat "$work/rc"), not $expected"
    cmp -s "$work/before" "$work/after" || fail "$case: stty -g differs after the end"
    [ "$("${tmux[@]}" display -p -t test '#{cursor_flag}')" = 1 ] || fail "$case: cursor hidden"
    [[ $(sgr_before '^.*' ended) != *[34]8\;* ]] || fail "$case: colours not reset"
    screen | grep -n '^ended' | cut -d: -f1 | { read -r row; [ "${row:-0}" -gt 11 ]; } ||
        fail "$case: the shell's output is not below the program's screen"
}

# The colour sequences just before a text on a line (a sed address) of the coloured screen.
sgr_before() { coloured_screen | sed -n "/$1/p" | grep -oE "($esc\\[[0-9;]*m)*$2" | head -1; }
esc=$'\e'

signal() { kill "-$1" "$(cat "$work/pid")"; }

# The screen, its colours and the keys, in 24-bit colour.
case=screen
start truecolor
[ "$(line 1 | cut -c1-10)" = "Smoke test" ] || fail "$case: title not at row 1"
[ "$(line 25 | cut -c75-80)" = "corner" ] || fail "$case: corner text not at row 25, column 75"
# The full block shows as a space on its green.
[ "$(line 5)" = "╔══╗ ░▒▓  ☺►⌂" ] || fail "$case: glyphs of row 5: $(line 5)"
block=$(coloured_screen | sed -n 5p | grep -oE "▓($esc\[[0-9;]*m)* " | head -1)
[[ $block == *"48;2;85;255;85"* ]] || fail "$case: the full block's colours: $block"

sgr=$(sgr_before 1 "Smoke")
[[ $sgr == *"38;2;255;255;85"* && $sgr == *"48;2;0;0;170"* ]] || fail "$case: title colours $sgr"
sgr=$(sgr_before 25 "corner")
[[ $sgr == *"38;2;255;255;255"* && $sgr == *"48;2;170;0;0"* ]] || fail "$case: corner colours $sgr"
"${tmux[@]}" send-keys -t test z Up F1 Home PgDn DC F12
"${tmux[@]}" send-keys -t test -l 'é'
"${tmux[@]}" send-keys -t test C-c
"${tmux[@]}" send-keys -t test Escape
# F12 is a key of the enhanced keyboard, which BIOS function 00h drops, as on DOS.
keys="Keys: 2C7A 4800 3B00 4700 5100 5300 0082 2E03 011B"
wait_for shows "$keys" || fail "$case: keys shown as $(line 3)"
# Setting DAC entry 4 recolours the cells of colour 4 without touching text memory.
"${tmux[@]}" send-keys -t test d
dac_shown() { sgr_before 8 Colour | grep -q '38;2;255;162;0'; }
wait_for dac_shown || fail "$case: DAC change not shown"
"${tmux[@]}" send-keys -t test q
finish 0

# The 256-colour palette when the terminal does not say it has 24-bit colour.
case=palette
start ""
sgr=$(sgr_before 1 "Smoke")
[[ $sgr == *"38;5;227"* && $sgr == *"48;5;19"* ]] || fail "$case: title colours $sgr"
"${tmux[@]}" send-keys -t test q
finish 0

# Too small a window: a notice, and the whole screen again once it is large enough.
case=resize
start truecolor
"${tmux[@]}" resize-window -t test -x 60 -y 20
wait_for shows "needs a terminal of 80x25; this one is 60x20" || fail "$case: no notice"
"${tmux[@]}" resize-window -t test -x 100 -y 30
wait_for shows "Smoke test" || fail "$case: no redraw after growing"
shows "corner" || fail "$case: redraw not complete"
"${tmux[@]}" send-keys -t test x
wait_for shows "Keys: 2D78" || fail "$case: the program stopped taking keys"
"${tmux[@]}" send-keys -t test q
finish 0

case=ctrl-break
start truecolor
"${tmux[@]}" send-keys -t test 'C-\'
wait_for shows "^C" || fail "$case: no ^C"
finish 255

case=sigint
start truecolor
signal INT
finish 255

case=io-error
start truecolor
"${tmux[@]}" send-keys -t test e
wait_for shows "Runtime error 003 at 0000:0000." || fail "$case: no report"
finish 3

case=sigterm
start truecolor
signal TERM
finish 143

case=sighup
start truecolor
signal HUP
finish 129

case=sigsegv
start truecolor
signal SEGV
finish 139

case=abort
start truecolor
"${tmux[@]}" send-keys -t test a
finish 134

# Without a terminal: one line on standard error and a failure, before the program runs.
setsid "$smoke" < /dev/null > "$work/out" 2> "$work/err"
code=$?
[ "$code" -ne 0 ] || fail "no terminal: exit code 0"
[ "$(wc -l < "$work/err")" = 1 ] && [ ! -s "$work/out" ] || fail "no terminal: $(cat "$work/err")"

[ "$failures" -eq 0 ] && echo "all terminal cases passed"
exit $((failures > 0))
