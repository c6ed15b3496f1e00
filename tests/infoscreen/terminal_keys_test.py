#!/usr/bin/env python3
"""The info screen on the terminal front end in a pseudo-terminal of our own: the key that ends
it waits in the terminal for the shell, whole, as on DOS it stays in the keyboard buffer for the
next program, unless it is a control code that would end the shell.

    terminal_keys_test.py INFOSCREEN
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pty_terminal import run_cases  # noqa: E402

infoscreen = os.path.abspath(sys.argv[1])


def key_left(key, left):
    def case(t):
        t.start([infoscreen], palette=True, sync=True)
        t.wait_for(lambda: t.shows("processed by volmarix"), "the info screen")
        t.type(key)
        assert t.wait_exit() == ("exit", 0), t.status
        assert t.pending_input() == left, "left for the shell: %r" % t.pending_input()
    return case


# A key the shell takes as typed input stays; one it takes for the end of its input (Ctrl+D),
# an interrupt (Ctrl+C), as the terminal's settings name them, ends the info screen and is taken.
sys.exit(run_cases([
    ("a letter", key_left(b"x", b"x")),
    ("an arrow key", key_left(b"\x1b[A", b"\x1b[A")),
    ("Ctrl+D", key_left(b"\x04", b"")),
    ("Ctrl+C", key_left(b"\x03", b"")),
    ("a letter and Ctrl+D", key_left(b"x\x04", b"x")),
]))
