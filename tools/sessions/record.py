#!/usr/bin/env python3
"""Records a play session from the real window, driven by real pointer events.

Starts a virtual X display (Xvfb), runs `tinyvet --record FILE` in it and plays a gesture plan
into the window with xdotool: mouse presses, motion and releases at window pixels, at a child's
pace, the way a person at the desktop would. When the plan is done and the level-complete popup
has had time to show, the game is asked to quit (SIGTERM, which SDL turns into a normal quit), so
the recording gets its end line.

  tools/sessions/record.py tools/sessions/level1.json tests/replays/level1.rec
  tools/sessions/record.py --display :97 tools/sessions/level1.json /tmp/level1.rec

The virtual display is a free one Xvfb picks itself (-displayfd), so a recording never meets a
display already in use; --display N names one instead.

A plan is JSON: {"level": N, "size": "WxH", "plan": [gesture, ...]}, in frame pixels (origin top left; the
window may be smaller than the frame, and points are scaled to it). A
gesture is one of
  {"step": ..., "start": F, "points": [[frame, x, y], ...]}  press at the first point, move
      through the rest at the pace their frames give, release at the last;
  {"step": ..., "tapAt": [[x, y], ...], "seconds": S}  taps over and over on each point in turn
      for S seconds (crawling lice: every louse passes its spot once a loop);
  {"step": ..., "sweep": {"from", "to", "x": [x0, x1], "y": [y0, y1], "rows", "seconds"}}  press
      at "from", move to "to", then sweep to and fro over the box row by row, then release.
The gaps between gestures follow their frames, half as long again and 0.3 s more, so a busy
machine whose game clock falls behind still gets each gesture after the stage is ready for it.

Needs Xvfb and xdotool (apt-get install xvfb xdotool); the tests never do: they replay the
recordings headless.
"""
import argparse
import json
import os
import signal
import subprocess
import sys
import time

FRAME = 1.0 / 60.0


def xdo(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


class Pointer:
    """Presses and moves the mouse at frame pixels, scaled to the window's own size."""

    def __init__(self, window, frame):
        self.window = window
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                                  capture_output=True, text=True, check=True).stdout
        size = dict(line.split("=") for line in geometry.split())
        self.sx = int(size["WIDTH"]) / frame[0]
        self.sy = int(size["HEIGHT"]) / frame[1]

    def chain(self, commands):
        """Runs one xdotool process for a whole gesture, so its timing stays even."""
        xdo(*commands)

    def move(self, x, y):
        return ["mousemove", "--window", self.window, int(round(x * self.sx)),
                int(round(y * self.sy))]

    def gesture(self, points):
        cmds = self.move(points[0][1], points[0][2]) + ["mousedown", "1"]
        last = points[0][0]
        for frame, x, y in points[1:]:
            cmds += ["sleep", "%.3f" % max(FRAME, (frame - last) * FRAME)] + self.move(x, y)
            last = frame
        cmds += ["sleep", "0.05", "mouseup", "1"]
        self.chain(cmds)

    def taps(self, spots, seconds):
        for x, y in spots:
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                cmds = []
                for _ in range(10):
                    cmds += self.move(x, y) + ["mousedown", "1", "sleep", "0.03", "mouseup", "1",
                                               "sleep", "0.04"]
                self.chain(cmds)

    def sweep(self, s):
        cmds = self.move(*s["from"]) + ["mousedown", "1"]
        fx, fy = s["from"]
        tx, ty = s["to"]
        for i in range(1, 21):
            cmds += ["sleep", "%.3f" % FRAME] + self.move(fx + (tx - fx) * i / 20,
                                                          fy + (ty - fy) * i / 20)
        self.chain(cmds)
        (x0, x1), (y0, y1), rows = s["x"], s["y"], s["rows"]
        end = time.monotonic() + s["seconds"]
        row, step = 0, 1
        while time.monotonic() < end:
            y = y0 + (y1 - y0) * row / (rows - 1)
            xs = [x0 + (x1 - x0) * i / 36 for i in range(37)]
            if row % 2:
                xs.reverse()
            cmds = []
            for x in xs:
                cmds += ["sleep", "%.3f" % FRAME] + self.move(x, y)
            self.chain(cmds)
            if not 0 <= row + step < rows:
                step = -step
            row += step
        self.chain(["sleep", "0.05", "mouseup", "1"])


def start_xvfb(display):
    """Starts Xvfb on `display`, or on a free display it picks itself; returns it and its name."""
    screen = ["-screen", "0", "1400x1200x24", "-nolisten", "tcp"]
    if display:
        xvfb = subprocess.Popen(["Xvfb", display, *screen], stderr=subprocess.DEVNULL)
        time.sleep(1.0)
        if xvfb.poll() is not None:
            sys.exit("Xvfb could not start on %s (is it in use? leave --display out)" % display)
        return xvfb, display
    # Xvfb writes the number of the display it took once it is ready for clients.
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), *screen],
                            stderr=subprocess.DEVNULL, pass_fds=(write_end,))
    os.close(write_end)
    with os.fdopen(read_end) as ready:
        number = ready.readline().strip()
    if not number:
        sys.exit("Xvfb did not start (apt-get install xvfb)")
    return xvfb, ":" + number


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("plan")
    ap.add_argument("output")
    ap.add_argument("--size", help="the device frame, WxH (default: the plan's own)")
    ap.add_argument("--binary", default="build/default/tinyvet")
    ap.add_argument("--display", help="the X display for Xvfb, such as :97 (default: a free one)")
    ap.add_argument("--screenshots", help="also write the recording run's screenshots here")
    args = ap.parse_args()
    plan = json.load(open(args.plan))
    args.size = args.size or plan.get("size", "600x800")

    xvfb, args.display = start_xvfb(args.display)
    env = dict(os.environ, DISPLAY=args.display, SDL_AUDIODRIVER="dummy")
    os.environ["DISPLAY"] = args.display
    game = None
    try:
        command = [args.binary, "--size", args.size, "--record", args.output]
        if args.screenshots:
            command += ["--screenshots", args.screenshots]
        game = subprocess.Popen(command, env=env)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                                 str(game.pid)], capture_output=True, text=True,
                                check=True).stdout.split()[0]
        frame = [int(side) for side in args.size.split("x")]
        pointer = Pointer(window, frame)
        time.sleep(1.5)  # the main menu settles
        last_end = None
        for g in plan["plan"]:
            if "points" in g:
                if last_end is not None:
                    time.sleep(0.3 + (g["start"] - last_end) * FRAME * 1.5)
                pointer.gesture(g["points"])
                last_end = g["points"][-1][0]
            elif "tapAt" in g:
                time.sleep(0.3)
                pointer.taps(g["tapAt"], g["seconds"])
            else:
                time.sleep(0.3)
                pointer.sweep(g["sweep"])
            print("done:", g["step"], flush=True)
        time.sleep(3.0)  # the level-complete popup comes up
        game.send_signal(signal.SIGTERM)
        game.wait(timeout=10)
    finally:
        if game and game.poll() is None:
            game.kill()
        xvfb.terminate()
        xvfb.wait()
    text = open(args.output).read()
    wanted = "screen level %d complete" % plan["level"]
    if wanted not in text or not text.rstrip().endswith("end"):
        print("the recording did not reach its level-complete popup (or has no end line)",
              file=sys.stderr)
        return 1
    print("recorded", args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
