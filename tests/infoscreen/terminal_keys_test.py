#!/usr/bin/env python3
"""The info screen on the terminal front end in a pseudo-terminal of our own: the key that ends
it is not read, so it waits in the terminal for the shell, whole, as on DOS it stays in the
keyboard buffer for the next program.

    terminal_keys_test.py INFOSCREEN
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pty_terminal import run_cases  # noqa: E402

infoscreen = os.path.abspath(sys.argv[1])


def key_stays(key):
    def case(t):
        t.start([infoscreen], palette=True, sync=True)
        t.wait_for(lambda: t.shows("processed by volmarix"), "the info screen")
        t.type(key)
        assert t.wait_exit() == ("exit", 0), t.status
        assert t.pending_input() == key, "left for the shell: %r" % t.pending_input()
    return case


sys.exit(run_cases([("a letter", key_stays(b"x")), ("an arrow key", key_stays(b"\x1b[A"))]))
