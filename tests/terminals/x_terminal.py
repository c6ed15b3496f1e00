"""Real terminal emulators on a private X server (Xvfb), for the tests that run our programs in
them: the terminals as Debian ships them, each started on a shell script of the test's; keys
typed with xdotool; the screen read from screenshots, as a grid of cells found from two cells
that the probe shows in red. Every wait is on a state (a file, the screen), with a
time limit.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROBE = os.path.join(HERE, "terminal_probe.py")
LIMIT = 20.0  # seconds that any one wait may take: a terminal on software GL starts slowly
SCREEN = (1024, 768)

# How each terminal is started on a command, at 80x25 cells. tmux and GNU screen run inside
# xterm. The software renderer stands in for a GPU where a terminal draws with OpenGL.
SOFTWARE_GL = {"LIBGL_ALWAYS_SOFTWARE": "1"}
TERMINALS = {
    "xterm": (["xterm", "-geometry", "80x25", "-e"], {}),
    "rxvt-unicode": (["urxvt", "-geometry", "80x25", "-e"], {}),
    "st": (["stterm", "-g", "80x25", "-e"], {}),
    "mlterm": (["mlterm", "--geometry", "80x25", "-e"], {}),
    "alacritty": (["alacritty", "-o", "window.dimensions.columns=80",
                   "-o", "window.dimensions.lines=25", "-e"], SOFTWARE_GL),
    "kitty": (["kitty", "--config", "NONE", "-o", "remember_window_size=no",
               "-o", "initial_window_width=80c", "-o", "initial_window_height=25c"],
              SOFTWARE_GL),
    "xfce4-terminal": (["xfce4-terminal", "--disable-server", "--geometry", "80x25", "-x"], {}),
    "konsole": (["konsole", "--nofork", "--separate", "-p", "TerminalColumns=80",
                 "-p", "TerminalRows=25", "--hide-menubar", "--hide-tabbar", "-e"], {}),
    "tmux": (["xterm", "-geometry", "80x25", "-tn", "xterm-256color", "-e", "tmux", "-f", "{tmux_conf}", "-S",
              "{work}/tmux.socket", "new-session"], {}),
    "screen": (["xterm", "-geometry", "80x25", "-tn", "xterm-256color", "-e", "screen", "-c", "{screen_conf}", "-S",
                "{name}"], {}),
}
# The multiplexers as their users set them up for colour, in an xterm that says it has 256:
# tmux passes direct colours on and says so in COLORTERM; GNU screen has no more than 256.
TMUX_CONF = ("set -g status off\nset -g default-terminal tmux-256color\n"
             "set -as terminal-features ',xterm-256color:RGB'\n"
             "set-environment -g COLORTERM truecolor\n")
SCREEN_CONF = "term screen-256color\nstartup_message off\n"
COLOURS_256 = {"screen"}


def nearest_256(rgb):
    """The colour of the 256-colour palette's cube or grey ramp (entries 16 to 255) nearest to
    rgb, as a terminal of 256 colours shows it at best."""
    levels = (0, 95, 135, 175, 215, 255)
    candidates = [(r, g, b) for r in levels for g in levels for b in levels] + \
        [(v, v, v) for v in range(8, 239, 10)]
    return min(candidates, key=lambda c: sum((x - y) ** 2 for x, y in zip(c, rgb)))


class Image:
    """A screenshot or a snapshot: width x height RGB pixels."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    @staticmethod
    def from_png(path):
        """A PNG of any form, read through ImageMagick."""
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                              capture_output=True, text=True).stdout.split()
        pixels = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                capture_output=True).stdout
        return Image(int(size[0]), int(size[1]), pixels)


def cell_colour(image, x0, y0, width, height):
    """The colour most of a cell shows: its background, or what covers it, with the edges left
    out (a glyph's antialiasing, a neighbour's overhang)."""
    counts = {}
    for y in range(y0 + height // 4, y0 + height - height // 4):
        for x in range(x0 + width // 4, x0 + width - width // 4):
            c = image.at(x, y)
            counts[c] = counts.get(c, 0) + 1
    return max(counts, key=counts.get)


class Grid:
    """Where the terminal shows its 80x25 cells in a screenshot."""

    def __init__(self, left, top, cell_width, cell_height):
        self.left, self.top = left, top
        self.cell_width, self.cell_height = cell_width, cell_height

    def colours(self, image):
        """The colour of every cell, by row and column from 0."""
        return [[cell_colour(image, int(self.left + c * self.cell_width),
                             int(self.top + r * self.cell_height),
                             int(self.cell_width), int(self.cell_height))
                 for c in range(80)] for r in range(25)]

    def centre(self):
        return (int(self.left + 40 * self.cell_width), int(self.top + 12.5 * self.cell_height))


def _red(pixel):
    r, g, b = pixel
    return r > 120 and r - max(g, b) > 60


def find_grid(image):
    """The grid from the probe's two cells in colour 1, a red in every terminal's palette, at
    the top left and the bottom right: the red pixels span the 80x25 cells."""
    xs, ys = [], []
    for y in range(0, image.height, 2):
        for x in range(0, image.width, 2):
            if _red(image.at(x, y)):
                xs.append(x)
                ys.append(y)
    if len(xs) < 8:
        return None
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    # The exact edges, a pixel at most off the coarse ones.
    while left > 0 and _red(image.at(left - 1, top + 1)):
        left -= 1
    while top > 0 and _red(image.at(left + 1, top - 1)):
        top -= 1
    while right + 1 < image.width and _red(image.at(right + 1, bottom - 1)):
        right += 1
    while bottom + 1 < image.height and _red(image.at(right - 1, bottom + 1)):
        bottom += 1
    return Grid(left, top, (right + 1 - left) / 80.0, (bottom + 1 - top) / 25.0)


class Session:
    """One terminal on an X server of its own, running a shell script in a work folder."""

    def __init__(self, terminal, prefix="real-terminal"):
        self.terminal = terminal
        self.work = tempfile.mkdtemp(prefix=prefix + "-" + terminal + "-")
        os.chmod(self.work, 0o755)
        self.keep = False
        self.processes = []
        self.display = None
        self.grid = None
        self.shots = 0

    # --- the X server and the terminal --------------------------------------------------------

    def _start(self, argv, env=None, log="log", ignored=()):
        environment = dict(os.environ)
        environment.update(env or {})
        out = open(os.path.join(self.work, log), "ab")

        def dispositions():
            for number in ignored:
                signal.signal(number, signal.SIG_IGN)

        process = subprocess.Popen(argv, env=environment, stdin=subprocess.DEVNULL, stdout=out,
                                   stderr=subprocess.STDOUT, start_new_session=True,
                                   preexec_fn=dispositions)
        self.processes.append(process)
        return process

    def start_x(self):
        """Xvfb on a display of its own, picked from our PID; one in use is passed over."""
        for attempt in range(40):
            number = 100 + (os.getpid() * 7 + attempt * 13) % 900
            if os.path.exists("/tmp/.X11-unix/X%d" % number) or \
                    os.path.exists("/tmp/.X%d-lock" % number):
                continue
            xvfb = self._start(["Xvfb", ":%d" % number, "-screen", "0",
                                "%dx%dx24" % SCREEN, "-nolisten", "tcp", "-noreset"],
                               log="xvfb.log")
            deadline = time.monotonic() + 5
            while xvfb.poll() is None and time.monotonic() < deadline:
                try:
                    holder = int(open("/tmp/.X%d-lock" % number).read().strip())
                except (OSError, ValueError):
                    holder = 0
                if holder == xvfb.pid and subprocess.run(
                        ["xdotool", "getdisplaygeometry"], env=self._env(":%d" % number),
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                    self.display = ":%d" % number
                    return
                time.sleep(0.02)
            self._stop(xvfb)
        raise AssertionError("Xvfb did not start")

    def _env(self, display=None):
        env = dict(os.environ)
        env["DISPLAY"] = display or self.display
        return env

    def start_terminal(self, script, ignored=()):
        """The terminal, running `bash script` (a path in the work folder) in a UTF-8 locale,
        started with the signals `ignored` ignored."""
        argv, env = TERMINALS[self.terminal]
        confs = {}
        for name, text in (("tmux_conf", TMUX_CONF), ("screen_conf", SCREEN_CONF)):
            confs[name] = os.path.join(self.work, name)
            with open(confs[name], "w") as out:
                out.write(text)
        argv = [a.format(work=self.work, name="rt%d" % os.getpid(), **confs) for a in argv]
        environment = {"DISPLAY": self.display, "LANG": "C.UTF-8", "HOME": self.work,
                       "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
                       "XDG_RUNTIME_DIR": self.work, "NO_AT_BRIDGE": "1"}
        environment.update(env)
        for key in ("TERM", "COLORTERM", "LC_ALL", "TMUX", "STY"):
            os.environ.pop(key, None)
        self._start(argv + ["bash", script], environment, log="terminal.log", ignored=ignored)

    def close(self, failed):
        for process in reversed(self.processes):
            self._stop(process)
        if failed:
            print("kept for a look: %s" % self.work, file=sys.stderr)
        else:
            shutil.rmtree(self.work, ignore_errors=True)

    @staticmethod
    def _stop(process):
        if process.poll() is not None:
            return
        try:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(1)
        except (OSError, subprocess.TimeoutExpired):
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except OSError:
                pass
            process.wait()

    # --- what the test does and sees -----------------------------------------------------------

    def path(self, name):
        return os.path.join(self.work, name)

    def wait_file(self, name, what, limit=LIMIT):
        return self.wait_for(lambda: os.path.exists(self.path(name)), what, limit)

    def wait_for(self, condition, what, limit=LIMIT):
        deadline = time.monotonic() + limit
        while True:
            value = condition()
            if value:
                return value
            if time.monotonic() > deadline:
                shot = self.screenshot_file()
                raise AssertionError("waited %.0f s for %s (screen: %s)" % (limit, what, shot))
            time.sleep(0.05)

    def screenshot_file(self, name=None):
        self.shots += 1
        path = self.path(name or "screen-%03d.png" % self.shots)
        subprocess.run(["import", "-window", "root", path], env=self._env(),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def screenshot(self):
        raw = self.path("screen.rgb")
        subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:" + raw],
                       env=self._env(), check=True, stderr=subprocess.DEVNULL)
        pixels = open(raw, "rb").read()
        return Image(SCREEN[0], SCREEN[1], pixels)

    def steady_colours(self):
        """The cells' colours once two screenshots in a row agree: a multiplexer answers DA1
        itself, before the terminal outside it has drawn what came first."""
        previous = None
        def steady():
            nonlocal previous
            colours = self.grid.colours(self.screenshot())
            same, previous = colours == previous, colours
            return colours if same else None
        return self.wait_for(steady, "a steady screen")

    def find_grid(self, marker="grid"):
        """Waits for the probe's grid cells and finds the grid from them; a key ends the probe."""
        self.wait_file(marker, "the terminal to start and show the grid cells")
        self.grid = self.wait_for(lambda: find_grid(self.screenshot()), "the grid cells")
        self.key("space")
        return self.grid

    def key(self, *names):
        """Keys typed, with the pointer in the terminal's window so that it has the focus."""
        x, y = self.grid.centre() if self.grid else (200, 200)
        subprocess.run(["xdotool", "mousemove", str(x), str(y)], env=self._env(), check=True)
        subprocess.run(["xdotool", "key", "--delay", "30"] + list(names), env=self._env(),
                       check=True)
