#!/usr/bin/env bash
# The Linux infoscreen in a real pseudo-terminal (tmux): it shows the screen with the facts in
# their columns, cycles the slogan's shades, ends with exit code 0 after a key, and gives the
# terminal back with the settings it found.
#   terminal_test.sh PATH/TO/infoscreen
set -euo pipefail
# The pane shows UTF-8, and the columns below count characters: the test's own locale, whatever
# the user's is (none, say), which tmux and the program take too.
export LC_ALL=C.UTF-8
program=$1
work=$(mktemp -d)
server=infoscreen-test-$$
tmux_() { tmux -L "$server" "$@"; }
cleanup() {
    tmux_ kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- screen:" >&2
    tmux_ capture-pane -p -t info >&2 || true
    exit 1
}

# The pane's shell notes the terminal settings before and after the program, and then its exit
# code, which the test waits for.
cat >"$work/run.sh" <<END_OF_RUN
set -m
stty -g >"$work/before"
"$program"
code=\$?
stty -g >"$work/after"
echo \$code >"$work/code"
sleep 600
END_OF_RUN
tmux_ -f /dev/null new-session -d -s info -x 80 -y 25 "bash $work/run.sh"

# Waits up to 10 s for the condition given as a command.
wait_for() {
    for _ in $(seq 100); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}
screen_has() { tmux_ capture-pane -p -t info | grep -qF -- "$1"; }
wait_for screen_has "processed by volmarix" || fail "the info screen did not appear"

# A text at its column (from 1) on its row.
expect_at() {
    local column=$1 row=$2 text=$3
    local line
    line=$(tmux_ capture-pane -p -t info | sed -n "${row}p")
    [ "${line:column-1:${#text}}" = "$text" ] || fail "row $row, column $column: '$text' missing"
}
expect_at 31 6 "+---------------------------------------------+"
expect_at 33 8 "DLV!1296.ZIP processed by volmarix v2.2o"
expect_at 32 10 "original filesize: 563563"
expect_at 32 11 "uploaded on: 27-12-96"
expect_at 32 12 "around 16:55:25"
expect_at 32 13 "filetype: ZIP"
expect_at 77 13 "|"
expect_at 4 19 "+------------------------------------------------------------------------+"

# Row 17 with its colours: the slogan's shades follow one another, three of them seen.
: >"$work/renditions"
three_shades() {
    tmux_ capture-pane -p -e -t info | sed -n 17p >>"$work/renditions"
    [ "$(sort -u "$work/renditions" | wc -l)" -ge 3 ]
}
wait_for three_shades || fail "row 17 showed $(sort -u "$work/renditions" | wc -l) renditions"

tmux_ send-keys -t info x
wait_for test -s "$work/code" || fail "the program did not end after a key"
[ "$(cat "$work/code")" = 0 ] || fail "exit code $(cat "$work/code"), expected 0"
cmp -s "$work/before" "$work/after" ||
    fail "terminal settings changed: $(cat "$work/before") -> $(cat "$work/after")"
echo "PASS"
