#!/usr/bin/env python3
"""The smoke program on the terminal front end in a pseudo-terminal of our own: every way of
ending gives the terminal back as it was (settings, cursor, its style, palette, no frame left
open); Ctrl+Z stops and fg resumes with the whole screen again; the bell; a window too small
drops the keys with the bell, ends at Ctrl+C and asks for 80x25 once; the colours that TERM,
COLORTERM, the locale and the palette query choose.

    terminal_test.py SMOKE_PROGRAM
"""

import os
import signal
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from pty_terminal import RECORDED, Answers, run_cases  # noqa: E402

smoke = os.path.abspath(sys.argv[1])
ANSWERS = dict(palette=True, cursor_style=6, sync=True)  # a terminal that answers everything
VGA_RED = (0xAAAA, 0, 0)
# The terminal's entries of the colours the smoke screen shows: VGA 0, 1, 4, 7, 10, 12, 14, 15.
SMOKE_ENTRIES = [0, 1, 4, 7, 9, 10, 11, 15]


def start(t, **options):
    t.start([smoke], **options)
    t.wait_for(lambda: t.shows("corner"), "the smoke screen")


def expect_given_back(t, style, frame_cut=False):
    """frame_cut: the terminal did not take the last frame whole, and the hand-back ends the
    synchronized update that it may have cut short."""
    assert t.settings() == t.settings_before, "the settings differ after the end"
    assert t.cursor_visible, "the cursor is hidden"
    assert t.cursor_style == style, "cursor style %r, not %r" % (t.cursor_style, style)
    assert t.sync_depth == 0 and (frame_cut or t.stray_sync_ends == 0), \
        "a frame left open, or ended twice"
    if t.colours:
        assert t.colours == t.colours_before, "the palette is not given back"
    else:
        assert t.palette_resets == 0 and t.palette_sets == 0, "palette sequences sent"
        assert t.sync_frames == 0, "synchronized output on a terminal that does not know it"


def ending(action, expected, options=ANSWERS, style=6):
    def case(t):
        start(t, **options)
        action(t)
        status = t.wait_exit()
        t.quiet(0.05)
        assert status == expected, "ended with %r, not %r" % (status, expected)
        expect_given_back(t, style)
    return case


def keys(text):
    return lambda t: t.type(text)


def kill(number):
    return lambda t: t.signal(number)


def exits(code):
    return ("exit", code)


def killed(number):
    return ("signal", number)


# Every signal whose default ends the process, but those that are Ctrl+Break and SIGXFSZ.
ENDING_SIGNALS = [signal.SIGTERM, signal.SIGHUP, signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM,
                  signal.SIGPIPE, signal.SIGXCPU, signal.SIGVTALRM, signal.SIGPROF, signal.SIGTRAP,
                  signal.SIGSYS, signal.SIGIO, signal.SIGPWR, signal.SIGSTKFLT, signal.SIGSEGV,
                  signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGABRT,
                  signal.SIGRTMIN, signal.SIGRTMAX]

cases = [
    ("q", ending(keys("q"), exits(0))),
    ("Ctrl+\\", ending(keys("\x1c"), exits(255))),
    ("SIGINT", ending(kill(signal.SIGINT), exits(255))),
    ("SIGQUIT", ending(kill(signal.SIGQUIT), exits(255))),
    ("I/O error", ending(keys("e"), exits(3))),
    ("abort", ending(keys("a"), killed(signal.SIGABRT))),
    ("q, no answers", ending(keys("q"), exits(0), {}, style=0)),
    # A cursor style that DECSCUSR does not take: the terminal's default is given back.
    ("q, cursor style out of range",
     ending(keys("q"), exits(0), dict(ANSWERS, cursor_style=99999999999), style=0)),
    ("SIGTERM, no answers", ending(kill(signal.SIGTERM), killed(signal.SIGTERM), {}, style=0)),
]
cases += [(signal.Signals(n).name, ending(kill(n), killed(n))) for n in ENDING_SIGNALS]


def then_q(action):
    def both(t):
        action(t)
        t.type("q")
    return both


# Started with SIGQUIT or SIGINT ignored (as some terminals start their shells): Ctrl+\ is still
# Ctrl+Break, the ignored signal sent from outside is not.
IGNORING_QUIT = dict(ANSWERS, ignored={signal.SIGQUIT})
IGNORING_INT = dict(ANSWERS, ignored={signal.SIGINT})
cases += [
    ("Ctrl+\\, SIGQUIT ignored at start", ending(keys("\x1c"), exits(255), IGNORING_QUIT)),
    ("SIGQUIT ignored at start", ending(then_q(kill(signal.SIGQUIT)), exits(0), IGNORING_QUIT)),
    ("SIGINT ignored at start", ending(then_q(kill(signal.SIGINT)), exits(0), IGNORING_INT)),
    ("Ctrl+\\, SIGINT ignored at start", ending(keys("\x1c"), exits(255), IGNORING_INT)),
]


def hang_up(blocked):
    def case(t):
        start(t, blocked=blocked, **ANSWERS)
        t.hang_up()
        assert t.wait_exit() == killed(signal.SIGHUP), "ended with %r" % (t.status,)
    return case


cases += [("hang-up", hang_up(())), ("hang-up, SIGHUP blocked", hang_up({signal.SIGHUP}))]


def stops_reading(answers, action, expected, limit):
    """A terminal that stops reading while the program floods the screen: the program goes on,
    and ends within the limit (seconds) after the action, with the terminal given back once it
    reads again."""
    def case(t):
        start(t, **answers)
        t.type("f")
        t.wait_for(lambda: t.shows("A" * 80) or t.shows("B" * 80), "the flood")
        t.reading = False
        t.settle_unread()
        begin = time.monotonic()
        action(t)
        status = t.wait_exit()
        took = time.monotonic() - begin
        assert status == expected, "ended with %r, not %r" % (status, expected)
        assert took < limit, "ended %.2f s after, not within %.1f s" % (took, limit)
        if t.master is not None:
            t.reading = True
            t.quiet(0.05)
            expect_given_back(t, answers.get("cursor_style") or 0, frame_cut=True)
    return case


# With the queries answered, little waits in the link; without, the link's buffer fills up.
NO_ATTRIBUTES = dict(ANSWERS, attributes=False)
cases += [
    ("Ctrl+\\, terminal not reading", stops_reading(ANSWERS, keys("\x1c"), exits(255), 1.0)),
    ("Ctrl+\\, terminal not reading, no device attributes",
     stops_reading(NO_ATTRIBUTES, keys("\x1c"), exits(255), 1.0)),
    ("SIGINT, terminal not reading", stops_reading(ANSWERS, kill(signal.SIGINT), exits(255), 1.0)),
    ("SIGTERM, terminal not reading",
     stops_reading(NO_ATTRIBUTES, kill(signal.SIGTERM), killed(signal.SIGTERM), 1.0)),
    ("hang-up, terminal not reading",
     stops_reading(NO_ATTRIBUTES, lambda t: t.hang_up(), killed(signal.SIGHUP), 1.0)),
]


def file_size_limit(t):
    start(t, **ANSWERS)
    t.signal(signal.SIGXFSZ)
    t.type("q")
    assert t.wait_exit() == exits(0), "SIGXFSZ ended it: %r" % (t.status,)


def stop_and_resume(stop):
    def case(t):
        start(t, **ANSWERS)
        raw = t.settings()
        t.type("z")
        t.wait_for(lambda: t.shows("Keys: 2C7A"))
        sets = t.palette_sets
        stop(t)
        t.wait_stopped()
        t.quiet(0.05)
        expect_given_back(t, 6)
        t.scribble()
        t.resume()
        t.wait_for(lambda: t.shows("Smoke test") and t.shows("Keys: 2C7A") and
                   t.shows("corner") and not t.shows("#"), "the whole screen again")
        assert t.settings() == raw, "not in raw mode again"
        assert t.palette_sets > sets and t.colours[1] == VGA_RED, "the palette is not set again"
        t.type("\r")
        t.wait_for(lambda: t.shows("Keys: 2C7A 1C0D"), "Enter as code 13")
        t.type("q")
        assert t.wait_exit() == exits(0)
        assert "2C1A" not in t.text(), "Ctrl+Z typed code 26"
    return case


def bell(t):
    start(t, **ANSWERS)
    t.type("b")
    t.wait_for(lambda: t.bells >= 1, "the bell")
    t.type("q")
    t.wait_exit()
    assert t.bells == 1, "%d bells for one" % t.bells


def cursor_sent_once(t):
    start(t, **ANSWERS)
    assert t.cursor_visible and t.cursor_style == 3, "a blinking underline: %r" % t.cursor_style
    # While the word "Blink" blinks twice the cursor stands where it is: the terminal blinks it.
    before = len(t.output)
    t.wait_for(lambda: t.output[before:].count(b"Blink") >= 2, "two blinks of the text")
    since = bytes(t.output[before:])
    assert b"\x1b[?25" not in since and b" q" not in since, "cursor sent again: %r" % since
    t.type("q")
    t.wait_exit()


def too_small(t):
    start(t)
    t.resize(60, 20)
    t.wait_for(lambda: t.shows("needs a terminal of 80x25; this one is 60x20") and
               t.shows("or press Ctrl+C to end"), "the notice")
    assert t.size_requests == [(80, 25)], t.size_requests
    # Keys typed while the screen cannot be seen are dropped, with the bell.
    t.type("xq")
    t.wait_for(lambda: t.bells >= 1, "the bell")
    t.resize(100, 30)
    t.wait_for(lambda: t.shows("corner") and t.shows("Keys:"), "the screen again")
    t.resize(60, 20)
    t.wait_for(lambda: t.shows("this one is 60x20"), "the notice again")
    assert t.size_requests == [(80, 25)], "asked again: %r" % t.size_requests
    t.resize(100, 30)
    t.wait_for(lambda: t.shows("corner"), "the screen once more")
    t.type("q")
    assert t.wait_exit() == exits(0)
    assert "2D78" not in t.text(), "a key typed while too small reached the program"


def too_small_ends(key):
    def case(t):
        start(t, **ANSWERS)
        t.resize(60, 20)
        t.wait_for(lambda: t.shows("this one is 60x20"), "the notice")
        t.type(key)
        assert t.wait_exit() == exits(255), t.status
        t.quiet(0.05)
        expect_given_back(t, 6)
    return case


def size_asked_for(t):
    t.honour_size_requests = True
    t.resize(80, 24)
    t.start([smoke])
    t.wait_for(lambda: t.shows("corner"), "the smoke screen, once the terminal has grown")
    assert t.size_requests == [(80, 25)] and (t.columns, t.rows) == (80, 25)
    t.type("q")
    assert t.wait_exit() == exits(0)


def colours(env, options, forms):
    def case(t):
        start(t, env=env, **options)
        t.type("q")
        t.wait_exit()
        assert t.sgr_forms == forms, "colour forms %r, not %r" % (t.sgr_forms, forms)
    return case


def palette_path(t):
    start(t, **ANSWERS)
    assert t.sgr_forms == {"16"}, t.sgr_forms
    # The entries of the colours on the screen, and no other but the check's (13 and 14); VGA
    # colour 4 is the terminal's 1.
    assert sorted(set(t.palette) - {13, 14}) == SMOKE_ENTRIES, sorted(t.palette)
    assert t.palette[1] == "rgb:aa/00/00", t.palette
    before = len(t.output)
    t.type("d")
    t.wait_for(lambda: t.palette.get(1) == "rgb:ff/a2/00", "the palette change")
    t.quiet(0.05)
    changed = bytes(t.output[before:])
    assert changed.count(b"\x1b]4;") == 1, changed
    assert b"Colour" not in changed, "cells of colour 4 drawn again"
    t.type("q")
    t.wait_exit()


def refused(env, message):
    def case(t):
        t.start([smoke], env=env, **ANSWERS)
        assert t.wait_exit() == exits(1)
        t.quiet(0.05)
        text = bytes(t.output).decode()
        assert "\x1b" not in text, "escape sequences sent: %r" % text
        assert text.count("\n") == 1 and message in text, repr(text)
        assert t.settings() == t.settings_before
    return case


def recorded_terminal(name):
    """The palette path where the recorded terminal shows a palette change, direct colours where
    it does not (it ignores changes, or answers no colours); its palette the same after the end
    as before; xterm told to refresh after a change; st, which takes the first entry of an OSC 4
    alone, given one entry an OSC 4."""
    answers = Answers.recorded(name)
    palette = answers.colours is not None and answers.sets != "none"

    def case(t):
        t.start([smoke], replies=name)
        t.wait_for(lambda: t.shows("corner"), "the smoke screen")
        t.type("d")
        t.wait_for(lambda: t.shows("Keys: 2064"), "the key")
        t.quiet(0.05)
        if palette:
            assert t.sgr_forms == {"16"}, "not on the palette path: %r" % t.sgr_forms
            assert t.colours[1] == (0xFFFF, 0xA2A2, 0), "the change is not shown: %r" % t.colours
            # The check changed two entries in one OSC 4 and put each back in one of its own.
            assert t.palette_changes[:3] == [2, 1, 1], t.palette_changes
            together = max(t.palette_changes[3:])
            assert (together == 1) == (answers.sets == "first"), t.palette_changes
            assert (t.refreshes > 0) == (name == "xterm"), "%d refreshes" % t.refreshes
        else:
            # No palette change but the check's, where the terminal answered colours.
            assert t.palette_changes in ([], [2, 1, 1]), t.palette_changes
            assert t.sgr_forms != {"16"} or answers.environment["TERM"] == "screen", t.sgr_forms
        t.type("q")
        assert t.wait_exit() == exits(0)
        t.quiet(0.05)
        if palette:
            assert t.colours == t.colours_before, "the palette is not given back"
            assert not t.palette_cells(), "cells left in palette colours: %r" % t.palette_cells()[:5]
    return case


cases += [("recorded " + name, recorded_terminal(name)) for name in sorted(RECORDED)]

cases += [
    ("SIGXFSZ ignored", file_size_limit),
    ("Ctrl+Z and fg", stop_and_resume(lambda t: t.type("\x1a"))),
    ("SIGTSTP and fg", stop_and_resume(lambda t: t.signal(signal.SIGTSTP))),
    ("bell", bell),
    ("cursor sent once", cursor_sent_once),
    ("too small", too_small),
    ("Ctrl+C while too small", too_small_ends("\x03")),
    ("Ctrl+\\ while too small", too_small_ends("\x1c")),
    ("too small, the size asked for", size_asked_for),
    ("palette path", palette_path),
    ("COLORTERM truecolor", colours({"COLORTERM": "truecolor"}, {}, {"direct"})),
    ("TERM xterm-256color", colours({}, {}, {"256"})),
    ("TERM linux", colours({"TERM": "linux"}, {}, {"16"})),
    # Terminfo says 8 colours; the terminal answers for its palette's entry 255.
    ("TERM xterm, 256 colours answered",
     colours({"TERM": "xterm", "COLORTERM": None}, {"replies": "konsole"}, {"256"})),
    ("TERM dumb", refused({"TERM": "dumb"}, "cannot move its cursor")),
    ("TERM vt52", refused({"TERM": "vt52"}, "has no ANSI colours")),
    ("TERM unset", refused({"TERM": None}, "TERM is not set")),
    # The C locale, named or not, is taken as UTF-8; a locale of another character set is not.
    ("no locale", colours({"LANG": None, "LC_CTYPE": None}, {}, {"256"})),
    ("LANG=C", colours({"LANG": "C", "LC_CTYPE": None}, {}, {"256"})),
    ("LANG=de_DE.ISO-8859-1", refused({"LANG": "de_DE.ISO-8859-1", "LC_CTYPE": None},
                                      "character set is ISO-8859-1, not UTF-8")),
]

sys.exit(run_cases(cases))
