#!/usr/bin/python3
"""The browser tests of the web page, in Chromium, Firefox and WebKit.

    browser_test.py --page build/web --native build/default/tinyvet --out DIR
                    [--engine chromium|firefox|webkit] [--ratio R]
                    touch|level1|offline|home-screen|autoplay|measure

--ratio      the screen's device pixel ratio (default 2, a phone's): Chromium and Firefox emulate
             it (DevTools, BiDi's browsingContext.setViewport), WebKit is started at it
             (GDK_SCALE, a whole number).

touch        loads tinyvet.html on a phone-shaped screen (450 x 800 at the run's pixel ratio)
             and plays the way a child does, by touch: the
             main menu shows with its music held back, the first touch starts the sound, a drag
             neither scrolls nor zooms the page, play leads to the level select and the dog's
             picture to Level 1, whose music button turns the music off and on; Escape and
             Backspace are the back key. The frame at each step is compared with the headless
             desktop program's screenshot of the same moment. The canvas follows the viewport's
             height as a phone's address bar comes and goes; then the window turns landscape
             and the mouse plays from the main menu into Level 1 again, where the fullscreen
             key, with the Fullscreen API taken away as on an iPhone, changes nothing.
level1       plays the recorded gestures of tools/sessions/level1.json by touch: play, the level
             select paged to its end and back, home, play, the dog, and Level 1 through to its
             level-complete popup; the crawling lice are tapped where the page reports them
             (tinyvet.targets), not at the recording's spots. Prints the time to the first frame, whether the sound ran,
             and the game's work per frame and the gaps between frames over Level 1.
offline      loads the page once, cuts the server off and loads it again: the service worker
             starts the game offline. Skipped where the engine has no service workers on
             127.0.0.1, or while the page registers none.
home-screen  the page can be added to a home screen without an install prompt: it links a web
             app manifest (a name, icons, display standalone) and an apple-touch-icon, and both
             load. Skipped while the page links no manifest.
autoplay     loads tinyvet.html?autoplay=1 and waits for "level 1 complete".
measure      (not a test) prints the page's sizes, its time to the first frame and Level 1's
             frame times, plain and with ?measure (each frame's drawing finished); Chromium only.

The page is served from this process on 127.0.0.1 (a free port). The engines are driven through
tools/web/drivers (DevTools, WebDriver BiDi, WebDriver), each with a private sound server
(PulseAudio, a null sink) where one can start. Every process started here is stopped by its id
at the end, whatever happens. Screenshots and figures land in --out/ENGINE/CASE.

Exit status: 0 passed, 1 failed, 77 skipped (the engine cannot start on this machine, or the case
does not apply to it or to the page yet); the reason is printed on a line starting "SKIPPED:".
"""

import argparse
import functools
import gzip
import json
import math
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

from PIL import Image, ImageChops, ImageStat

import drivers
from drivers import Failure, NotOffered, Unavailable, stop
from drivers.chromium import Chromium
from drivers.sound import SoundServer
from serve import make_server

HERE = os.path.dirname(os.path.abspath(__file__))
SESSIONS = os.path.join(HERE, "..", "sessions")

FRAME = (600, 800)          # the page's device frame (its default)
DESIGN_HEIGHT = 1024        # the game's design height (fixed-height policy)
SCREEN = (450, 800)         # the emulated phone's viewport in CSS pixels (its ratio: --ratio)
DESKTOP = (700, 500)        # a landscape desktop window (at the same ratio)
ADDRESS_BAR = 56            # CSS pixels a phone's address bar takes when it shows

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

SKIP = 77  # the exit status CTest reads as skipped


class Skipped(Exception):
    """The case does not apply here; the message says why."""


# The Chromium driver under its old name, for cases written against it.
Browser = Chromium


# ---- the page's server ----------------------------------------------------------------------

class Answers:
    """Keeps every answer, (status, path), for the cases that look for failed or repeated
    requests."""

    def log_request(self, code="-", size="-"):
        try:
            self.server.answers.append((int(code), self.path))
        except (TypeError, ValueError):
            pass


class NoStore(Answers):
    """Tells the browser to keep nothing in its HTTP cache, so that a page that starts offline
    can only have been started by its service worker."""

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


def serve(folder, keep=False):
    """The page's server on a free port, answering in a thread. The browser keeps nothing it
    fetched, unless `keep`: then it keeps what the page's own server lets it (a revalidation each
    time), as from a real server."""
    server = make_server(folder)  # 127.0.0.1, a free port
    handler = server.RequestHandlerClass
    mixin = Answers if keep else NoStore
    if isinstance(handler, functools.partial):
        server.RequestHandlerClass = functools.partial(
            type("TestHandler", (mixin, handler.func), {}), *handler.args, **handler.keywords)
    else:
        server.RequestHandlerClass = type("TestHandler", (mixin, handler), {})
    server.answers = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# ---- where things are on the page -----------------------------------------------------------

class Layout:
    """The letterbox of the device frame in the page, as the game draws it (CSS pixels)."""

    def __init__(self, canvas, viewport_width=None):
        left, top, width, height = canvas
        self.viewport_width = viewport_width or SCREEN[0]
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

    def frame_point(self, x, y):
        """A point of the device frame (pixels from its top left) on the page."""
        return (self.left + x * self.fit, self.top + y * self.fit)

    def frame_of(self, shot):
        """The frame cut out of a screenshot (device pixels) and scaled to the frame's size."""
        ratio = shot.width / self.viewport_width
        box = (round(self.left * ratio), round(self.top * ratio),
               round((self.left + FRAME[0] * self.fit) * ratio),
               round((self.top + FRAME[1] * self.fit) * ratio))
        return shot.crop(box).resize(FRAME, Image.BILINEAR)


def page_layout(browser):
    """The layout of the canvas as the page has it now."""
    canvas = canvas_rect(browser)
    return Layout(canvas, browser.js("window.innerWidth"))


def canvas_rect(browser):
    return browser.js("(() => { const r = document.getElementById('canvas')"
                      ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")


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
    if steps_after:
        wait_steps(browser, steps_after, f"{steps_after} steps on {screen}")


def wait_for_later_files(browser):
    """The page takes touches once the later screens' pictures and the sounds are in (its first
    download holds only the main menu's)."""
    browser.wait_for("the later screens' files",
                     "!tinyvet.packages || tinyvet.packages['tinyvet-rest'] === 'in'", timeout=90)


def wait_steps(browser, count, what=None):
    """Waits until the game has run `count` more steps (its own clock, whatever the machine's
    pace)."""
    start = browser.js("tinyvet.steps")
    browser.wait_for(what or f"{count} steps", f"tinyvet.steps >= {start + count}")


def phone(browser, ratio=2):
    """The phone-shaped viewport at that pixel ratio (or the one the engine runs at)."""
    width, height = SCREEN
    ratio = browser.ratio_for(ratio)
    browser.set_viewport(width, height, ratio, mobile="mobile" in browser.offers)
    return ratio


def backing_size(browser):
    return browser.js("[document.getElementById('canvas').width,"
                      " document.getElementById('canvas').height]")


def first_sound(browser, failures, report):
    """After the first touch: the sound runs, or the test says plainly why it was not checked."""
    try:
        browser.wait_for("the sound to start", "tinyvet.audio === 'running'", timeout=10)
        report.append("sound: ran, started by the first touch")
    except Failure as e:
        if browser.audio_device:
            failures.append(f"the first touch did not start the sound: {e}")
        else:
            report.append(f"sound: not checked, {browser.name} has no audio device here"
                          f" ({SoundServer.reason}); the page's audio stays"
                          f" {browser.js('tinyvet.audio')!r}")


def test_touch(browser, base, args, report):
    references = native_screenshots(args.native, args.out)

    ratio = phone(browser, args.ratio)
    report.append(f"a {SCREEN[0]} x {SCREEN[1]} screen at a pixel ratio of {ratio:g}")
    # The desktop's frame, so the pictures compare (by default the page's frame is the screen).
    browser.navigate(base + f"/tinyvet.html?size={FRAME[0]}x{FRAME[1]}")
    first = browser.wait_for("the first frame", "tinyvet.firstFrameMs", timeout=90)
    report.append(f"first frame drawn {first:.0f} ms after the page started loading")
    wait_settled(browser, "main menu")
    wait_for_later_files(browser)
    canvas = canvas_rect(browser)
    viewport = browser.js("[window.innerWidth, window.innerHeight]")
    if canvas != [0, 0, *viewport] or viewport[0] != SCREEN[0]:
        raise Failure(f"the canvas does not fill the {SCREEN[0]} px wide viewport {viewport}:"
                      f" {canvas}")
    backing = backing_size(browser)
    if backing != [round(viewport[0] * ratio), round(viewport[1] * ratio)]:
        raise Failure(f"the canvas is not drawn at the device's pixel ratio {ratio}: {backing}")
    layout = Layout(canvas, viewport[0])
    failures = []

    menu = layout.frame_of(browser.screenshot())
    if not matches("menu", menu, references["menu"], args.out, report):
        failures.append("the main menu does not look as the desktop draws it")
    if matches("menu_as_select", menu, references["select_page1"], args.out, []):
        failures.append("the comparison cannot tell the main menu from the level select")

    audio = browser.js("[tinyvet.audio, tinyvet.music]")
    if audio != ["suspended", "playing"]:
        failures.append(f"before any touch the title music should play held back: {audio}")

    # A drag over the background: the first touch starts the sound; the page stays put. Safari
    # on iOS starts sound only from inside a touchend or click handler: every resume the page
    # asks for is written down with the event being handled at that moment.
    browser.js("(() => { const resume = AudioContext.prototype.resume; window.tinyvetResumes = [];"
               " AudioContext.prototype.resume = function () {"
               " tinyvetResumes.push(window.event ? window.event.type : 'outside any event');"
               " return resume.apply(this, arguments); }; return true; })()")
    start = layout.page_point((600, 600))
    browser.stroke([(0.02 * k, start[0] - 20 * k, start[1] - 25 * k) for k in range(11)])
    first_sound(browser, failures, report)
    resumes = browser.js("tinyvetResumes")
    if not resumes or set(resumes) - {"touchend", "click", "keydown"}:
        failures.append(f"the page asks for sound outside touchend, click and keydown: {resumes}")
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
            browser.wait_for(f"the music {expected}", f"tinyvet.music === '{expected}'", 30)
        except Failure as e:
            failures.append(f"the music button did not leave the music {expected}: {e}")

    browser.key("Escape", 27)
    wait_settled(browser, "level select")
    browser.key("Backspace", 8)
    wait_settled(browser, "main menu")

    # A phone's address bar shows: the viewport gets shorter and the canvas follows it (the
    # page sizes it in dynamic viewport units), so nothing is drawn under the bar.
    short = SCREEN[1] - ADDRESS_BAR
    browser.set_viewport(SCREEN[0], short, ratio, mobile="mobile" in browser.offers)
    try:
        browser.wait_for("the canvas to follow the viewport's height",
                         f"document.getElementById('canvas').height === {round(short * ratio)}"
                         f" && document.getElementById('canvas').getBoundingClientRect().height"
                         f" === window.innerHeight")
    except Failure as e:
        failures.append(f"the canvas did not follow a shorter viewport: {e}")

    # A desktop browser window turned landscape, played with the mouse.
    browser.set_viewport(*DESKTOP, ratio)
    browser.wait_for("the canvas to follow the window",
                     f"document.getElementById('canvas').width === {round(DESKTOP[0] * ratio)}")
    layout = page_layout(browser)
    browser.click(layout.page_point(PLAY_BUTTON))
    wait_settled(browser, "level select")
    browser.click(layout.page_point(DOG_PICTURE))
    wait_settled(browser, "level 1")

    # An iPhone has no Fullscreen API: with it taken away, the fullscreen key changes nothing
    # and the game plays on, its canvas still filling the viewport.
    browser.js("(() => { for (const name of ['requestFullscreen', 'webkitRequestFullscreen',"
               " 'webkitRequestFullScreen', 'mozRequestFullScreen']) {"
               " delete Element.prototype[name]; delete HTMLElement.prototype[name]; }"
               " return !document.documentElement.requestFullscreen; })()")
    browser.key("F11", 122)
    wait_steps(browser, 30, "the game to play on after the fullscreen key")
    state = browser.js("[tinyvet.screen, document.getElementById('status').style.display,"
                       " !!document.fullscreenElement]")
    if state != ["level 1", "none", False]:
        failures.append(f"without the Fullscreen API the fullscreen key left the page at {state}"
                        " (screen, the stop notice's display, fullscreen)")
    canvas, viewport = canvas_rect(browser), browser.js("[window.innerWidth, window.innerHeight]")
    if canvas != [0, 0, *viewport]:
        failures.append(f"without the Fullscreen API the canvas no longer fills the viewport"
                        f" {viewport}: {canvas}")
    return failures


# ---- Level 1 played by touch ----------------------------------------------------------------

STEP = 1 / 60  # one step of the game's clock


def play_gesture(browser, layout, gesture):
    """One gesture of a session plan (see tools/sessions/record.py), by touch, at its pace.
    Returns a line on how the taps at crawling targets went, for those."""
    if "points" in gesture:
        first = gesture["points"][0][0]
        points = [((frame - first) * STEP, *layout.frame_point(x, y))
                  for frame, x, y in gesture["points"]]
        at, x, y = points[-1]
        browser.stroke(points + [(at + 0.05, x, y)])  # held a moment before it lifts
    elif "tapAt" in gesture:
        return tap_targets(browser, layout)
    else:
        sweep = gesture["sweep"]
        (fx, fy), (tx, ty) = sweep["from"], sweep["to"]
        path = [(fx + (tx - fx) * i / 20, fy + (ty - fy) * i / 20) for i in range(21)]
        (x0, x1), (y0, y1), rows = sweep["x"], sweep["y"], sweep["rows"]
        row, direction = 0, 1
        while len(path) * STEP < sweep["seconds"]:
            xs = [x0 + (x1 - x0) * i / 36 for i in range(37)]
            path += [(x, y0 + (y1 - y0) * row / (rows - 1)) for x in (xs[::-1] if row % 2 else xs)]
            if not 0 <= row + direction < rows:
                direction = -direction
            row += direction
        browser.stroke([(n * STEP, *layout.frame_point(x, y)) for n, (x, y) in enumerate(path)])


# Far more taps than five lice take on the slowest machine; past them the case fails.
MOST_TARGET_TAPS = 120


def tap_targets(browser, layout):
    """Taps crawling targets (Level 1's lice) where the page says each live one is at that
    moment (tinyvet.targets, in the frame's pixels), one at a time, reading them again once the
    game has drawn the frame that took the tap, until none is left. A tap whose touch reached
    the page before the game stepped on from that reading lands where the louse was reported,
    so it must kill that louse; one that came later may find it crawled away, and the next tap
    aims again. Returns a line saying how the taps went."""
    browser.wait_for("the lice to tap", "tinyvet.targets.length > 0")
    # The frame the game had drawn when the tap's first event reached the page.
    browser.js("(() => { if (window.tinyvetDownFrame === undefined) { window.tinyvetDownFrame = null;"
               " for (const name of ['touchstart', 'pointerdown', 'mousedown'])"
               " window.addEventListener(name, () => { if (tinyvetDownFrame === null)"
               " tinyvetDownFrame = tinyvet.frames; }, true); } return true; })()")
    taps = on_time = late_hits = latest = 0
    while True:
        # Read just after the game has drawn a frame, so the tap has the whole time until the
        # next one to reach the page.
        frames, targets = browser.js("new Promise(done => requestAnimationFrame(() => setTimeout(()"
                                     " => { tinyvetDownFrame = null;"
                                     " done([tinyvet.frames, tinyvet.targets]); })))")
        if not targets:
            return (f"{taps} taps, {on_time} of them before the game stepped on from where the"
                    f" lice were read, {late_hits} of the later ones hit anyway; the latest"
                    f" {latest:g} frames after the reading")
        if taps >= MOST_TARGET_TAPS:
            raise Failure(f"{len(targets)} lice still crawl after {taps} taps at them"
                          f" ({on_time} came before the game stepped on): {targets}")
        number, x, y = targets[0]
        browser.tap(layout.frame_point(x, y), hold=0.03)
        taps += 1
        down = browser.wait_for("the frame that took the tap", "tinyvetDownFrame !== null &&"
                                " tinyvet.frames > tinyvetDownFrame && [tinyvetDownFrame]")[0]
        alive = any(t[0] == number for t in browser.js("tinyvet.targets"))
        latest = max(latest, down - frames)
        if down == frames:
            on_time += 1
            if alive:
                raise Failure(f"a tap at the point reported for louse {number:g} ({x:.1f}, {y:.1f}"
                              f" in the frame), before the game stepped on, missed it")
        elif not alive:
            late_hits += 1


def wait_ready(browser, steps, what):
    """The stage is ready for the next gesture: the game has run `steps` more steps of its own
    clock and its screen is at rest (no fade, no timer due, nothing still moving into place),
    however slowly the machine draws."""
    start = browser.js("tinyvet.steps")
    browser.wait_for(what, f"tinyvet.steps >= {start + steps} && tinyvet.atRest")


def play_session(browser, layout, plan, after_first=None, log=None):
    """Plays a session plan by touch. Before each gesture the game gets the plan's gap in steps,
    half as long again and 18 steps more, as the recording got it in wall time, and its screen
    comes to rest: each gesture comes after the stage is ready for it. `after_first` runs once
    the first gesture is done. Returns the screens seen after each gesture (once the game has
    drawn two frames after it); `log`, a file, gets a line per gesture."""
    last_end = None
    seen = []
    for gesture in plan["plan"]:
        if "points" in gesture:
            gap = 18
            if last_end is not None:
                gap = int((gesture["start"] - last_end) * 1.5) + 18
            last_end = gesture["points"][-1][0]
        else:
            gap = 18
        wait_ready(browser, gap, f"the stage ready for {gesture['step']}")
        how = play_gesture(browser, layout, gesture)
        frames = browser.js("tinyvet.frames")
        browser.wait_for("two frames after the gesture", f"tinyvet.frames >= {frames + 2}")
        if after_first and not seen:
            after_first()
        view, cue, steps = browser.js("[tinyvet.view, tinyvet.cue, tinyvet.steps]")
        seen.append(view)
        if log:
            log.write(f"step {steps}: {gesture['step']} -> {view}, cue {cue}"
                      + (f" ({how})" if how else "") + "\n")
            log.flush()
    return seen


def frame_stats_line(stats):
    work, gaps = stats["workMs"], stats["gapMs"]
    return (f"{stats['frames']} frames; the game's work per frame p50 {work['p50']:.2f} ms,"
            f" p99 {work['p99']:.2f}, max {work['max']:.2f}; gaps between frames p50"
            f" {gaps['p50']:.1f} ms, p99 {gaps['p99']:.1f}, max {gaps['max']:.1f}")


def test_level1(browser, base, args, report):
    with open(os.path.join(SESSIONS, "level1.json")) as f:
        plan = json.load(f)
    references = native_screenshots(args.native, args.out)
    ratio = phone(browser, args.ratio)
    report.append(f"a {SCREEN[0]} x {SCREEN[1]} screen at a pixel ratio of {ratio:g}")
    # The desktop's frame, so the pictures compare and the session's gestures land where they
    # were planned (by default the page's frame is the screen).
    browser.navigate(base + f"/tinyvet.html?size={FRAME[0]}x{FRAME[1]}")
    first = browser.wait_for("the first frame", "tinyvet.firstFrameMs", timeout=90)
    report.append(f"first frame drawn {first:.0f} ms after the page started loading")
    wait_settled(browser, "main menu")
    wait_for_later_files(browser)
    layout = page_layout(browser)
    failures = []
    if not matches("menu", layout.frame_of(browser.screenshot()), references["menu"], args.out,
                   report):
        failures.append("the main menu does not look as the desktop draws it")
    browser.js("(() => { window.tinyvetTouches = 0; window.addEventListener('touchstart',"
               " () => { tinyvetTouches += 1; }, true); return true; })()")

    with open(os.path.join(args.out, "gestures.txt"), "w") as log:
        seen = play_session(browser, layout, plan,
                            after_first=lambda: first_sound(browser, failures, report), log=log)
    if not browser.js("tinyvetTouches"):
        report.append(f"touch: {browser.name} sent no touch events (it offers them only with a"
                      " touchscreen); its touch actions arrived as pointer and mouse events")
    pages = [f"level select {n}" for n in (1, 2, 3, 4, 5, 4, 3, 2, 1)]
    paged = [view for view in seen if view.startswith("level select")]
    if paged[:len(pages)] != pages:
        failures.append(f"the level select did not page from 1 to 5 and back: {paged}")
    try:
        browser.wait_for("Level 1's level-complete popup", "tinyvet.view === 'level 1 complete'",
                         timeout=30)
    except Failure as e:
        failures.append(f"Level 1 played by touch did not reach its popup: {e}; the screens"
                        f" after each gesture: {seen}")
    stats = browser.js("tinyvet.frameStats('level 1')")
    if stats and stats["workMs"]:
        report.append("level 1 by touch: " + frame_stats_line(stats))
    return failures


# ---- the page as an app on a home screen ----------------------------------------------------

def test_offline(browser, base, args, report):
    browser.navigate(base + "/tinyvet.html")
    browser.wait_for("the first frame", "tinyvet.firstFrameMs", timeout=90)
    if not browser.js("'serviceWorker' in navigator"):
        raise Skipped(f"{browser.name} offers no service workers to a page on 127.0.0.1")
    # The page registers its worker once it has started; give it a few seconds.
    try:
        browser.wait_for("a service worker", "navigator.serviceWorker.getRegistrations()"
                         ".then(r => r.length > 0)", timeout=10)
    except Failure:
        raise Skipped("the page registers no service worker")
    browser.wait_for("the service worker to be active",
                     "navigator.serviceWorker.ready.then(r => !!r.active)", timeout=60)
    args.server.shutdown()  # nothing answers on the page's address from here on
    args.server.server_close()
    started = time.time()
    try:
        browser.navigate(base + "/tinyvet.html")
        browser.wait_for("the first frame offline", "tinyvet.firstFrameMs", timeout=90)
    except Failure as e:
        return [f"the page did not start offline: {e}"]
    wait_settled(browser, "main menu")
    controlled = browser.js("!!navigator.serviceWorker.controller")
    report.append(f"offline: the main menu drew {time.time() - started:.1f} s after the reload,"
                  f" the page {'under' if controlled else 'not under'} its service worker")
    return [] if controlled else ["the page started offline without its service worker"]


def test_home_screen(browser, base, args, report):
    """Added to a home screen without an install prompt (Safari has none): the manifest and
    the apple-touch-icon must be enough."""
    browser.navigate(base + "/tinyvet.html")
    links = browser.js("({manifest: document.querySelector('link[rel=manifest]')?.href,"
                       " icon: document.querySelector('link[rel=apple-touch-icon]')?.href})")
    if not links.get("manifest"):
        raise Skipped("the page links no web app manifest yet")
    failures = []
    manifest = browser.js(f"fetch({json.dumps(links['manifest'])}).then(r => r.ok ? r.json() : null)"
                          ".catch(e => null)")
    if not manifest:
        failures.append(f"the manifest {links['manifest']} does not load as JSON")
    else:
        for key in ("name", "icons", "start_url"):
            if not manifest.get(key):
                failures.append(f"the manifest has no {key}")
        if manifest.get("display") not in ("standalone", "fullscreen"):
            failures.append(f"the manifest's display is {manifest.get('display')!r}, not standalone")
        report.append(f"manifest: {manifest.get('name')!r}, {len(manifest.get('icons', []))} icons,"
                      f" display {manifest.get('display')!r}")
    if not links.get("icon"):
        failures.append("the page links no apple-touch-icon")
    else:
        size = browser.js(f"new Promise(done => {{ const i = new Image(); i.onload = () =>"
                          f" done([i.naturalWidth, i.naturalHeight]); i.onerror = () => done(null);"
                          f" i.src = {json.dumps(links['icon'])}; }})")
        if not size:
            failures.append(f"the apple-touch-icon {links['icon']} does not load as a picture")
        else:
            report.append(f"apple-touch-icon: {size[0]} x {size[1]}")
    return failures


# ---- Chromium only --------------------------------------------------------------------------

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
    if browser.name != "chromium":
        raise Skipped("the measurement runs in Chromium (it turns the browser's cache off)")
    for name in ("tinyvet.wasm", "tinyvet.data", "tinyvet.js", "tinyvet.html"):
        with open(os.path.join(args.page, name), "rb") as f:
            raw = f.read()
        report.append(f"{name}: {len(raw) / 1024:.0f} KiB, {len(gzip.compress(raw, 9)) / 1024:.0f}"
                      " KiB with gzip -9")
    browser.resize(*FRAME, 1)  # the frame drawn at its own size, as the desktop program draws it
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
        report.append(f"?{query}: level 1 " + frame_stats_line(browser.js("tinyvet.frameStats('level 1')")))
    return []


CASES = {"touch": test_touch, "level1": test_level1, "offline": test_offline,
         "home-screen": test_home_screen, "autoplay": test_autoplay, "measure": measure}


def start_engine(engine, out, sound, ratio=1, **options):
    """The engine's driver, with the private sound server when there is one; an engine that
    cannot emulate a pixel ratio is started at `ratio`. `options` go to the engine's start."""
    environment = sound.environment if sound else None
    browser = drivers.start(engine, out, environment=environment, ratio=ratio, **options)
    # Chromium and WebKit run an AudioContext with nowhere to play; Firefox needs a device.
    browser.audio_device = sound is not None or engine != "firefox"
    return browser


def main(cases=None):
    """Runs one case in one engine. `cases` adds cases of another file to the ones here:
    {name: function(browser, base, args, report) -> [failures]}."""
    cases = {**CASES, **(cases or {})}
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--page", required=True, help="the folder with tinyvet.html")
    parser.add_argument("--native", required=True, help="the desktop program (for references)")
    parser.add_argument("--out", required=True, help="where screenshots and logs go")
    parser.add_argument("--engine", choices=drivers.ENGINES, default="chromium")
    add_ratio_option(parser)
    parser.add_argument("test", choices=sorted(cases))
    args = parser.parse_args()
    # Chromium's results stay where they always were; the other engines get a folder each.
    folder = args.test if args.engine == "chromium" else os.path.join(args.engine, args.test)
    folder += ratio_suffix(args)
    return run_case(args, cases[args.test], folder)


def ratio_suffix(args):
    """The results of a run at another ratio than 2 go to a folder of their own."""
    return "" if args.ratio == 2 else f"_ratio{args.ratio:g}"


def add_ratio_option(parser):
    parser.add_argument("--ratio", type=float, default=2,
                        help="the screen's device pixel ratio (default 2)")


def run_case(args, case, folder):
    """Serves args.page, starts args.engine and runs case(browser, base, args, report) with its
    output in args.out/folder; prints the report and returns the exit status (0, 1 or SKIP).
    args.server is the page's server while the case runs; args.engine_options, where set, go to
    the engine's start."""
    args.out = os.path.join(args.out, folder)
    os.makedirs(args.out, exist_ok=True)

    # Stopped from outside (a CTest timeout, Ctrl-C): still stop the browser on the way out.
    def stopped(number, frame):
        raise Failure(f"stopped by signal {number}")
    signal.signal(signal.SIGTERM, stopped)
    signal.signal(signal.SIGINT, stopped)

    args.server = serve(args.page)
    base = f"http://127.0.0.1:{args.server.server_address[1]}"
    sound = SoundServer.start(args.out)
    args.sound = sound  # for the cases that listen to what the page plays
    browser = None
    report, failures, skipped, console = [], [], None, []
    try:
        browser = start_engine(args.engine, args.out, sound, args.ratio,
                               **getattr(args, "engine_options", {}))
        report.append(f"{args.engine}: {os.path.basename(folder)}")
        failures = case(browser, base, args, report)
    except Unavailable as e:
        skipped = f"{args.engine} cannot start here: {e}"
    except (Skipped, NotOffered) as e:
        skipped = f"{args.engine}: {e}"
    except Failure as e:
        failures = [str(e)]
    finally:
        if browser:
            console = list(browser.console) if "console" in browser.offers else browser.page_lines()
            browser.close()
        if sound:
            sound.close()
        args.server.shutdown()
        args.server.server_close()
    with open(os.path.join(args.out, "console.txt"), "w") as f:
        f.write("\n".join(console) + "\n")
    for line in report:
        print(line)
    if skipped:
        print("SKIPPED:", skipped)
        return SKIP
    for line in failures:
        print("FAIL:", line)
    if failures:
        print("the page's console (last lines):\n  " + "\n  ".join(console[-30:]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
