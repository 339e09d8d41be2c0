#!/usr/bin/python3
"""The child lock as the program starts it: tinyvet --kiosk in a real window under Xvfb, driven
by real key presses (xdotool). The back key on the main menu leaves the game running, and
Escape held shows the ring in the window's pixels and then, after three seconds of play, quits
with status 0.

    tests/kiosk_test.py build/default/tinyvet

Skipped (exit 77, with the reason) where Xvfb, xdotool or ImageMagick's import is missing or
the display does not start. Every wait is for the program's own state (its log, its pixels, its
exit), never a fixed time; each has a generous bound for a loaded machine.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
RING_YELLOW = (255, 204, 0)


def skip(why):
    print(f"SKIPPED: {why}")
    sys.exit(SKIP)


def fail(why, log=""):
    print(f"FAIL: {why}")
    if log:
        print("--- the program's log (last lines) ---")
        print("\n".join(log.splitlines()[-30:]))
    sys.exit(1)


def wait_until(what, condition, seconds=60.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def start_display():
    """Xvfb on a display it picks itself; key repeat off, so a held key is one press."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "600x800x24", "-nolisten", "tcp",
         "-ardelay", "3600000"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        xvfb.kill()
        skip("Xvfb did not start")
    return xvfb, ":" + number.decode().strip()


def ring_pixels(display):
    """How many pixels in the middle half of the screen are the ring's yellow."""
    done = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8",
                           "ppm:-"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if done.returncode != 0:
        return 0
    # A binary PPM: "P6", width, height, the largest value, then RGB bytes.
    fields, at, data = [], 0, done.stdout
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    at += 1
    w, h = int(fields[1]), int(fields[2])
    if int(fields[3]) != 255:
        return 0
    pixels = data[at:]
    count = 0
    for y in range(h // 4, 3 * h // 4):
        row = pixels[3 * y * w:3 * (y + 1) * w]
        for x in range(w // 4, 3 * w // 4):
            r, g, b = row[3 * x], row[3 * x + 1], row[3 * x + 2]
            count += abs(r - RING_YELLOW[0]) < 12 and abs(g - RING_YELLOW[1]) < 12 and b < 24
    return count


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            skip(f"{tool} is not installed (tools/setup-deps.sh lists its package)")
    xvfb, display = start_display()
    scratch = tempfile.mkdtemp(prefix="tinyvet-kiosk-")
    log_path = os.path.join(scratch, "log")
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="x11",
               TINYVET_VERBOSE="1")
    env.pop("WAYLAND_DISPLAY", None)
    # Under the sanitizers: D-Bus, which SDL's X11 driver talks to, keeps a buffer for the life
    # of the process; that is the system library's, not the game's.
    suppressions = os.path.join(scratch, "lsan.supp")
    with open(suppressions, "w") as f:
        f.write("leak:libdbus-1.so\n")
    env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"),
                                                 f"suppressions={suppressions}"]))
    game = None
    try:
        with open(log_path, "w") as log_file:
            game = subprocess.Popen([program, "--kiosk"], env=env, stdout=subprocess.DEVNULL,
                                    stderr=log_file)

        def log():
            with open(log_path) as f:
                return f.read()

        def xdotool(*args):
            subprocess.run(["xdotool", *args], env=env, check=True)

        if not wait_until("the lock", lambda: "child lock: on" in log() or game.poll() is not None):
            fail("the child lock never came on", log())
        if game.poll() is not None:
            fail(f"the program ended at its start with status {game.returncode}", log())
        xdotool("mousemove", "300", "400")

        # A short press of Escape on the main menu is the back key: it stays. The first press
        # may come before the window is up to take it, so it is pressed again until one lands.
        said = "child lock: the back key does not quit; hold Escape to quit"
        for _ in range(60):
            xdotool("key", "Escape")
            if wait_until("the back key", lambda: said in log() or game.poll() is not None, 2):
                break
        if game.poll() is not None:
            fail(f"the back key on the main menu quit the locked game (status {game.returncode})",
                 log())
        if said not in log():
            fail("the back key on the main menu never reached the game", log())
        pressed = log().count(said)
        xdotool("key", "BackSpace")
        if not wait_until("the second back key", lambda: log().count(said) > pressed or
                          game.poll() is not None):
            fail("the second back key never reached the game", log())
        if game.poll() is not None:
            fail(f"the back key on the main menu quit the locked game (status {game.returncode})",
                 log())
        print("ok: the back key on the main menu leaves the locked game running")

        # Escape held: the ring shows in the window's pixels, then the game quits by itself.
        # Whatever of the ring's yellow the menu itself has in the middle is counted first.
        before = ring_pixels(display)
        xdotool("keydown", "Escape")
        seen = [0]

        def ring_or_end():
            if game.poll() is not None:
                return True
            seen[0] = max(seen[0], ring_pixels(display) - before)
            return seen[0] > 200

        wait_until("the ring", ring_or_end)
        if seen[0] <= 200:
            xdotool("keyup", "Escape")
            fail(f"the ring never showed while Escape was held ({seen[0]} more yellow pixels "
                 f"than before; the game {'ended' if game.poll() is not None else 'runs'})",
                 log())
        print(f"ok: the ring shows while Escape is held ({seen[0]} more yellow pixels)")
        ended = wait_until("the quit", lambda: game.poll() is not None, 120)
        xdotool("keyup", "Escape")
        if not ended:
            fail("holding Escape never quit the game", log())
        if game.returncode != 0:
            fail(f"the held Escape quit with status {game.returncode}", log())
        if "child lock: Escape held for 3 seconds; quitting" not in log():
            fail("the game ended, but not by the held Escape", log())
        print("ok: Escape held for three seconds quits with status 0")
        return 0
    finally:
        if game and game.poll() is None:
            game.kill()
            game.wait()
        xvfb.kill()
        xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
