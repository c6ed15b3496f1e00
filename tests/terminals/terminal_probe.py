#!/usr/bin/env python3
"""Asks the terminal it runs in, in raw mode, and writes down what it answers.

    terminal_probe.py palette FILE        colours 0 to 15 of its palette, as OSC 4 answers them
    terminal_probe.py grid MARKER         two cells in colour 1 (a red), at the top left and the
                                          bottom right, for a screenshot to find the cells by;
                                          MARKER is written when they show; a key ends it
    terminal_probe.py answers FILE MARKER what it answers to each query a terminal front end
                                          asks, and whether a palette change takes effect:
                                          at each step MARKER.N is written and a key goes on

Each query is asked alone with DA1 after it: every terminal answers DA1, so whatever comes
before that answer is the query's answer, and no answer at all is told from a late one.
Answers are written with C escapes (\\e, \\a, \\\\, \\xNN); "none" where nothing came.
"""

import os
import re
import select
import sys
import termios
import time
import tty

DA1 = b"\x1b[c"
DA1_ANSWER = re.compile(rb"\x1b\[\?[0-9;]*c")
WAIT = 3.0  # seconds for an answer, far more than any terminal under test takes
TEST_COLOUR = "rgb:1212/3434/5656"

# What a terminal front end asks, each by the name the answers file gives it.
QUERIES = [
    ("DA1", DA1),
    ("DA2", b"\x1b[>c"),
    ("XTVERSION", b"\x1b[>0q"),
    ("DECRQM-2026", b"\x1b[?2026$p"),
    ("DECRQSS-cursor-style", b"\x1bP$q q\x1b\\"),
    ("DECRQSS-SGR", b"\x1bP$qm\x1b\\"),
    ("OSC4-0-ST", b"\x1b]4;0;?\x1b\\"),
    ("OSC4-0-BEL", b"\x1b]4;0;?\x07"),
    ("OSC4-1-and-9", b"\x1b]4;1;?;9;?\x1b\\"),
    ("OSC10-foreground", b"\x1b]10;?\x1b\\"),
    ("OSC11-background", b"\x1b]11;?\x1b\\"),
    ("XTWINOPS-size-chars", b"\x1b[18t"),
    ("TERMINAL-FRONT-END-START", b"\x1b]4;0;?\x1b\\\x1bP$q q\x1b\\\x1b[?2026$p\x1b[>0q"),
]


def escaped(data):
    out = []
    for b in data:
        if b == 0x1B:
            out.append("\\e")
        elif b == 0x07:
            out.append("\\a")
        elif b == 0x5C:
            out.append("\\\\")
        elif b < 0x20 or b >= 0x7F:
            out.append("\\x%02x" % b)
        else:
            out.append(chr(b))
    return "".join(out)


class Tty:
    def __init__(self):
        self.fd = os.open("/dev/tty", os.O_RDWR)
        self.saved = termios.tcgetattr(self.fd)
        tty.setraw(self.fd)
        self.pending = b""

    def close(self):
        termios.tcsetattr(self.fd, termios.TCSAFLUSH, self.saved)
        os.close(self.fd)

    def write(self, data):
        os.write(self.fd, data)

    def read_until(self, pattern, limit=WAIT):
        """The bytes up to the end of the first match of pattern; None when it never comes."""
        deadline = time.monotonic() + limit
        while True:
            found = pattern.search(self.pending)
            if found:
                data, self.pending = self.pending[:found.end()], self.pending[found.end():]
                return data
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                return None
            self.pending += os.read(self.fd, 4096)

    def ask(self, query):
        """What the terminal answers to query: the bytes before DA1's answer."""
        self.pending = b""
        self.write(query if query == DA1 else query + DA1)
        data = self.read_until(DA1_ANSWER)
        if data is None:
            return None
        if query == DA1:
            return data
        return data[:DA1_ANSWER.search(data).start()]

    def key(self):
        self.pending = b""
        select.select([self.fd], [], [])
        os.read(self.fd, 64)


def colour(answer):
    found = re.search(rb"rgb:([0-9a-fA-F/]+)", answer or b"")
    return "rgb:" + found.group(1).decode() if found else "none"


def palette(t, path):
    with open(path, "w") as out:
        for entry in range(16):
            out.write("%d %s\n" % (entry, colour(t.ask(b"\x1b]4;%d;?\x1b\\" % entry))))


def grid(t, marker):
    t.write(b"\x1b[?25l\x1b[H\x1b[2J\x1b[41m \x1b[25;80H \x1b[m\x1b[H")
    t.ask(DA1)  # all drawn before the marker
    open(marker, "w").close()
    t.key()
    t.write(b"\x1b[H\x1b[2J\x1b[?25h")


def answers(t, path, marker):
    lines = []
    for name, query in QUERIES:
        answer = t.ask(query)
        lines.append("%s: %s => %s" % (name, escaped(query),
                                       "none" if answer is None else escaped(answer)))

    # Whether a change of colour 1 takes effect: rows of cells in colour 1 before and after
    # each change, for the screenshot at each marker; the recorder notes the colours it saw.
    def entry_1():
        return colour(t.ask(b"\x1b]4;1;?\x1b\\"))

    def draw(row):
        t.write(b"\x1b[%d;1H\x1b[41m%s\x1b[m" % (row, b" " * 20))
        t.ask(DA1)

    step = [0]

    def shown(what):
        step[0] += 1
        lines.append("step %d: %s; colour 1 answered: %s" % (step[0], what, entry_1()))
        with open("%s.%d" % (marker, step[0]), "w") as out:
            out.write(what + "\n")
        t.key()

    t.write(b"\x1b[?25l\x1b[H\x1b[2J")
    original = entry_1()
    draw(1)
    shown("row 1 drawn in colour 1 as the terminal has it")
    t.write(b"\x1b]4;1;%s\x1b\\" % TEST_COLOUR.encode())
    draw(2)
    shown("colour 1 set to %s, row 2 drawn after it" % TEST_COLOUR)
    t.write(b"\x1b]104\x1b\\")
    draw(3)
    shown("bare OSC 104, row 3 drawn after it")
    t.write(b"\x1b]4;1;%s\x1b\\\x1b]104;1\x1b\\" % TEST_COLOUR.encode())
    draw(4)
    shown("colour 1 set again, then OSC 104;1, row 4 drawn after it")
    if original != "none":
        t.write(b"\x1b]4;1;%s\x1b\\" % original.encode())
    draw(5)
    shown("colour 1 set back to its answer %s with OSC 4, row 5 drawn after it" % original)
    t.write(b"\x1b[H\x1b[2J\x1b[?25h")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def main():
    mode = sys.argv[1]
    t = Tty()
    try:
        if mode == "palette":
            palette(t, sys.argv[2])
        elif mode == "grid":
            grid(t, sys.argv[2])
        elif mode == "answers":
            answers(t, sys.argv[2], sys.argv[3])
    finally:
        t.close()


if __name__ == "__main__":
    main()
