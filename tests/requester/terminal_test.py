#!/usr/bin/env python3
"""The requester on the terminal front end in a pseudo-terminal of our own that has a palette
(it answers the OSC 4 query): a paste reaches the form whole, with an Esc right after it; the
form goes on after Ctrl+Z and fg as before; Ctrl+G in a field rings the bell once. On a slow link,
in 24-bit colour, a fade keeps its length.

    terminal_test.py REQUESTER
"""

import atexit
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pty_terminal import run_cases  # noqa: E402

requester = os.path.abspath(sys.argv[1])
ANSWERS = dict(palette=True, cursor_style=2, sync=True)
LAP_TO_INFO = "\r" * 8  # handle, board name and number, voice number, real name, the two lists, artist
# The cases' folders, each case's in a forked process of its own, removed at the end.
WORK = tempfile.mkdtemp(prefix="requester-test-")
atexit.register(shutil.rmtree, WORK, ignore_errors=True)


def start(t):
    folder = tempfile.mkdtemp(dir=WORK)
    t.start([requester], cwd=folder, **ANSWERS)
    # The intro's title: fourteen glyphs in every sixth column of row 23.
    t.wait_for(lambda: re.match(r"^([^ ]     ){13}[^ ]", t.line(23)), "the intro")
    return folder


def request_lines(folder):
    with open(os.path.join(folder, "DALVEK.REQ"), "rb") as request:
        return request.read().decode("cp437").split("\r\n")


def paste(t):
    folder = start(t)
    line = "A pasted line of forty characters, all 4"
    assert len(line) == 40
    # The key that ends the intro, the way to the first info line, the paste and Esc: one write.
    t.type(" " + LAP_TO_INFO + line + "\x1b")
    assert t.wait_exit() == ("exit", 0), t.status
    assert "  [%s]" % line in request_lines(folder), request_lines(folder)


def stop_in_the_form(t):
    folder = start(t)
    t.type(" ab")
    typed = lambda: re.match(r" *handle .AB", t.line(14))  # noqa: E731
    t.wait_for(typed, "the typed handle")
    t.type("\x1a")
    t.wait_stopped()
    t.scribble()
    t.resume()
    t.wait_for(lambda: typed() and not t.shows("#"), "the form again")
    t.type("c\r\x1b")
    assert t.wait_exit() == ("exit", 0), t.status
    assert "  handle [abc]" in request_lines(folder), request_lines(folder)


def bell(t):
    start(t)
    t.type(" \x07")
    t.wait_for(lambda: t.bells == 1, "the bell")
    t.type("\x1b")
    t.wait_exit()
    assert t.bells == 1, "%d bells for one" % t.bells


def foregrounds(t):
    """The 24-bit foreground colours that the screen shows, black apart."""
    return {colour for row in t.pens for pen in row
            for colour in re.findall(r"38;2;(\d+;\d+;\d+)", pen) if colour != "0;0;0"}


def palette_colours(t):
    """The terminal's palette colours as the program set them, black apart."""
    return {colour for colour in t.palette.values() if colour != "rgb:00/00/00"}


def slow_link(rate, palette):
    """On a slow link the intro's fade-in keeps its length, 0.9 s (63 steps at 70.086 Hz): from
    its first step the terminal shows (after the screen's text, which the link takes 0.2 s for),
    through steps between, to light yellow (colour 14, DAC 63,63,21), which its last step
    reaches, within 1.2 s. In 24-bit colour a step is 2.5 kB, with the terminal's palette
    0.25 kB."""
    def case(t):
        t.read_rate = rate
        folder = tempfile.mkdtemp(dir=WORK)
        options = dict(palette=True) if palette else dict(env={"COLORTERM": "truecolor"})
        t.start([requester], cwd=folder, cursor_style=2, sync=True, **options)
        # Colour 14 is the terminal's 11 (its order is ANSI's).
        colours, yellow = (palette_colours, "rgb:ff/ff/55") if palette else \
            (foregrounds, "255;255;85")
        seen = set()

        def shows(colour):
            shown = colours(t)
            seen.update(shown)
            return colour in shown if colour else shown

        # Black, once the start-up has faded out the screen it found (in the palette's way, the
        # palette set first as the DAC's entries then are).
        t.wait_for(lambda: not colours(t) and (len(t.palette) == 16 or not palette),
                   "the black screen", limit=20)
        t.wait_for(lambda: shows(None), "the fade-in", limit=20)
        begin = time.monotonic()
        t.wait_for(lambda: shows(yellow), "the end of the fade-in", limit=20)
        took = time.monotonic() - begin
        assert 0.3 < took < 1.2, "the fade-in took %.2f s" % took
        assert len(seen) >= 20, "only %d colours shown: the fade came in %s" % (len(seen), seen)
        t.type("\x1c")
        assert t.wait_exit() == ("exit", 255), t.status
    return case


sys.exit(run_cases([("paste", paste), ("Ctrl+Z in the form", stop_in_the_form), ("bell", bell),
                    ("24-bit colour, 20 kB/s", slow_link(20000, False)),
                    ("palette, 20 kB/s", slow_link(20000, True))]))
