#!/usr/bin/env python3
"""The info screen on the terminal front end in a pseudo-terminal of our own: the key that ends
it waits in the terminal for the shell, whole, as on DOS it stays in the keyboard buffer for the
next program, unless it is a control code that would end the shell. The replies of real terminals
to the queries at start, late, split, out of order and cut short by Esc, are no keys: it goes on
until a key comes. Its screen stays in its colours when the palette is given back.

    terminal_keys_test.py INFOSCREEN
"""

import os
import sys
import time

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


def replies_are_no_keys(**answers):
    def case(t):
        started = time.monotonic()
        t.start([infoscreen], **answers)
        t.wait_for(lambda: t.shows("processed by volmarix"), "the info screen")
        shown = time.monotonic()
        t.wait_for(lambda: not t._outbox and t.last_reply is not None, "the replies")
        # More than a cycle of the slogan after the screen and the last reply; where no DA1
        # came in order, until no reply is awaited any more, so that the key is left unread.
        until = max(shown, t.last_reply) + 2.6
        if answers.get("reorder") or answers.get("delay", 0) > 1.5:
            until = max(until, started + 5.5)
        t.wait_for(lambda: time.monotonic() > until, "a cycle after the replies", limit=12)
        assert t.status is None, "ended by itself: %r" % (t.status,)
        t.type("x")
        assert t.wait_exit() == ("exit", 0), t.status
        assert t.pending_input() == b"x", "left for the shell: %r" % t.pending_input()
    return case


def screen_kept(t):
    t.start([infoscreen], replies="xterm")
    t.wait_for(lambda: t.shows("processed by volmarix"), "the info screen")
    t.type("x")
    assert t.wait_exit() == ("exit", 0), t.status
    t.quiet(0.05)
    assert t.sgr_forms >= {"16"}, "not on the palette path"
    assert t.colours == t.colours_before, "the palette is not given back"
    assert not t.palette_cells(), "cells left in palette colours: %r" % t.palette_cells()[:5]


# A key the shell takes as typed input stays; one it takes for the end of its input (Ctrl+D),
# an interrupt (Ctrl+C), as the terminal's settings name them, ends the info screen and is taken.
# All at once: the cases mostly wait on the program's clock.
CASES = [
    ("a letter", key_left(b"x", b"x")),
    ("an arrow key", key_left(b"\x1b[A", b"\x1b[A")),
    ("Ctrl+D", key_left(b"\x04", b"")),
    ("Ctrl+C", key_left(b"\x03", b"")),
    ("a letter and Ctrl+D", key_left(b"x\x04", b"x")),
    ("replies late", replies_are_no_keys(replies="xterm", delay=0.2)),
    ("replies after the deadline", replies_are_no_keys(replies="xterm", delay=2.0)),
    ("replies split", replies_are_no_keys(replies="kitty", split=3)),
    ("replies reordered", replies_are_no_keys(replies="vte", delay=0.3, reorder=True)),
    ("replies cut short by Esc", replies_are_no_keys(replies="rxvt-unicode", split=5)),
    ("screen kept", screen_kept),
]
sys.exit(run_cases(CASES, parallel=len(CASES)))
