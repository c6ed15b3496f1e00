#!/usr/bin/env python3
"""The requester on the terminal front end in a pseudo-terminal of our own that has a palette
(it answers the OSC 4 query): a paste reaches the form whole, with an Esc right after it; the
form goes on after Ctrl+Z and fg as before; Ctrl+G in a field rings the bell once. On a slow link,
in 24-bit colour and with the palette, a fade keeps its length. The replies of real terminals to
the queries at start, late, split, out of order and cut short by Esc, are no keys: the intro still
waits, and an Esc typed before them is the one key that ends it. What stays on the screen at the
end keeps its colours when the palette is given back.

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
from pty_terminal import _colour, run_cases  # noqa: E402

requester = os.path.abspath(sys.argv[1])
ANSWERS = dict(palette=True, cursor_style=2, sync=True)
LAP_TO_INFO = "\r" * 8  # handle, board name and number, voice number, real name, the two lists, artist
# The cases' folders, each case's in a forked process of its own, removed at the end.
WORK = tempfile.mkdtemp(prefix="requester-test-")
atexit.register(shutil.rmtree, WORK, ignore_errors=True)


def intro(t):
    # The intro's title: fourteen glyphs in every sixth column of row 23.
    return re.match(r"^([^ ]     ){13}[^ ]", t.line(23))


def form(t):
    return re.match(r" *handle ", t.line(14))


def start(t, **answers):
    folder = tempfile.mkdtemp(dir=WORK)
    t.start([requester], cwd=folder, **(answers or ANSWERS))
    t.wait_for(lambda: intro(t), "the intro")
    return folder


def replies_gone_by(t, seconds=1.0):
    """Waits until every reply to the start's queries has gone out, and then that long (the
    answers to the queries that pace the output go on coming meanwhile)."""
    t.wait_for(lambda: not t._outbox and t.last_reply is not None, "the replies")
    gone = time.monotonic()
    t.wait_for(lambda: time.monotonic() > gone + seconds, "a while after the replies")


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
    """The terminal's palette colours as the program set them, black apart, and the terminal's
    own (which the palette check puts back) apart."""
    return {colour for entry, colour in t.palette.items() if colour != "rgb:00/00/00" and
            not (entry < 16 and _colour(colour) == t.colours_before[entry])}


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

        # Black, once the start-up has faded out the screen it found (in the palette's way, once
        # the palette check is done: the blank screen's fade sets no entry).
        t.wait_for(lambda: not colours(t) and (t.palette or not palette),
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


def replies_are_no_keys(**answers):
    """The replies come as given: the intro still waits for a key, breathing, with no request
    file written; then a key ends it, and Esc the form."""
    def case(t):
        folder = start(t, **answers)
        replies_gone_by(t)
        assert t.status is None, "ended by itself: %r" % (t.status,)
        assert intro(t), "the intro is gone:\n" + t.text()
        assert not os.path.exists(os.path.join(folder, "DALVEK.REQ")), "a request file written"
        before = len(t.output)
        t.wait_for(lambda: len(t.output) > before, "the title breathing on")
        t.type(" ")
        t.wait_for(lambda: form(t), "the form")
        t.type("\x1b")
        assert t.wait_exit() == ("exit", 0), t.status
        assert "  handle []" in request_lines(folder), request_lines(folder)
    return case


def blank_fade_unsent(t):
    """The fade-out of the blank screen at start changes the palette for no cell: nothing of it
    is sent. Before the frame that draws the intro (its palette entries, then its glyphs), the
    palette check's four entries (two changed, two put back) and the blank screen's colour 0."""
    start(t)
    output = bytes(t.output)
    before_intro = output[:output.rfind(b"\x1b]4;", 0, output.find("▄".encode()))]
    assert before_intro.count(b";rgb:") == 5, before_intro.count(b";rgb:")


def esc_before_the_replies(t):
    """An Esc typed before the replies come is one Esc: it ends the intro, and the form waits."""
    folder = tempfile.mkdtemp(dir=WORK)
    t.start([requester], cwd=folder, replies="rxvt-unicode", delay=0.5)
    t.type("\x1b")
    t.wait_for(lambda: form(t), "the form")
    replies_gone_by(t)
    assert t.status is None and form(t), "the form did not wait"
    assert not os.path.exists(os.path.join(folder, "DALVEK.REQ")), "a request file written"
    t.type("x\r\x1b")
    assert t.wait_exit() == ("exit", 0), t.status
    assert "  handle [x]" in request_lines(folder), request_lines(folder)


def closing_screen_kept(replies):
    """The closing screen stays in the colours it showed once the palette is given back."""
    def case(t):
        start(t, replies=replies)
        t.type(" ")
        t.wait_for(lambda: form(t), "the form")
        t.type("\x1b")
        assert t.wait_exit() == ("exit", 0), t.status
        t.quiet(0.05)
        assert t.sgr_forms >= {"16"}, "not on the palette path"
        assert t.colours == t.colours_before, "the palette is not given back"
        assert not t.palette_cells(), "cells left in palette colours: %r" % t.palette_cells()[:5]
    return case


# All at once: the cases mostly wait on the program's clock.
CASES = [
    ("paste", paste), ("Ctrl+Z in the form", stop_in_the_form), ("bell", bell),
    ("replies late", replies_are_no_keys(replies="xterm", delay=0.2)),
    ("replies after the deadline", replies_are_no_keys(replies="xterm", delay=2.0)),
    ("replies split", replies_are_no_keys(replies="kitty", split=3)),
    ("replies reordered", replies_are_no_keys(replies="vte", delay=0.3, reorder=True)),
    ("replies cut short by Esc", replies_are_no_keys(replies="rxvt-unicode", split=5)),
    ("Esc before the replies", esc_before_the_replies),
    ("blank fade unsent", blank_fade_unsent),
    ("closing screen kept, xterm", closing_screen_kept("xterm")),
    ("closing screen kept, st", closing_screen_kept("st")),
    ("24-bit colour, 20 kB/s", slow_link(20000, False)),
    ("palette, 20 kB/s", slow_link(20000, True)),
]
sys.exit(run_cases(CASES, parallel=len(CASES)))
