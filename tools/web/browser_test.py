#!/usr/bin/python3
"""The browser tests of the web page, in Debian's headless Chromium.

    browser_test.py --page build/web --native build/default/tinyvet --out DIR touch|autoplay

touch     loads tinyvet.html on a phone-shaped screen (touch, a device pixel ratio of 2) and plays
          the way a child does, with real touch events: the main menu shows with its music held
          back, the first touch starts the sound, a drag neither scrolls nor zooms the page, play
          leads to the level select and the dog's picture to Level 1, whose music button turns
          the music off and on; Escape and Backspace are the back key. The frame at each step is
          compared with the headless desktop program's screenshot of the same moment. Then the
          window turns landscape and the mouse plays from the main menu into Level 1 again.
autoplay  loads tinyvet.html?autoplay=1 and waits for "level 1 complete".
measure   (not a test) prints the page's sizes, its time to the first frame and Level 1's frame
          times, plain and with ?measure (each frame's drawing finished).

The page is served from this process on 127.0.0.1 (a free port). Chromium talks DevTools over a
pipe (--remote-debugging-pipe), so it opens no port of its own. Every process started here is
stopped by its id at the end, whatever happens. Screenshots and figures land in --out.
"""

import argparse
import base64
import gzip
import io
import json
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image, ImageChops, ImageStat

from serve import make_server

FRAME = (600, 800)          # the page's device frame (its default)
DESIGN_HEIGHT = 1024        # the game's design height (fixed-height policy)
SCREEN = (450, 800, 2)      # the emulated phone: CSS width, height, device pixel ratio
DESKTOP = (700, 500, 1)     # a landscape desktop window

# Design points a child touches (GL units, y up).
PLAY_BUTTON = (365, 100)
DOG_PICTURE = (380, 470)
SETTINGS_BUTTON = (694, 812)   # in a level: opens the settings column
MUSIC_BUTTON = (694, 592)      # in the open column: sound off, sound on

# The page draws at twice the frame's pixels and the desktop's software renderer at the frame's
# own, so edges land up to a pixel apart. Both pictures are compared at a quarter of the frame's
# size: the mean difference per channel (0-255) and the share of pixels off by more than 48.
# The same screen measures about 2 to 4 and 1 %; another screen, or this one shifted by six
# pixels, measures 18 and more and 14 % and more.
COMPARE_SIZE = (FRAME[0] // 4, FRAME[1] // 4)
MEAN_TOLERANCE = 8.0
FAR_TOLERANCE = 0.04


class Failure(Exception):
    pass


# ---- the page's server ----------------------------------------------------------------------

def serve(folder):
    server = make_server(folder)  # 127.0.0.1, a free port
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# ---- Chromium over the DevTools pipe --------------------------------------------------------

class Browser:
    def __init__(self, out, audio_needs_gesture=True):
        self.profile = tempfile.mkdtemp(prefix="tinyvet-chromium-")
        self.console = []
        self.replies = {}
        self.cond = threading.Condition()
        self.next_id = 0
        self.session = None
        self.listeners = []  # called with every message Chromium sends (events included)
        commands_r, self.commands_w = os.pipe()
        self.events_r, events_w = os.pipe()
        args = ["chromium", "--headless=new", "--remote-debugging-pipe",
                f"--user-data-dir={self.profile}", "--no-first-run", "--no-default-browser-check",
                "--disable-extensions", "--disable-background-networking", "--disable-sync",
                "--disable-component-update", "--enable-unsafe-swiftshader",
                f"--window-size={SCREEN[0]},{SCREEN[1]}", "about:blank"]
        if audio_needs_gesture:
            args.insert(1, "--autoplay-policy=document-user-activation-required")  # as on a phone
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root

        def pipes():
            os.dup2(commands_r, 3)
            os.dup2(events_w, 4)

        self.log = open(os.path.join(out, "chromium.log"), "wb")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, pass_fds=(3, 4),
                                     preexec_fn=pipes, start_new_session=True)
        os.close(commands_r)
        os.close(events_w)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self.events_r, 1 << 16)
            if not chunk:
                break
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                if message.get("method") == "Runtime.consoleAPICalled":
                    args = message["params"]["args"]
                    self.console.append(" ".join(str(a.get("value", a.get("description", "")))
                                                 for a in args))
                elif message.get("method") == "Runtime.exceptionThrown":
                    details = message["params"]["exceptionDetails"]
                    self.console.append("exception: " + json.dumps(details)[:300])
                for listen in self.listeners:
                    listen(message)
                if "id" in message:
                    with self.cond:
                        self.replies[message["id"]] = message
                        self.cond.notify_all()

    def call(self, method, timeout=60, **params):
        with self.cond:
            self.next_id += 1
            ident = self.next_id
        message = {"id": ident, "method": method, "params": params}
        if self.session and not method.startswith("Target."):
            message["sessionId"] = self.session
        os.write(self.commands_w, json.dumps(message).encode() + b"\0")
        with self.cond:
            if not self.cond.wait_for(lambda: ident in self.replies, timeout):
                raise Failure(f"Chromium did not answer {method} within {timeout} s")
            reply = self.replies.pop(ident)
        if "error" in reply:
            raise Failure(f"{method}: {reply['error']}")
        return reply.get("result", {})

    def open_page(self):
        for _ in range(100):
            pages = [t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]
            if pages:
                break
            time.sleep(0.1)
        else:
            raise Failure("Chromium opened no page")
        self.session = self.call("Target.attachToTarget", targetId=pages[0]["targetId"],
                                 flatten=True)["sessionId"]
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.resize(*SCREEN, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def resize(self, width, height, ratio, mobile=False):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=ratio, mobile=mobile)

    def navigate(self, url):
        self.call("Page.navigate", url=url)
        self.wait_for(f"the page at {url}", f"location.href === {json.dumps(url)}")

    def js(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True)
        if "exceptionDetails" in result:
            raise Failure(f"{expression}: {result['exceptionDetails']}")
        return result.get("result", {}).get("value")

    def wait_for(self, what, expression, timeout=60):
        """Waits until `expression` is true in the page (errors count as not yet: the page's
        script may not have run); returns its value."""
        end = time.time() + timeout
        guarded = f"(() => {{ try {{ return {expression}; }} catch (e) {{ return null; }} }})()"
        while time.time() < end:
            value = self.js(guarded)
            if value:
                return value
            time.sleep(0.05)
        state = self.js("JSON.stringify(window.tinyvet && {screen: tinyvet.screen,"
                        " steps: tinyvet.steps, autoplay: tinyvet.autoplay})")
        raise Failure(f"timed out waiting for {what} ({expression}); the page reports {state}")

    def screenshot(self):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    def touch(self, points, kind):
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": 1} for x, y in points])

    def tap(self, at):
        self.touch([at], "touchStart")
        time.sleep(0.1)
        self.touch([], "touchEnd")

    def click(self, at):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=at[0], y=at[1], button="left",
                      clickCount=1)
            time.sleep(0.05)

    def key(self, name, code):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=name, code=name,
                      windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)

    def close(self):
        try:
            os.close(self.commands_w)
        except OSError:
            pass
        stop(self.proc)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


def stop(proc):
    """Stops a process this test started, by its id, and whatever it started in its group."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    try:
        os.killpg(proc.pid, signal.SIGKILL)  # its helpers (renderer, GPU), same group id
    except ProcessLookupError:
        pass


# ---- where things are on the page -----------------------------------------------------------

class Layout:
    """The letterbox of the device frame in the page, as the game draws it (CSS pixels)."""

    def __init__(self, canvas):
        left, top, width, height = canvas
        self.fit = min(width / FRAME[0], height / FRAME[1])
        self.left = left + (width - FRAME[0] * self.fit) / 2
        self.top = top + (height - FRAME[1] * self.fit) / 2

    def page_point(self, design):
        unit = FRAME[1] / DESIGN_HEIGHT
        visible_width = math.ceil(FRAME[0] / unit - 1e-6)
        origin_x = (FRAME[0] - visible_width * unit) / 2
        x = origin_x + design[0] * unit
        y = FRAME[1] - design[1] * unit
        return (self.left + x * self.fit, self.top + y * self.fit)

    def frame_of(self, shot):
        """The frame cut out of a screenshot (device pixels) and scaled to the frame's size."""
        ratio = shot.width / SCREEN[0]
        box = (round(self.left * ratio), round(self.top * ratio),
               round((self.left + FRAME[0] * self.fit) * ratio),
               round((self.top + FRAME[1] * self.fit) * ratio))
        return shot.crop(box).resize(FRAME, Image.BILINEAR)


def difference(a, b):
    diff = ImageChops.difference(a.resize(COMPARE_SIZE, Image.BOX), b.resize(COMPARE_SIZE, Image.BOX))
    mean = sum(ImageStat.Stat(diff).mean) / 3
    far = diff.convert("L").point(lambda v: 255 if v > 48 else 0)
    share = ImageStat.Stat(far).mean[0] / 255
    return mean, share


def matches(name, frame, reference, out, report):
    frame.save(os.path.join(out, f"page_{name}.png"))
    mean, share = difference(frame, reference)
    report.append(f"{name}: mean difference {mean:.2f}, far pixels {share * 100:.2f} %")
    return mean <= MEAN_TOLERANCE and share <= FAR_TOLERANCE


# ---- the tests ------------------------------------------------------------------------------

def native_screenshots(program, out):
    folder = os.path.join(out, "native")
    shutil.rmtree(folder, ignore_errors=True)
    if not os.access(program, os.X_OK):
        raise Failure(f"{program} is missing: build the default preset first")
    proc = subprocess.Popen([program, "--headless", "--autoplay=1", "--screenshots", folder],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if proc.wait(timeout=120) != 0:
            raise Failure(f"{program} --headless --autoplay=1 failed")
    finally:
        stop(proc)
    return {name: Image.open(os.path.join(folder, f"{name}.png")).convert("RGB")
            for name in ("menu", "select_page1", "level1_start")}


def wait_settled(browser, screen, steps_after=0):
    browser.wait_for(screen, f"tinyvet.screen === '{screen}' && tinyvet.settled")
    start = browser.js("tinyvet.steps")
    if steps_after:
        browser.wait_for(f"{steps_after} steps on {screen}",
                         f"tinyvet.steps >= {start + steps_after}")


def test_touch(browser, base, args, report):
    references = native_screenshots(args.native, args.out)
    # The desktop's frame, so the pictures compare (by default the page's frame is the screen).
    browser.navigate(base + f"/tinyvet.html?size={FRAME[0]}x{FRAME[1]}")
    first = browser.wait_for("the first frame", "tinyvet.firstFrameMs", timeout=90)
    report.append(f"first frame drawn {first:.0f} ms after the page started loading")
    wait_settled(browser, "main menu")
    # Touches reach the game once the later screens' pictures are in.
    browser.wait_for("the later screens' files", "tinyvet.packages['tinyvet-rest'] === 'in'")
    canvas = browser.js("(() => { const r = document.getElementById('canvas')"
                        ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
    if canvas != [0, 0, SCREEN[0], SCREEN[1]]:
        raise Failure(f"the canvas does not fill the viewport: {canvas}")
    backing = browser.js("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
    if backing != [SCREEN[0] * SCREEN[2], SCREEN[1] * SCREEN[2]]:
        raise Failure(f"the canvas is not drawn at the device's pixel ratio: {backing}")
    layout = Layout(canvas)
    failures = []

    menu = layout.frame_of(browser.screenshot())
    if not matches("menu", menu, references["menu"], args.out, report):
        failures.append("the main menu does not look as the desktop draws it")
    if matches("menu_as_select", menu, references["select_page1"], args.out, []):
        failures.append("the comparison cannot tell the main menu from the level select")

    audio = browser.js("[tinyvet.audio, tinyvet.music]")
    if audio != ["suspended", "playing"]:
        failures.append(f"before any touch the title music should play held back: {audio}")

    # A drag over the background: the first touch starts the sound; the page stays put.
    start = layout.page_point((600, 600))
    browser.touch([start], "touchStart")
    for k in range(1, 11):
        browser.touch([(start[0] - 20 * k, start[1] - 25 * k)], "touchMove")
        time.sleep(0.02)
    browser.touch([], "touchEnd")
    try:
        browser.wait_for("the sound to start", "tinyvet.audio === 'running'", timeout=10)
    except Failure as e:
        failures.append(f"the first touch did not start the sound: {e}")
    moved = browser.js("[window.scrollX, window.scrollY, window.visualViewport.scale,"
                       " document.scrollingElement.scrollTop]")
    if moved != [0, 0, 1, 0]:
        failures.append(f"a drag scrolled or zoomed the page: {moved}")
    menu_prevented = browser.js(
        "!document.getElementById('canvas').dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, cancelable: true}))")
    if not menu_prevented:
        failures.append("a long press would open the context menu")
    if browser.js("tinyvet.screen") != "main menu":
        failures.append("a drag over the background left the main menu")

    browser.tap(layout.page_point(PLAY_BUTTON))
    wait_settled(browser, "level select", steps_after=42)
    if not matches("select_page1", layout.frame_of(browser.screenshot()),
                   references["select_page1"], args.out, report):
        failures.append("the level select does not look as the desktop draws it")

    browser.tap(layout.page_point(DOG_PICTURE))
    wait_settled(browser, "level 1", steps_after=30)
    if not matches("level1_start", layout.frame_of(browser.screenshot()),
                   references["level1_start"], args.out, report):
        failures.append("Level 1 does not look as the desktop draws it")

    # The sound flag: the music button in the settings column pauses the music and brings it back.
    browser.tap(layout.page_point(SETTINGS_BUTTON))
    wait_settled(browser, "level 1", steps_after=40)  # the column unfolds
    for expected in ("paused", "playing"):
        browser.tap(layout.page_point(MUSIC_BUTTON))
        try:
            browser.wait_for(f"the music {expected}", f"tinyvet.music === '{expected}'", 5)
        except Failure as e:
            failures.append(f"the music button did not leave the music {expected}: {e}")

    browser.key("Escape", 27)
    wait_settled(browser, "level select")
    browser.key("Backspace", 8)
    wait_settled(browser, "main menu")

    # A desktop browser window turned landscape, played with the mouse.
    browser.resize(*DESKTOP)
    browser.wait_for("the canvas to follow the window",
                     f"document.getElementById('canvas').width === {DESKTOP[0] * DESKTOP[2]}")
    layout = Layout([0, 0, DESKTOP[0], DESKTOP[1]])
    browser.click(layout.page_point(PLAY_BUTTON))
    wait_settled(browser, "level select")
    browser.click(layout.page_point(DOG_PICTURE))
    wait_settled(browser, "level 1")
    return failures


def test_autoplay(browser, base, args, report):
    browser.navigate(base + "/tinyvet.html?autoplay=1")
    browser.wait_for("the first frame", "tinyvet.firstFrameMs", timeout=90)
    started = time.time()
    browser.wait_for("level 1 complete", "tinyvet.out.includes('level 1 complete')", timeout=400)
    browser.wait_for("the end of the autoplay run", "tinyvet.autoplay !== 'playing'", timeout=60)
    status = browser.js("tinyvet.autoplay")
    times = browser.js("tinyvet.frameTimes['level 1']")
    report.append(f"level 1 complete after {time.time() - started:.0f} s of play")
    if times:
        report.append("level 1 in the page: {frames} frames, {meanWorkMs:.2f} ms per frame on the"
                      " game's side (longest {maxWorkMs:.1f}), one frame every {meanIntervalMs:.1f}"
                      " ms".format(**times))
    return [] if status == "done" else [f"autoplay ended with {status!r}"]


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(len(ordered) * share))]


def measure(browser, base, args, report):
    """Not a test: the figures of the page (sizes, first frame, Level 1's frame times)."""
    for name in ("tinyvet.wasm", "tinyvet.data", "tinyvet.js", "tinyvet.html"):
        with open(os.path.join(args.page, name), "rb") as f:
            raw = f.read()
        report.append(f"{name}: {len(raw) / 1024:.0f} KiB, {len(gzip.compress(raw, 9)) / 1024:.0f}"
                      " KiB with gzip -9")
    browser.resize(*FRAME, 1)  # the frame drawn at its own size, as the desktop program draws it
    browser.call("Network.enable")
    browser.call("Network.setCacheDisabled", cacheDisabled=True)  # every load a first one
    firsts = []
    for _ in range(5):
        browser.navigate(base + "/tinyvet.html")
        firsts.append(browser.wait_for("the first frame", "tinyvet.firstFrameMs", timeout=90))
    report.append("first frame after " + ", ".join(f"{ms:.0f}" for ms in firsts) + " ms")
    for query in ("autoplay=1", "autoplay=1&measure"):
        browser.navigate(base + "/tinyvet.html?" + query)
        browser.wait_for("level 1 complete", "tinyvet.out.includes('level 1 complete')", 400)
        t = browser.js("tinyvet.frameTimes['level 1']")
        work = t["workMs"]
        report.append(f"?{query}: level 1 {len(work)} frames, mean {sum(work) / len(work):.2f} ms,"
                      f" median {percentile(work, 0.5):.2f}, 95th percentile"
                      f" {percentile(work, 0.95):.2f}, longest {max(work):.2f};"
                      f" a frame every {t['meanIntervalMs']:.2f} ms")
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--page", required=True, help="the folder with tinyvet.html")
    parser.add_argument("--native", required=True, help="the desktop program (for references)")
    parser.add_argument("--out", required=True, help="where screenshots and logs go")
    parser.add_argument("test", choices=["touch", "autoplay", "measure"])
    args = parser.parse_args()
    args.out = os.path.join(args.out, args.test)
    os.makedirs(args.out, exist_ok=True)
    if not shutil.which("chromium"):
        print("chromium is not on PATH (Debian package chromium; tools/setup-deps.sh installs it)")
        return 1

    # Stopped from outside (a CTest timeout, Ctrl-C): still stop Chromium on the way out.
    def stopped(number, frame):
        raise Failure(f"stopped by signal {number}")
    signal.signal(signal.SIGTERM, stopped)
    signal.signal(signal.SIGINT, stopped)

    server = serve(args.page)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    browser = Browser(args.out)
    report, failures = [], []
    try:
        browser.open_page()
        test = {"touch": test_touch, "autoplay": test_autoplay, "measure": measure}[args.test]
        failures = test(browser, base, args, report)
    except Failure as e:
        failures = [str(e)]
    finally:
        console = list(browser.console)
        browser.close()
        server.shutdown()
        server.server_close()
    with open(os.path.join(args.out, "console.txt"), "w") as f:
        f.write("\n".join(console) + "\n")
    for line in report:
        print(line)
    for line in failures:
        print("FAIL:", line)
    if failures:
        print("the page's console (last lines):\n  " + "\n  ".join(console[-30:]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
