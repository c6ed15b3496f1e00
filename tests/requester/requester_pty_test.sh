#!/usr/bin/env bash
# The requester on the terminal front end in a tmux pane: a session typed from the intro to the
# closing screen leaves the request file, the closing screen with the shell below it, and the
# terminal's settings as they were; Ctrl+Break in the form and a read-only request file stop it
# with "^C" or the run time's report and their exit codes, and give the terminal back too. With
# standard output redirected the report goes there and not onto the screen; started in a
# directory that is then deleted, the program stops with path not found. The cases run at once,
# each in a folder and a tmux server of its own.
#
#   requester_pty_test.sh REQUESTER
set -u
requester=$(realpath "$1")

fail() { echo "FAIL: $case: $*"; failures=$((failures + 1)); }

source "$(dirname "$0")/../tmux_pane.sh"
# The intro's title: fourteen glyphs in every sixth column of row 23, blanks between.
intro_shown() { line 23 | grep -qE '^([^ ]     ){13}[^ ]'; }
# The form's handle field: its label and its frame, a rounded cap and 23 tube cells, on row 14.
form_shown() { line 14 | grep -q 'handle ⊂═\{23\}'; }
# Types keys one by one, as tmux sends them; they wait in the keyboard's queue for the program.
type_keys() {
    local key
    for key in "$@"; do
        case $key in
            Enter|Escape|Space|Up|Down|BSpace) "${tmux[@]}" send-keys -t test "$key" ;;
            C-*) "${tmux[@]}" send-keys -t test "$key" ;;
            *) "${tmux[@]}" send-keys -t test -l "$key" ;;
        esac
    done
}

# A 100x30 pane running the requester in the case's folder between two stty -g; the arguments
# are a shell command to run first in that folder and a redirection of the program.
start() {
    local first=${1:-true} redirection=${2:-}
    cat > "$work/run.sh" <<SCRIPT
set -m
cd $work/dir
$first
stty -g > $work/before
env COLORTERM=truecolor $requester $redirection
echo \$? > $work/rc
stty -g > $work/after
echo ended
exec sleep 600
SCRIPT
    "${tmux[@]}" new-session -d -s test -x 100 -y 30 "sh $work/run.sh"
    "${tmux[@]}" set-option -t test -g status off
    wait_for intro_shown || fail "the intro never showed: $(line 23)"
}

to_form() {
    type_keys Up  # an extended key: it must not reach the handle field
    wait_for form_shown || fail "the form never showed: $(line 14)"
}

# After the end: the exit code, the settings as before, a visible cursor.
finish() {
    local expected=$1
    wait_for file_exists "$work/rc" || { fail "the program did not end"; return; }
    wait_for shows ended
    [ "$(cat "$work/rc")" = "$expected" ] || fail "exit code $(cat "$work/rc"), not $expected"
    cmp -s "$work/before" "$work/after" || fail "stty -g differs after the end"
    [ "$("${tmux[@]}" display -p -t test '#{cursor_flag}')" = 1 ] || fail "cursor hidden"
}

case_session() {
    start
    to_form
    type_keys "Abc" Enter "Board One" Enter 5551234x Enter 555 Enter "Real" Enter \
        Space Enter Down Space Enter "Artist" Enter "first line" Escape
    finish 0
    local request="$work/dir/DALVEK.REQ" expected row
    for expected in "  handle [Abc]" "  boardname [Board One]" "  boardnumber [5551234]" \
                    "  voicenumber [555]" "  realname [Real]" "  artist [Artist]" "  [first line]"; do
        grep -qaxF -- "$expected"$'\r' "$request" || fail "no line \"$expected\" in the request file"
    done
    # Two option lines: ansi ticked in row 1, advert logo in row 2.
    [ "$(wc -l < "$request")" = 42 ] || fail "the request file has $(wc -l < "$request") lines, not 42"
    [ "$(tail -c 2 "$request" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "no CR LF at the end"
    # The closing screen's rows 1 to 11, blank rows below them, and the shell's output below row 12.
    [[ $(line 3) == *"dALVEK Requester...."* ]] || fail "row 3: $(line 3)"
    [[ $(line 9) == *"rename dalvek.req to <handle>.req and"* ]] || fail "row 9: $(line 9)"
    [[ $(line 10) == *"upload it to one of our hqz..."* ]] || fail "row 10: $(line 10)"
    [ -z "$(line 12 | tr -d ' ')" ] || fail "row 12 is not blank: $(line 12)"
    row=$(screen | grep -n '^ended' | cut -d: -f1)
    [ "${row:-0}" -ge 13 ] || fail "the shell's output is on row ${row:-none}, above row 13"
}

case_ctrl_break() {
    start
    to_form
    type_keys "ab"
    # Ctrl+Break empties the keyboard's buffer: the keys are typed once they show.
    wait_for shows "AB" || fail "the handle never showed: $(line 14)"
    type_keys 'C-\'
    wait_for shows "AB^C" || fail "no ^C after the typed handle: $(line 14)"
    finish 255
    [ ! -e "$work/dir/DALVEK.REQ" ] || fail "a request file after Ctrl+Break in the form"
}

case_read_only() {
    start
    echo old > "$work/dir/DALVEK.REQ"
    chmod 0444 "$work/dir/DALVEK.REQ"
    to_form
    type_keys Escape
    wait_for shows "Runtime error 005 at 003C:0000." || fail "no report: $(line 14)"
    finish 5
    [ "$(cat "$work/dir/DALVEK.REQ")" = old ] || fail "the read-only file changed"
}

case_redirected() {
    start "chmod 0555 $work/dir" "> $work/log"
    to_form
    type_keys Escape
    finish 5
    [ "$(cat "$work/log")" = $'Runtime error 005 at 003C:0000.\r' ] || fail "log: $(od -c "$work/log")"
    ! screen | grep -q "Runtime error" || fail "the report is on the screen"
}

case_deleted_directory() {
    start "rmdir $work/dir"
    to_form
    type_keys Escape
    wait_for shows "Runtime error 003 at 003C:0000." || fail "no report: $(line 14)"
    finish 3
}

# One case in a subshell: its folder, its tmux server, its failures as the exit status.
run_case() {
    case=$1
    failures=0
    work=$(mktemp -d)
    tmux=(tmux -L "requester-test-$$-$case" -f /dev/null)
    trap '"${tmux[@]}" kill-server 2>/dev/null; chmod -R u+w "$work"; rm -rf "$work"' EXIT
    mkdir "$work/dir"
    "case_${case//-/_}"
    exit $((failures > 0))
}

pids=()
for name in session ctrl-break read-only redirected deleted-directory; do
    (run_case "$name") &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ] && echo "all requester terminal cases passed"
exit "$failed"
