#!/usr/bin/env python3
"""Records what real terminal emulators answer: to the queries that the terminal front end sends
at start, to its palette check, and to a palette reset, each terminal under an Xvfb of its own.
The pseudo-terminal tests answer as the recordings say (tests/host/terminal_replies.json).

    record_terminal_replies.py OUTPUT.json [NAME ...]

NAME is one of the terminals below (all of them when none is given); a terminal that is not
installed or does not start is left out with a line on standard error. Run by hand, not by the
test suite: the recordings are kept with the tests.
"""

import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import tty

# The queries of the probe at start, as the front end sends them.
START = "".join("\x1b]4;%d;?\x1b\\" % entry for entry in (*range(16), 255)) + \
    "\x1b[>q\x1bP$q q\x1b\\\x1b[?2026$p\x1b[c"
# Its palette check: two entries changed in one OSC 4, asked back (and a DA1 to end on).
CHECK = "\x1b]4;13;rgb:12/34/56;14;rgb:65/43/21\x1b\\\x1b]4;13;?\x1b\\\x1b]4;14;?\x1b\\\x1b[c"
# Whether the palette comes back by OSC 104 alone, and by OSC 104 for one entry.
RESET_ALL = "\x1b]104\x1b\\\x1b]4;13;?\x1b\\\x1b]4;14;?\x1b\\\x1b[c"
RESET_ONE = "\x1b]4;12;rgb:ab/cd/ef\x1b\\\x1b]104;12\x1b\\\x1b]4;12;?\x1b\\\x1b[c"

# How each terminal runs a command, and its Debian package.
TERMINALS = {
    "xterm": ("xterm", ["xterm", "-e"]),
    "rxvt-unicode": ("rxvt-unicode", ["urxvt", "-e"]),
    "st": ("stterm", ["stterm", "-e"]),
    "mlterm": ("mlterm", ["mlterm", "-e"]),
    "kitty": ("kitty", ["kitty"]),
    "alacritty": ("alacritty", ["alacritty", "-e"]),
    "vte": ("xfce4-terminal", ["xfce4-terminal", "--disable-server", "-x"]),
    "konsole": ("konsole", ["konsole", "--separate", "-e"]),
    "tmux": ("tmux", ["xterm", "-e", "tmux", "-L", "record-replies", "-f", "/dev/null",
                      "new-session"]),
    "screen": ("screen", ["xterm", "-e", "screen", "-S", "record-replies", "-c", "/dev/null"]),
}


def probe(output):
    """Inside the terminal: sends each set of queries and keeps what comes back, read by read."""
    fd = os.open("/dev/tty", os.O_RDWR)
    saved = termios.tcgetattr(fd)
    tty.setraw(fd)
    recorded = {}
    try:
        for name, queries in (("start", START), ("check", CHECK), ("reset_all", RESET_ALL),
                              ("reset_one", RESET_ONE)):
            os.write(fd, queries.encode())
            reads, began = [], time.monotonic()
            # Until DA1's reply and a quiet 0.3 s after it, at most 3 s.
            quiet_from = None
            while time.monotonic() - began < 3:
                if quiet_from and time.monotonic() - quiet_from > 0.3:
                    break
                if select.select([fd], [], [], 0.05)[0]:
                    data = os.read(fd, 4096).decode("latin-1")
                    reads.append([round(time.monotonic() - began, 4), data])
                    if "".join(r[1] for r in reads).rstrip().endswith("c"):
                        quiet_from = time.monotonic()
            recorded[name] = reads
        os.write(fd, b"\x1b]4;13;?\x1b\\")  # nothing more is recorded: the terminal closes
    finally:
        termios.tcsetattr(fd, termios.TCSADRAIN, saved)
    recorded["environment"] = {k: os.environ.get(k) for k in ("TERM", "COLORTERM")}
    with open(output, "w") as f:
        json.dump(recorded, f)


def record(name, work):
    package, command = TERMINALS[name]
    if shutil.which(command[0]) is None:
        print("%s: not installed" % name, file=sys.stderr)
        return None
    version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package],
                             capture_output=True, text=True).stdout
    display = ":%d" % (90 + list(TERMINALS).index(name))
    server = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    output = os.path.join(work, name + ".json")
    try:
        time.sleep(1)
        env = dict(os.environ, DISPLAY=display, LIBGL_ALWAYS_SOFTWARE="1",
                   XDG_RUNTIME_DIR=work)
        subprocess.run(command + [sys.executable, os.path.abspath(__file__), "--probe", output],
                       env=env, timeout=60, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        pass
    finally:
        server.terminate()
        server.wait()
    if not os.path.exists(output):
        print("%s: did not start" % name, file=sys.stderr)
        return None
    with open(output) as f:
        recorded = json.load(f)
    recorded["recorded from"] = "%s %s (Debian), under Xvfb" % (package, version)
    if name in ("tmux", "screen"):
        recorded["recorded from"] += ", inside xterm"
    return recorded


def main():
    if sys.argv[1] == "--probe":
        probe(sys.argv[2])
        return
    names = sys.argv[2:] or list(TERMINALS)
    with tempfile.TemporaryDirectory() as work:
        recordings = {name: record(name, work) for name in names}
    with open(sys.argv[1], "w") as f:
        json.dump({k: v for k, v in recordings.items() if v}, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
