"""A terminal of our own for the tests of the terminal front end.

It runs a program in a pseudo-terminal as an interactive shell would (in a process group of its
own, in the foreground, stopped and continued by job control), keeps a model of the screen and
of its 16-colour palette from what the program writes, answers the queries a terminal answers
(DA1 always; OSC 4 colour queries, XTVERSION, DECRQSS for the cursor style and DECRQM for mode
2026 where it is asked to, or as a real terminal answered them in host/terminal_replies.json, late,
split or out of order where asked), and records what a program must give back: the settings,
the cursor's visibility and style, the palette, and synchronized output. Every wait is on that
state, with a time limit, never a fixed sleep.

    def case(t):
        t.start([program], palette=True)
        t.wait_for(lambda: t.shows("Smoke test"))
    sys.exit(run_cases([("name", case)]))
"""

import fcntl
import json
import os
import re
import resource
import select
import signal
import struct
import sys
import termios
import time
import traceback

LIMIT = 10.0  # seconds that any one wait may take

_SGR_FORMS = (("direct", re.compile(r"(?:^|;)[34]8;2;")),
              ("256", re.compile(r"(?:^|;)[34]8;5;")))

# What real terminals answered, recorded from them (host/record_terminal_replies.py).
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "host",
                       "terminal_replies.json")) as _recorded:
    RECORDED = json.load(_recorded)

# xterm's 16 colours: the palette of the terminal that answers as we ask it to.
_XTERM_COLOURS = ["rgb:0000/0000/0000", "rgb:cdcd/0000/0000", "rgb:0000/cdcd/0000",
                  "rgb:cdcd/cdcd/0000", "rgb:0000/0000/eeee", "rgb:cdcd/0000/cdcd",
                  "rgb:0000/cdcd/cdcd", "rgb:e5e5/e5e5/e5e5", "rgb:7f7f/7f7f/7f7f",
                  "rgb:ffff/0000/0000", "rgb:0000/ffff/0000", "rgb:ffff/ffff/0000",
                  "rgb:5c5c/5c5c/ffff", "rgb:ffff/0000/ffff", "rgb:0000/ffff/ffff",
                  "rgb:ffff/ffff/ffff"]


def _colour(text):
    """An X11 colour "rgb:R/G/B" (1 to 4 hex digits each) as three 16-bit values; None for any
    other text."""
    match = re.fullmatch(r"rgb:([0-9a-fA-F]{1,4})/([0-9a-fA-F]{1,4})/([0-9a-fA-F]{1,4})", text)
    if not match:
        return None
    return tuple(int(v, 16) * 0xFFFF // (16 ** len(v) - 1) for v in match.groups())


class Answers:
    """How a terminal answers and what it does with palette changes."""

    def __init__(self, palette=False, cursor_style=None, sync=False):
        self.colours = [_colour(c) for c in _XTERM_COLOURS] if palette else None
        self.colour_255 = _colour("rgb:eeee/eeee/eeee") if palette else None
        self.colour_end = "\x1b\\"
        self.sets = "all"  # the pairs of an OSC 4 that take effect: "all", "first" or "none"
        self.resets_all = self.resets_one = True  # OSC 104 and OSC 104 ; N
        self.version = None
        self.cursor_style = ("\x1bP0$r\x1b\\" if cursor_style is None
                             else "\x1bP1$r%d q\x1b\\" % cursor_style)
        self.mode_2026 = "\x1b[?2026;%d$y" % (2 if sync else 0)
        self.da1 = "\x1b[?62;22c"
        self.environment = {}

    @classmethod
    def recorded(cls, name):
        """As the real terminal answered in its recording."""
        recording = RECORDED[name]
        text = {part: "".join(data for _, data in recording[part])
                for part in ("start", "check", "reset_all", "reset_one")}
        answers = cls()
        colour = re.compile(r"\x1b\]4;(\d+);(rgb:[0-9a-f/]+)(\x1b\\|\x07|\x1b)")
        found = {int(n): (_colour(c), end) for n, c, end in colour.findall(text["start"])}
        answers.colour_255 = found.pop(255, (None,))[0]
        if len(found) == 16:
            answers.colours = [found[n][0] for n in range(16)]
            answers.colour_end = found[0][1]
            changed = {int(n): _colour(c) for n, c, _ in colour.findall(text["check"])}
            answers.sets = ("all" if changed.get(14) == _colour("rgb:65/43/21") else
                            "first" if changed.get(13) == _colour("rgb:12/34/56") else "none")
            after = {int(n): _colour(c) for n, c, _ in colour.findall(text["reset_all"])}
            answers.resets_all = after.get(13) == answers.colours[13]
            after = {int(n): _colour(c) for n, c, _ in colour.findall(text["reset_one"])}
            answers.resets_one = after.get(12) == answers.colours[12]
        else:
            answers.colours = None

        def one(pattern):
            match = re.search(pattern, text["start"])
            return match.group(0) if match else None
        answers.version = one(r"\x1bP>\|[^\x1b]*\x1b\\")
        answers.cursor_style = one(r"\x1bP[01]\$r[^\x1b]*\x1b\\")
        answers.mode_2026 = one(r"\x1b\[\?2026;\d\$y")
        answers.da1 = one(r"\x1b\[\?[\d;]*c")
        answers.environment = {k: v for k, v in recording["environment"].items()}
        return answers


class Terminal:
    def __init__(self, columns=80, rows=25):
        self.columns, self.rows = columns, rows
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
        self._set_size()
        self.pid = None
        self.status = None  # ("exit", code) or ("signal", number) once the program has ended
        self.stopped = False
        self.output = bytearray()  # all that the program wrote
        self._pending = b""  # an escape sequence or UTF-8 character not yet complete
        self.screen = [[" "] * columns for _ in range(rows)]
        self.pens = [[""] * columns for _ in range(rows)]  # the SGR parameters of each cell
        self.row = self.column = 0
        self.wrap = False
        self.pen = ""
        self.sgr_forms = set()  # "direct", "256", "16": the colour forms the program used
        self.cursor_visible = True
        self.cursor_style = None  # the last DECSCUSR parameter, None before the first
        self.answers = Answers()
        self.colours = None  # the palette's 16 colours as 16-bit triples, None without one
        self.colours_before = None
        self.palette = {}  # entry: "rgb:..", as last set by OSC 4
        self.palette_sets = 0  # OSC 4 changes, one per entry
        self.palette_changes = []  # the entries that each OSC 4 that changes entries changes
        self.palette_resets = 0  # OSC 104
        self.refreshes = 0  # CSI 7 t
        self.sync_depth = 0
        self.sync_frames = 0
        self.stray_sync_ends = 0  # CSI ? 2026 l outside a frame
        self.bells = 0
        self.size_requests = []  # (columns, rows) asked for with XTWINOPS 8
        self.honour_size_requests = False
        # The link to the program: whether this terminal reads what it writes, and at most how
        # many bytes a second (None: as fast as it comes).
        self.reading = True
        self.read_rate = None
        self._allowance, self._allowance_time = 0.0, time.monotonic()
        self.reply_delay = 0.0
        self.reply_split = 0
        self.reply_reorder = False
        # (when, bytes, whether they go on a reply begun) of the replies still to send
        self._outbox = []
        self.last_reply = None  # when the last reply went out

    # --- the program -------------------------------------------------------------------------

    def start(self, argv, env=None, cwd=None, palette=False, cursor_style=None, sync=False,
              attributes=True, blocked=(), ignored=(), replies=None, delay=0.0, split=0,
              reorder=False):
        """Runs argv in the foreground. palette: answer the OSC 4 queries with a palette whose
        changes take effect; cursor_style: the DECSCUSR parameter to answer DECRQSS with (None:
        no valid answer); sync: mode 2026 known; attributes: answer DA1. replies: answer as that
        recorded terminal did instead, with its TERM and COLORTERM. delay: seconds before a reply
        goes out; split: a reply goes out in parts of that many bytes; reorder: DA1 is answered
        at once, the rest after the delay. env adds to or, with None, removes from
        TERM=xterm-256color LANG=C.UTF-8 and the rest of ours; blocked and ignored: signals the
        program starts with blocked or ignored."""
        self.answers = (Answers.recorded(replies) if replies else
                        Answers(palette, cursor_style, sync))
        if not attributes:
            self.answers.da1 = ""
        self.colours = list(self.answers.colours) if self.answers.colours else None
        self.colours_before = list(self.colours) if self.colours else None
        self.reply_delay, self.reply_split, self.reply_reorder = delay, split, reorder
        environment = {k: v for k, v in os.environ.items() if k not in ("COLORTERM", "TERM")}
        environment.update(TERM="xterm-256color", LANG="C.UTF-8")
        environment.update({k: v for k, v in self.answers.environment.items() if v})
        environment.pop("LC_ALL", None)
        for key, value in (env or {}).items():
            if value is None:
                environment.pop(key, None)
            else:
                environment[key] = value
        self.settings_before = self.settings()
        pid = os.fork()
        if pid == 0:
            try:
                os.setpgid(0, 0)
                os.tcsetpgrp(self.slave, os.getpid())
                # Every signal at its default, as a shell starts a program (Python ignores
                # SIGPIPE and SIGXFSZ, and this process job control's signals).
                for number in signal.valid_signals():
                    if number not in (signal.SIGKILL, signal.SIGSTOP):
                        signal.signal(number, signal.SIG_IGN if number in ignored else
                                      signal.SIG_DFL)
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                os.close(self.master)
                if cwd:
                    os.chdir(cwd)
                signal.pthread_sigmask(signal.SIG_SETMASK, set(blocked))
                os.execve(argv[0], argv, environment)
            finally:
                os._exit(127)
        try:
            os.setpgid(pid, pid)  # also here, so that it holds before tcsetpgrp
        except OSError:
            pass  # the child has set it and gone on to exec
        os.tcsetpgrp(self.slave, pid)
        self.pid = pid

    def type(self, data):
        # A terminal sends a key after the reply it is sending, not into it: the rest of a
        # reply begun goes first.
        while self._outbox and self._outbox[0][2]:
            _, part, _ = self._outbox.pop(0)
            os.write(self.master, part)
        os.write(self.master, data.encode() if isinstance(data, str) else data)

    def signal(self, number):
        os.kill(self.pid, number)

    def resize(self, columns, rows):
        self.columns, self.rows = columns, rows
        self._set_size()  # the kernel sends SIGWINCH to the foreground

    def hang_up(self):
        """The terminal goes away: the program's reads and writes fail from now on."""
        os.close(self.master)
        self.master = None

    def settings(self):
        return termios.tcgetattr(self.slave)

    def wait_exit(self):
        self.wait_for(lambda: self.status is not None, "the program to end")
        return self.status

    def wait_stopped(self):
        """Waits for the program to stop, and takes the terminal back as a shell does."""
        self.wait_for(lambda: self.stopped, "the program to stop")
        os.tcsetpgrp(self.slave, os.getpgrp())

    def resume(self):
        """As the shell's fg: the program in the foreground again, continued."""
        self.stopped = False
        os.tcsetpgrp(self.slave, self.pid)
        os.kill(-self.pid, signal.SIGCONT)

    def pending_input(self):
        """The input that waits unread in the terminal, once the program has ended, as the
        shell, in the foreground again, reads it."""
        os.tcsetpgrp(self.slave, os.getpgrp())
        attributes = self.settings()
        attributes[3] &= ~termios.ICANON
        attributes[6][termios.VMIN] = 0
        attributes[6][termios.VTIME] = 0
        termios.tcsetattr(self.slave, termios.TCSANOW, attributes)
        data = b""
        while select.select([self.slave], [], [], 0.2)[0]:
            chunk = os.read(self.slave, 1024)
            if not chunk:
                break
            data += chunk
        return data

    # --- waiting -----------------------------------------------------------------------------

    def wait_for(self, condition, what="the screen", limit=LIMIT):
        deadline = time.monotonic() + limit
        while not condition():
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("waited %.0f s for %s; the screen:\n%s" %
                                     (limit, what, self.text()))
            self.pump(min(left, 0.05))

    def unread(self):
        """The bytes that the program wrote and this terminal has not read (those in the
        pseudo-terminal's line discipline)."""
        return struct.unpack("i", fcntl.ioctl(self.master, termios.FIONREAD, b"\0" * 4))[0]

    def settle_unread(self, seconds=0.5):
        """Waits, not reading, until the program has written something that this terminal has
        not read, and then no more for that long."""
        last, since = -1, time.monotonic()
        deadline = since + LIMIT
        while True:
            unread = self.unread()
            if unread != last:
                last, since = unread, time.monotonic()
            elif unread > 0 and time.monotonic() - since >= seconds:
                return
            if time.monotonic() > deadline:
                raise AssertionError("the unread output never settled")
            self.pump(0.02)

    def pump(self, timeout):
        """Reads what the program wrote (as fast as the link lets it), answering its queries,
        and notes its end or stop."""
        self._send_replies()
        if self._outbox:
            timeout = max(0, min(timeout, self._outbox[0][0] - time.monotonic()))
        if self.master is not None and self.reading and \
                select.select([self.master], [], [], timeout)[0]:
            limit = 65536
            if self.read_rate:
                # A link of that rate: it lets through what the time since the last read allows,
                # up to a fiftieth of a second's worth, and the reader waits for a byte's worth.
                now = time.monotonic()
                self._allowance = min(self._allowance + (now - self._allowance_time) *
                                      self.read_rate, self.read_rate / 50)
                self._allowance_time = now
                limit = int(self._allowance)
                if limit < 1:
                    time.sleep((1 - self._allowance) / self.read_rate)
            if limit >= 1:
                try:
                    data = os.read(self.master, limit)
                except OSError:
                    data = b""
                self._allowance -= len(data)
                self.output += data
                self._feed(self._pending + data)
        elif self.master is None or not self.reading:
            time.sleep(timeout)
        if self.pid is not None and self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG | os.WUNTRACED)
            if pid and os.WIFSTOPPED(status):
                self.stopped = True
            elif pid and os.WIFEXITED(status):
                self.status = ("exit", os.WEXITSTATUS(status))
            elif pid and os.WIFSIGNALED(status):
                self.status = ("signal", os.WTERMSIG(status))

    def quiet(self, seconds):
        """Reads on until the program has written nothing for that long."""
        last = len(self.output)
        deadline = time.monotonic() + LIMIT
        quiet_since = time.monotonic()
        while time.monotonic() - quiet_since < seconds:
            if time.monotonic() > deadline:
                raise AssertionError("the program never went quiet")
            self.pump(0.02)
            if len(self.output) != last:
                last = len(self.output)
                quiet_since = time.monotonic()

    # --- the screen --------------------------------------------------------------------------

    def text(self):
        return "\n".join("".join(row).rstrip() for row in self.screen)

    def line(self, number):
        """Row number (from 1) as text."""
        return "".join(self.screen[number - 1]).rstrip()

    def shows(self, text):
        return any(text in "".join(row) for row in self.screen)

    def palette_cells(self):
        """The cells, other than blanks on the default background, drawn in colours that name a
        palette entry (SGR 30-37, 90-97, 40-47, 100-107): they change with the palette."""
        named = re.compile(r"(?:^|;)(?:3[0-7]|9[0-7]|4[0-7]|10[0-7])(?:;|$)")
        return [(r, c) for r in range(self.rows) for c in range(self.columns)
                if self.pens[r][c] and named.search(re.sub(r"[34]8;2;\d+;\d+;\d+|[34]8;5;\d+", "",
                                                           self.pens[r][c]))]

    def scribble(self):
        """Writes over the whole screen, as a shell's output would while the program is
        stopped."""
        self.screen = [["#"] * self.columns for _ in range(self.rows)]

    # --- what the program writes -------------------------------------------------------------

    def _set_size(self):
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ,
                    struct.pack("HHHH", self.rows, self.columns, 0, 0))
        self.screen = [["#"] * self.columns for _ in range(self.rows)]
        self.pens = [[""] * self.columns for _ in range(self.rows)]

    def _answer(self, data, da1=False):
        """Sends a reply, or queues it to go out late or in parts."""
        if not data:
            return
        now = time.monotonic()
        due = now if da1 and self.reply_reorder else now + self.reply_delay
        # Replies keep their order, but for DA1 ahead of the rest where they are reordered.
        if not (da1 and self.reply_reorder) and self._outbox:
            due = max(due, self._outbox[-1][0])
        size = self.reply_split or len(data)
        for i, part in enumerate(range(0, len(data), size)):
            self._outbox.append((due + 0.01 * i, data[part:part + size].encode("latin-1"),
                                 i > 0))
        self._outbox.sort(key=lambda item: item[0])
        self._send_replies()

    def _send_replies(self):
        while self._outbox and self._outbox[0][0] <= time.monotonic():
            _, data, _ = self._outbox.pop(0)
            if self.master is not None:
                os.write(self.master, data)
            self.last_reply = time.monotonic()

    def _feed(self, data):
        i = 0
        while i < len(data):
            b = data[i]
            if b == 0x1B:
                end = self._sequence(data, i)
                if end is None:
                    break
                i = end
                continue
            if b < 0x20 or b == 0x7F:
                self._control(b)
                i += 1
                continue
            length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
            if i + length > len(data):
                break
            self._put(data[i:i + length].decode("utf-8", "replace"))
            i += length
        self._pending = data[i:]

    def _control(self, b):
        if b == 0x07:
            self.bells += 1
        elif b == 0x0D:
            self.column, self.wrap = 0, False
        elif b == 0x0A:
            self._line_feed()
        elif b == 0x08 and self.column > 0:
            self.column -= 1

    def _line_feed(self):
        self.wrap = False
        if self.row == self.rows - 1:
            self.screen = self.screen[1:] + [[" "] * self.columns]
            self.pens = self.pens[1:] + [[""] * self.columns]
        else:
            self.row += 1

    def _put(self, character):
        if self.wrap:
            self.column, self.wrap = 0, False
            self._line_feed()
        self.screen[self.row][self.column] = character
        self.pens[self.row][self.column] = self.pen
        if self.column == self.columns - 1:
            self.wrap = True
        else:
            self.column += 1

    def _sequence(self, data, i):
        """Handles the escape sequence at i; returns where it ends, None when incomplete."""
        if i + 1 >= len(data):
            return None
        kind = data[i + 1]
        if kind == ord("["):
            j = i + 2
            while j < len(data) and not 0x40 <= data[j] <= 0x7E:
                if data[j] == 0x18:  # CAN ends the sequence
                    return j + 1
                j += 1
            if j >= len(data):
                return None
            self._csi(data[i + 2:j].decode("latin-1"), chr(data[j]))
            return j + 1
        if kind in (ord("]"), ord("P")):
            j = i + 2
            while j < len(data):
                if data[j] == 0x07 and kind == ord("]"):
                    self._string(kind, data[i + 2:j].decode("latin-1"))
                    return j + 1
                if data[j] == 0x1B and j + 1 < len(data) and data[j + 1] == ord("\\"):
                    self._string(kind, data[i + 2:j].decode("latin-1"))
                    return j + 2
                j += 1
            return None
        if kind == ord("M"):  # reverse index: up a row, at the top the screen scrolls down
            self.wrap = False
            if self.row == 0:
                self.screen = [[" "] * self.columns] + self.screen[:-1]
                self.pens = [[""] * self.columns] + self.pens[:-1]
            else:
                self.row -= 1
        return i + 2

    def _csi(self, params, final):
        if final in "Hf":
            parts = (params.split(";") + ["", ""])[:2]
            self.row = min(max(int(parts[0] or 1), 1), self.rows) - 1
            self.column = min(max(int(parts[1] or 1), 1), self.columns) - 1
            self.wrap = False
        elif final in "ABCD":
            n = max(int(params or 1), 1)
            if final in "AB":
                self.row = min(max(self.row + (n if final == "B" else -n), 0), self.rows - 1)
            else:
                self.column = min(max(self.column + (n if final == "C" else -n), 0),
                                  self.columns - 1)
            self.wrap = False
        elif final == "J" and params == "2":
            self.screen = [[" "] * self.columns for _ in range(self.rows)]
            self.pens = [[""] * self.columns for _ in range(self.rows)]
        elif final == "m":
            self._sgr(params)
        elif params == "?25" and final in "hl":
            self.cursor_visible = final == "h"
        elif params == "?2026" and final == "h":
            self.sync_depth += 1
            self.sync_frames += 1
        elif params == "?2026" and final == "l":
            if self.sync_depth == 0:
                self.stray_sync_ends += 1
            self.sync_depth = max(0, self.sync_depth - 1)
        elif final == "q" and params.endswith(" "):
            self.cursor_style = int(params[:-1] or 0)
        elif final == "q" and params == ">":
            self._answer(self.answers.version)
        elif final == "p" and params == "?2026$":
            self._answer(self.answers.mode_2026)
        elif final == "t" and params.startswith("8;"):
            rows, columns = (int(n) for n in params[2:].split(";"))
            self.size_requests.append((columns, rows))
            if self.honour_size_requests:
                self.resize(columns, rows)
        elif final == "c" and params in ("", "0"):
            self._answer(self.answers.da1, da1=True)
        elif final == "t" and params == "7":
            self.refreshes += 1

    def _sgr(self, params):
        if params in ("", "0"):
            self.pen = ""
            return
        self.pen = params
        for form, pattern in _SGR_FORMS:
            if pattern.search(params):
                self.sgr_forms.add(form)
        if re.search(r"(?:^|;)(?:3[0-7]|9[0-7]|4[0-7]|10[0-7])(?:;|$)", params) and \
                not re.search(r"[34]8;", params):
            self.sgr_forms.add("16")

    def _string(self, kind, body):
        if kind == ord("]"):
            parts = body.split(";")
            if parts[0] == "104":
                self.palette_resets += 1
                if self.colours and len(parts) == 1 and self.answers.resets_all:
                    self.colours = list(self.answers.colours)
                for entry in parts[1:]:
                    if self.colours and self.answers.resets_one and entry.isdigit():
                        self.colours[int(entry)] = self.answers.colours[int(entry)]
                return
            if parts[0] != "4":
                return
            sets = 0
            for entry, value in zip(parts[1::2], parts[2::2]):
                n = int(entry)
                if value == "?":
                    shown = (self.colours[n] if self.colours and n < 16 else
                             self.answers.colour_255 if n == 255 else None)
                    if shown:
                        self._answer("\x1b]4;%d;rgb:%04x/%04x/%04x" % ((n,) + shown) +
                                     self.answers.colour_end)
                    continue
                self.palette[n] = value
                self.palette_sets += 1
                takes = {"all": True, "first": sets == 0, "none": False}[self.answers.sets]
                if self.colours and n < 16 and takes and _colour(value):
                    self.colours[n] = _colour(value)
                sets += 1
            if sets:
                self.palette_changes.append(sets)
        elif body == "$q q":
            self._answer(self.answers.cursor_style)


def run_cases(cases, parallel=6):
    """Runs each case, a function given a fresh Terminal, in a session of its own, up to
    `parallel` at a time. Prints each failure and the count; returns the exit status."""
    waiting = list(cases)
    running = {}
    failures = []
    passed = 0
    while waiting or running:
        while waiting and len(running) < parallel:
            name, case = waiting.pop(0)
            read_end, write_end = os.pipe()
            pid = os.fork()
            if pid == 0:
                os.close(read_end)
                os.setsid()
                # As a shell: the terminal's job-control signals and its hang-up are the
                # program's.
                for number in (signal.SIGTTOU, signal.SIGTTIN, signal.SIGTSTP, signal.SIGHUP):
                    signal.signal(number, signal.SIG_IGN)
                message = b""
                try:
                    case(Terminal())
                except Exception:
                    message = traceback.format_exc().encode()
                os.write(write_end, message)
                os._exit(1 if message else 0)
            os.close(write_end)
            running[pid] = (name, read_end)
        pid, status = os.wait()
        if pid not in running:
            continue
        name, read_end = running.pop(pid)
        message = b""
        while True:
            chunk = os.read(read_end, 65536)
            if not chunk:
                break
            message += chunk
        os.close(read_end)
        if os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0:
            passed += 1
        else:
            failures.append(name)
            print("FAIL: %s\n%s" % (name, message.decode(errors="replace")), flush=True)
    print("%d passed, %d failed" % (passed, len(failures)), flush=True)
    return 1 if failures else 0
