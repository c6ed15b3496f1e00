# Reading a tmux pane named "test", for the tests that run a program in a real pseudo-terminal.
# The sourcing script keeps its tmux command line in the array `tmux`.

# The panes show UTF-8, and the patterns that read them count characters: the tests' own locale,
# whatever the user's is (none, say), which tmux and the programs in its panes take too.
export LC_ALL=C.UTF-8

# Waits up to 10 s for a condition (a command) to hold.
wait_for() {
    for _ in $(seq 200); do "$@" && return 0; sleep 0.05; done
    return 1
}
screen() { "${tmux[@]}" capture-pane -p -t test; }
shows() { screen | grep -qF -- "$1"; }
line() { screen | sed -n "$1p"; }
file_exists() { [ -s "$1" ]; }
