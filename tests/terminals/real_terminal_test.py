#!/usr/bin/env python3
"""The requester or the info screen in a real terminal emulator under Xvfb, typed into with
xdotool and read from screenshots:

    real_terminal_test.py TERMINAL requester|infoscreen|ctrl-break PROGRAM HEADLESS

(ctrl-break: the requester, ended at its intro by Ctrl+\\, which is Ctrl+Break: exit code 255,
the terminal given back all the same; the terminal is started with SIGINT and SIGQUIT ignored,
as a script starts a job in the background, and kitty passes the ignored SIGQUIT on to the
programs it runs.)

- each screen shows the cell colours of the headless runner's snapshot of it: every cell that
  the snapshot shows in one colour (a space, a full block) within a tolerance; the cells whose
  glyph the terminal's font draws otherwise are counted and named, not failed;
- with no key typed for 10 s the intro (the info screen) stays as it is, nothing is written to
  DALVEK.REQ and the program goes on;
- after the end the screen that stays up keeps its colours, the palette (colours 0 to 15, as
  the terminal answers OSC 4) and the terminal settings (stty -g) are as before the start.
The cells that the program animates (the intro's title, the breathing field, the slogan) are
those that change between the headless snapshots of one screen; they are left out.
"""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_terminal  # noqa: E402

TOLERANCE = 24  # of 255 in each of red, green and blue
STRAY_CELLS = 2  # solid cells that may differ: the terminal's cursor, a cell at the edge
NO_KEY_WINDOW = 10.0  # seconds
HEADLESS_CELL = (9, 16)  # a cell of the snapshot: the VGA's 720x400 text mode

# The headless run for each program: its key script, and for each screen the frames whose
# snapshots show it (steady but for the animated cells); what stays after the end is the last.
RUNS = {
    "requester": ('@700 " " @1300 Esc @2200 #1',
                  {"intro": range(430, 700, 40), "form": range(1100, 1300, 20),
                   "closing": ["end"]}),
    "infoscreen": ('@1000 "x" @1400 #1', {"info": range(400, 1000, 40), "end": ["end"]}),
}
RUNS["ctrl-break"] = RUNS["requester"]


class Expected:
    """What a screen's cells show in the headless snapshots: for each cell, its one colour
    when the snapshot draws it in one colour, else the colours of its glyph; the animated
    cells apart."""

    def __init__(self, snapshots, shown=lambda rgb: rgb):
        images = [x_terminal.Image.from_png(p) for p in snapshots]
        width, height = HEADLESS_CELL
        self.solid, self.glyph, self.animated = {}, {}, set()
        for r in range(25):
            for c in range(80):
                looks = [frozenset(shown(im.at(c * width + x, r * height + y))
                                   for y in range(height // 4, height - height // 4)
                                   for x in range(width // 4, width - width // 4))
                         for im in images]
                if any(look != looks[0] for look in looks):
                    self.animated.add((r, c))
                elif len(looks[0]) == 1:
                    self.solid[(r, c)] = next(iter(looks[0]))
                else:
                    self.glyph[(r, c)] = looks[0]


def near(a, b):
    return all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))


def compare(expected, colours):
    """(solid cells that differ, glyph cells that show none of their glyph's colours)."""
    wrong = [(cell, colour, colours[cell[0]][cell[1]])
             for cell, colour in sorted(expected.solid.items())
             if not near(colour, colours[cell[0]][cell[1]])]
    font = [cell for cell, looks in sorted(expected.glyph.items())
            if not any(near(colour, colours[cell[0]][cell[1]]) for colour in looks)]
    return wrong, font


def describe(wrong):
    return ", ".join("row %d column %d #%02x%02x%02x for #%02x%02x%02x" %
                     ((r + 1, c + 1) + seen + want) for (r, c), want, seen in wrong[:8]) + \
        (" and %d more" % (len(wrong) - 8) if len(wrong) > 8 else "")


class Case:
    def __init__(self, terminal, program_name, program, headless):
        self.terminal, self.name = terminal, program_name
        self.program, self.headless = program, headless
        self.s = x_terminal.Session(terminal)
        self.expected = {}

    def headless_screens(self):
        keys, screens = RUNS[self.name]
        argv = [self.headless, "--key-script", keys]
        for screen, frames in screens.items():
            for frame in frames:
                argv += ["--snapshot", "%s:%s" % (frame, self.s.path("%s-%s.png" % (screen,
                                                                                    frame)))]
        drive = self.s.path("headless")
        os.mkdir(drive)
        subprocess.run(argv, cwd=drive, check=True, stdout=subprocess.DEVNULL)
        # A terminal of 256 colours is held to the nearest of them.
        shown = x_terminal.nearest_256 if self.terminal in x_terminal.COLOURS_256 else None
        cache = {}

        def look(rgb):
            if rgb not in cache:
                cache[rgb] = shown(rgb) if shown else rgb
            return cache[rgb]

        for screen, frames in screens.items():
            self.expected[screen] = Expected([self.s.path("%s-%s.png" % (screen, f))
                                              for f in frames], look)

    def start(self):
        s = self.s
        s.start_x()
        os.mkdir(s.path("drive"))
        probe = x_terminal.PROBE
        # The palette and the settings before and after, then the exit code: "done" last.
        with open(s.path("run.sh"), "w") as out:
            out.write('cd "{w}/drive"\n'
                      'python3 "{p}" grid ../grid\n'
                      'python3 "{p}" palette ../palette-before\n'
                      'stty -g > ../stty-before\n'
                      '"{program}"\n'
                      'echo $? > ../code\n'
                      'stty -g > ../stty-after\n'
                      'python3 "{p}" palette ../palette-after\n'
                      'touch ../done\n'
                      'exec sleep 600\n'.format(w=s.work, p=probe, program=self.program))
        ignored = (signal.SIGINT, signal.SIGQUIT) if self.name == "ctrl-break" else ()
        s.start_terminal(s.path("run.sh"), ignored)
        s.find_grid()

    def shows(self, screen):
        """Waits until the terminal shows the screen; gives the cell colours it shows."""
        expected = self.expected[screen]
        last = [None]

        previous = [None]

        def still(colours):
            return [[None if (r, c) in expected.animated else colours[r][c] for c in range(80)]
                    for r in range(25)]

        # Shown once it matches and has stopped changing (a fade has ended), but for the
        # animated cells.
        def matches():
            colours = self.s.grid.colours(self.s.screenshot())
            last[0] = compare(expected, colours)
            steady = still(colours) == previous[0]
            previous[0] = still(colours)
            return colours if steady and len(last[0][0]) <= STRAY_CELLS else None

        try:
            colours = self.s.wait_for(matches, "the %s" % screen)
        except AssertionError as error:
            wrong = last[0][0] if last[0] else []
            raise AssertionError("%s\n  %d of %d cells in other colours than the snapshot's: %s"
                                 % (error, len(wrong), len(expected.solid), describe(wrong)))
        self.report(screen, last[0][1])
        return colours

    def report(self, screen, font):
        expected = self.expected[screen.split()[0]]
        print("%s %s: %s shown; %d solid cells compared, %d animated left out; %d of %d glyph "
              "cells show neither of their colours in this terminal's font%s" %
              (self.terminal, self.name, screen, len(expected.solid), len(expected.animated),
               len(font), len(expected.glyph),
               (": " + " ".join("%d,%d" % (r + 1, c + 1) for r, c in font[:12]) +
                (" ..." if len(font) > 12 else "")) if font else ""), flush=True)

    def still_after_end(self, screen):
        """The screen that stays up keeps its colours once the program has given back the
        terminal."""
        self.s.wait_file("done", "the program's end")
        colours = self.s.steady_colours()
        wrong, font = compare(self.expected[screen], colours)
        assert len(wrong) <= STRAY_CELLS, \
            "after the end the %s shows other colours (%d cells; screen: %s): %s" % \
            (screen, len(wrong), self.s.screenshot_file("after-end.png"), describe(wrong))
        self.report(screen + " after the end", font)

    def no_key_window(self, screen, first):
        """For 10 s without a key: the screen as it was, no request file, the program on."""
        animated = self.expected[screen].animated
        deadline = time.monotonic() + NO_KEY_WINDOW
        # A change counts when two screenshots in a row show it: a terminal that repaints its
        # window after each palette change may be caught half way.
        seen_before = set()
        while time.monotonic() < deadline:
            colours = self.s.grid.colours(self.s.screenshot())
            now = {(r, c) for r in range(25) for c in range(80)
                   if (r, c) not in animated and not near(colours[r][c], first[r][c])}
            changed, seen_before = sorted(now & seen_before), now
            assert len(changed) <= STRAY_CELLS, \
                "the %s changed with no key typed (screen: %s): %s" % \
                (screen, self.s.screenshot_file("changed.png"),
                 ", ".join("%d,%d #%02x%02x%02x for #%02x%02x%02x" %
                           ((r + 1, c + 1) + colours[r][c] + first[r][c])
                           for r, c in changed[:8]))
            assert not os.path.exists(self.s.path("drive/DALVEK.REQ")), \
                "DALVEK.REQ written with no key typed: %r" % open(
                    self.s.path("drive/DALVEK.REQ"), "rb").read()[:200]
            assert not os.path.exists(self.s.path("code")), \
                "the program ended with no key typed (exit code %s; screen: %s)" % \
                (open(self.s.path("code")).read().strip(), self.s.screenshot_file("ended.png"))

    def given_back(self, code="0"):
        s = self.s
        ended = open(s.path("code")).read().strip()
        assert ended == code, "exit code %s, not %s" % (ended, code)
        before, after = (open(s.path("stty-" + w)).read().strip() for w in ("before", "after"))
        assert before == after, "terminal settings changed: %s -> %s" % (before, after)
        before, after = (open(s.path("palette-" + w)).read().split("\n")
                         for w in ("before", "after"))
        changed = [b + " -> " + a.split()[1] for b, a in zip(before, after) if a != b]
        assert not changed, "the palette not given back: %s" % "; ".join(changed)

    def requester(self):
        first = self.shows("intro")
        self.no_key_window("intro", first)
        self.s.key("space")
        self.shows("form")
        # The closing screen stays up after the end, when it is checked: the program may end
        # before a screenshot catches it running.
        self.s.key("Escape")
        self.still_after_end("closing")
        self.given_back()
        assert os.path.exists(self.s.path("drive/DALVEK.REQ")), "no DALVEK.REQ after Esc"

    def ctrl_break(self):
        self.shows("intro")
        self.s.key("ctrl+backslash")
        self.s.wait_file("done", "the program's end after Ctrl+\\")
        self.given_back(code="255")
        assert not os.path.exists(self.s.path("drive/DALVEK.REQ")), "DALVEK.REQ after Ctrl+Break"

    def infoscreen(self):
        first = self.shows("info")
        self.no_key_window("info", first)
        self.s.key("x")
        self.still_after_end("end")
        self.given_back()

    def run(self):
        failed = True
        try:
            self.headless_screens()
            self.start()
            getattr(self, self.name.replace("-", "_"))()
            failed = False
        finally:
            self.s.close(failed)


def main():
    terminal, name, program, headless = sys.argv[1:5]
    started = time.monotonic()
    try:
        Case(terminal, name, os.path.abspath(program), os.path.abspath(headless)).run()
    except AssertionError as error:
        print("FAIL: %s %s: %s" % (terminal, name, error), flush=True)
        return 1
    print("PASS: %s %s in %.1f s" % (terminal, name, time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
