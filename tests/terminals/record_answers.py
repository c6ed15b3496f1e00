#!/usr/bin/env python3
"""Records what a real terminal answers, for the pseudo-terminal tests to play where that
terminal cannot run:

    record_answers.py TERMINAL > tests/terminals/answers/TERMINAL.txt

It runs the probe's answers step in the terminal under Xvfb and, at each of its steps, reads
from a screenshot the colour that the cells drawn in colour 1 show: so the file says whether a
palette change takes effect on cells already drawn and on new ones, and what OSC 104 gives back.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_terminal  # noqa: E402

STEPS = 5


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def main():
    terminal = sys.argv[1]
    s = x_terminal.Session(terminal, prefix="record-answers")
    failed = True
    try:
        s.start_x()
        with open(s.path("run.sh"), "w") as out:
            out.write('cd "%s"\necho "TERM=$TERM" > term\n'
                      'python3 "%s" grid grid\npython3 "%s" answers answers step\n'
                      'touch done\nexec sleep 600\n'
                      % (s.work, x_terminal.PROBE, x_terminal.PROBE))
        s.start_terminal(s.path("run.sh"))
        s.find_grid()
        drawn = []
        for step in range(1, STEPS + 1):
            s.wait_file("step.%d" % step, "step %d" % step)
            colours = s.steady_colours()
            drawn.append("drawn %d: %s" % (step, ", ".join(
                "row %d %s" % (row + 1, hex_colour(colours[row][5])) for row in range(step))))
            s.key("space")
        s.wait_file("done", "the probe's end")
        version = subprocess.run(["dpkg-query", "-W", "-f", "${Version}",
                                  _package(terminal)], capture_output=True, text=True).stdout
        print("# What %s %s (Debian) answers, recorded under Xvfb by record_answers.py."
              % (terminal, version))
        print("# Each query asked alone, DA1 after it, in C escapes: nothing after => when "
              "nothing came")
        print("# before DA1's answer; \"none\" when DA1 itself had no answer within 3 s.")
        print("# step N: what the probe did and colour 1 as then answered; drawn N: the colour "
              "that the")
        print("# cells drawn in colour 1 showed on the screen at that step, row by row.")
        print(open(s.path("term")).read().strip())
        print(open(s.path("answers")).read().strip())
        print("\n".join(drawn))
        failed = False
    finally:
        s.close(failed)


def _package(terminal):
    return {"st": "stterm", "tmux": "tmux", "screen": "screen"}.get(terminal, terminal)


if __name__ == "__main__":
    main()
