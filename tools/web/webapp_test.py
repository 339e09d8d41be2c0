#!/usr/bin/python3
"""The web page as an app for tablets and phones, in Chromium, Firefox and WebKit.

    webapp_test.py --page build/web --out DIR [--engine chromium|firefox|webkit] [--ratio R] CASE

offline         loads the page, lets the service worker keep its files, stops the page's server
                (nothing answers on its address) and reloads: the first frame is drawn and a
                tap on play reaches the level select.
update          a second build is served while the first plays Level 1: its worker takes over,
                the first build's page keeps its cache and stays in the level, and reloads into
                the second build when the main menu shows; the first build's cache then goes. A
                third build (one byte more in the page) runs after one reload on the main menu;
                no file of an old build is kept or used.
screens         a phone (412x915 at 2.6), a tablet (768x1024 at 2) and a landscape screen
                (1280x800 at 1.5): the canvas fills the viewport with no scrollbar, the frame is
                the screen in device pixels (the landscape one a pillarboxed portrait frame),
                the 2x set comes only where it shows, and touches at design points land there.
                An engine that cannot emulate a pixel ratio (WebKit) gets the same screens at
                the ratio it was started with (--ratio), and the test says so. Screenshots:
                DIR/screens/*.png.
first_download  the bytes fetched before the first frame and its time, on a first visit (a new
                address: no service worker, nothing cached), over the page's server throttled to
                1.6 Mbit/s with 40 ms latency and to 10 Mbit/s with 20 ms, and unthrottled, for
                a 1x and a 2x screen; printed, not checked against a time. Checked: in the whole
                visit, until the files are kept for offline play, the server sends no file twice
                (a revalidation answered 304 is no second download), and the page asks for no
                address twice where the engine tells its requests. Where the service worker
                sees no HTTP cache (WebKit's automation session), only the packages the page
                hands its worker itself are checked.
early_tap       over the server throttled to 1.6 Mbit/s with 40 ms latency, a tap on play within
                200 ms of the first frame, long before the later screens' files are in, then
                one on the sky: the page keeps both and shows a ring, and when the files are in
                the level select comes with no other touch; the tap on the sky, meant for the
                menu, is not played on the level select.
manifest        the manifest parses (the browser's own reading where it tells it, else the page's
                JSON) and names icons that exist at their sizes; the favicon and the iOS icon
                are there; the server gzips.
quiet           a default load played into Level 1 prints nothing on the console and has no
                failed request, and its sound plays through an AudioWorklet where the engine has
                one; with ?verbose=1 the engine's debug lines are there. Chromium's console is
                the page's console API and what Chromium logs itself (deprecations, WebGL
                warnings); it composites on the GPU here (SwiftShader), as a phone's does, since
                headless software compositing reads back every WebGL frame and logs a "GPU stall
                due to ReadPixels" for it, whatever the page does. Where the engine tells no
                console (WebKit's WebDriver), the lines the game printed are read instead;
                failed requests are also those the page's server answered so.

Each case is written once over the driver interface (tools/web/drivers) and runs in every
engine: the slow link and the lost network are the page's server's (tools/web/serve.py), not a
browser's, so they are the same everywhere. The page is served from this process on 127.0.0.1
by browser_test.py's server.
"""

import argparse
import collections
import gzip
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

from PIL import ImageStat

import drivers
from drivers import Failure
from browser_test import (DESIGN_HEIGHT, PLAY_BUTTON, DOG_PICTURE, add_ratio_option,
                          ratio_suffix, run_case, serve, wait_settled)

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

PHONE = (412, 915, 2.6)
TABLET = (768, 1024, 2)
LANDSCAPE = (1280, 800, 1.5)
ONE_X = (768, 1024, 1)   # a screen that shows the frame at its design size: the 1x set only
# The links the first download is measured on: (name, bytes a second, latency in ms).
LINKS = (("1.6 Mbit/s", 1_600_000 // 8, 40), ("10 Mbit/s", 10_000_000 // 8, 20),
         ("unthrottled", None, 0))
DESIGN_WIDTH = 768
LEVEL_BACKGROUND = (300, 950)  # a tap on nothing in Level 1
LEVEL_BACKGROUND_MENU = (200, 600)  # a tap on nothing on the main menu (the sky)

# Files of the page as served (the build folder holds much more).
PAGE_FILES = ["tinyvet.html", "tinyvet.js", "tinyvet.wasm", "tinyvet.data", "tinyvet-rest.js",
              "tinyvet-rest.data", "tinyvet-2x.js", "tinyvet-2x.data", "sound_worklet.js", "sw.js",
              "manifest.webmanifest", "icon-192.png", "icon-512.png", "apple-touch-icon.png",
              "favicon.png", "favicon.ico"]


# ---- helpers --------------------------------------------------------------------------------

def frame_for(screen):
    """The frame the page gives the game on a screen: its viewport in device pixels, or the
    portrait frame of its height when it lies landscape."""
    width, height, ratio = screen
    w, h = round(width * ratio), round(height * ratio)
    return (round(h * 3 / 4), h) if w > h else (w, h)


def page_point(frame, viewport, design):
    """Where a design point (GL units, y up) is on the page (CSS pixels)."""
    fw, fh = frame
    width, height = viewport
    fit = min(width / fw, height / fh)
    left, top = (width - fw * fit) / 2, (height - fh * fit) / 2
    unit = fh / DESIGN_HEIGHT
    visible_width = math.ceil(fw / unit - 1e-6)
    # Fixed height: a screen narrower than the design places its sprites at x * visible / 768.
    x = (fw - visible_width * unit) / 2 + design[0] * visible_width / DESIGN_WIDTH * unit
    y = fh - design[1] * unit
    return (left + x * fit, top + y * fit)


def fresh_load(browser, url, what="the first frame"):
    """Navigates (or reloads, url None) and waits for the new page's first frame."""
    browser.js("window.__before = true")
    if url:
        browser.navigate(url)
    else:
        browser.reload()
    return browser.wait_for(what, "!window.__before && tinyvet.firstFrameMs", timeout=120)


def phone(browser, ratio=2):
    """The phone-shaped screen the cases start on: 450x800 at the run's ratio (or the one the
    engine runs at). Returns the viewport's CSS size."""
    browser.set_viewport(450, 800, browser.ratio_for(ratio), mobile="mobile" in browser.offers)
    return (450, 800)


def forget_the_page(browser):
    """The next load is a first visit: the service worker and its caches are gone (the test's
    server lets the browser's HTTP cache keep nothing)."""
    browser.js("navigator.serviceWorker ? navigator.serviceWorker.getRegistrations()"
               ".then(rs => Promise.all(rs.map(r => r.unregister())))"
               ".then(() => caches.keys()).then(ks => Promise.all(ks.map(k => caches.delete(k))))"
               ".then(() => true) : true")


def shown(browser):
    """The frame the page gave the game and the viewport it shows in."""
    size, viewport = browser.js("[tinyvet.size, [innerWidth, innerHeight]]")
    return tuple(int(n) for n in size.split("x")), tuple(viewport)


def wait_playable(browser):
    wait_settled(browser, "main menu")
    browser.wait_for("the later screens' files", "tinyvet.packages['tinyvet-rest'] === 'in'", 120)


def play_to_level_select(browser, frame, viewport):
    browser.tap(page_point(frame, viewport, PLAY_BUTTON))
    wait_settled(browser, "level select")


class Requests:
    """The requests of the page that failed: as the browser reports them where it does, and as
    the page's server answered them (what a service worker answers never reaches it)."""

    def __init__(self, browser, server):
        self.browser, self.server = browser, server

    def clear(self):
        self.browser.failed.clear()
        self.server.answers.clear()

    def failed(self):
        served = [f"{code} {path} (the server's answer)" for code, path in self.server.answers
                  if code >= 400]
        return list(self.browser.failed) + served


def copy_page(source, target):
    os.makedirs(target, exist_ok=True)
    for name in PAGE_FILES:
        shutil.copy2(os.path.join(source, name), os.path.join(target, name))


# ---- the cases ------------------------------------------------------------------------------

def test_offline(browser, server, base, args, report):
    phone(browser, args.ratio)
    fresh_load(browser, base + "/tinyvet.html")
    frame, viewport = shown(browser)
    wait_playable(browser)
    browser.wait_for("the files kept for offline play", "tinyvet.offline === 'ready'", 180)
    kept = browser.js("caches.keys().then(k => Promise.all(k.map(n => caches.open(n)"
                      ".then(c => c.keys()).then(r => [n, r.length]))))")
    report.append(f"kept for offline play: {kept}")
    server.stop()  # the page's address answers nothing from here on
    first = fresh_load(browser, None, "the first frame with the server gone")
    report.append(f"offline: first frame drawn {first:.0f} ms after the reload")
    wait_playable(browser)
    play_to_level_select(browser, frame, viewport)
    report.append("offline: a tap on play reached the level select")
    browser.tap(page_point(frame, viewport, DOG_PICTURE))
    wait_settled(browser, "level 1")
    report.append("offline: the dog's picture led to Level 1")
    return []


def new_build(args, source, target, name, line):
    """A copy of the build in `source` with `line` added to the file `name`, packed again (a new
    version); returns the folder."""
    copy_page(source, target)
    with open(os.path.join(target, name), "a") as f:
        f.write(line)
    subprocess.run([sys.executable, os.path.join(HERE, "pack_page.py"), "offline",
                    "--page", target,
                    "--icon-svg", os.path.join(args.page, "asset-work", "svg", "tinyvet_icon.svg"),
                    "--worker", os.path.join(SOURCE, "app", "web", "sw.js")],
                   check=True, stdout=subprocess.DEVNULL)
    return target


def kept_caches(browser):
    return sorted(browser.js("caches.keys()"))


def test_update(browser, server, base, args, report):
    failures = []
    work = tempfile.mkdtemp(prefix="tinyvet-builds-")
    try:
        first_dir = os.path.join(work, "first")
        copy_page(args.page, first_dir)
        server.folder = first_dir
        viewport = phone(browser, args.ratio)
        fresh_load(browser, base + "/tinyvet.html")
        frame, viewport = shown(browser)
        wait_playable(browser)
        browser.wait_for("the files kept for offline play", "tinyvet.offline === 'ready'", 180)
        first = browser.js("tinyvet.build")

        # A second build comes while the first one plays Level 1: its worker takes over once it
        # has its files, and the first build's page keeps its own cache while it runs.
        play_to_level_select(browser, frame, viewport)
        browser.tap(page_point(frame, viewport, DOG_PICTURE))
        wait_settled(browser, "level 1")
        server.folder = new_build(args, first_dir, os.path.join(work, "second"), "tinyvet.js",
                                  "\n// the second build\n")
        browser.js("navigator.serviceWorker.getRegistration().then(r => r.update()).then(() => true)")
        browser.wait_for("the page to learn of the second build", "tinyvet.offline ==="
                         " 'another build'", 180)
        caches = kept_caches(browser)
        own = browser.js(f"fetch('tinyvet-rest.js?build={first}').then(r => r.status)")
        report.append(f"second build in while the first plays Level 1: caches {caches}, the"
                      f" first build's tinyvet-rest.js answers {own}; the page stays in"
                      f" {browser.js('tinyvet.screen')!r}")
        if f"tinyvet-{first}" not in caches or own != 200:
            failures.append(f"the running first build lost its files: caches {caches}, {own}")
        if browser.js("[tinyvet.build, tinyvet.screen]") != [first, "level 1"]:
            failures.append("the page left Level 1 for the new build")
        browser.key("Escape", 27)
        wait_settled(browser, "level select")
        browser.js("window.__before = true")
        browser.key("Backspace", 8)
        home = time.monotonic()
        second = browser.wait_for("the second build", f"!window.__before && tinyvet.build !=="
                                  f" {json.dumps(first)} && tinyvet.firstFrameMs && tinyvet.build",
                                  120)
        report.append(f"the main menu reloaded into the second build {second} after"
                      f" {time.monotonic() - home:.1f} s")
        wait_playable(browser)
        browser.wait_for("the first build's cache to go", f"caches.keys().then(k => k.length"
                         f" === 1 && k[0] === 'tinyvet-{second}')", 60)

        # A third build, one byte more in the page itself, while the main menu shows: one reload
        # finds it, and the page runs it as soon as its files are kept.
        third_dir = new_build(args, os.path.join(work, "second"), os.path.join(work, "third"),
                              "tinyvet.html", "\n")
        server.folder = third_dir
        browser.js("window.__before = true")
        reloaded = time.monotonic()
        browser.reload()
        third = browser.wait_for("the third build", f"!window.__before && tinyvet.build !=="
                                 f" {json.dumps(second)} && tinyvet.firstFrameMs && tinyvet.build",
                                 120)
        report.append(f"the third build {third} ran {time.monotonic() - reloaded:.1f} s after a"
                      " reload on the main menu")
        wait_playable(browser)
        browser.wait_for("the third build's files kept", "tinyvet.offline === 'ready'", 180)
        browser.wait_for("only the third build's cache", f"caches.keys().then(k => k.length"
                         f" === 1 && k[0] === 'tinyvet-{third}')", 60)
        # Every kept file is the third build's, byte for byte in length.
        kept = browser.js(f"caches.open('tinyvet-{third}').then(c => c.keys().then(rs =>"
                          " Promise.all(rs.map(r => c.match(r).then(m => m.arrayBuffer())"
                          ".then(b => [new URL(r.url).pathname.slice(1), b.byteLength])))))")
        for name, size in kept:
            on_disk = os.path.getsize(os.path.join(third_dir, name))
            if size != on_disk:
                failures.append(f"{name} kept with {size} bytes, the third build's has {on_disk}")
        used = browser.js("performance.getEntriesByType('resource').map(e => e.name)"
                          ".concat([...document.scripts].map(s => s.src))"
                          ".filter(n => n.includes('build='))")
        old = [n for n in used if f"build={third}" not in n]
        if old or not any("tinyvet.js?build=" + third in n for n in used):
            failures.append(f"the page used files of another build: {old}")
        report.append(f"{len(kept)} files kept, all of the third build; {len(used)} asked for")
        play_to_level_select(browser, *shown(browser))
    finally:
        server.folder = args.page
        shutil.rmtree(work, ignore_errors=True)
    return failures


def border_black_share(shot, box):
    region = shot.crop(box).convert("L").point(lambda v: 255 if v < 8 else 0)
    return ImageStat.Stat(region).mean[0] / 255


def test_screens(browser, server, base, args, report):
    failures = []
    out = os.path.join(args.out, "screens")
    os.makedirs(out, exist_ok=True)
    screens = (("phone", PHONE, True), ("tablet", TABLET, True), ("landscape", LANDSCAPE, False))
    if "pixel ratio" not in browser.offers:
        screens = [(name, (width, height, browser.ratio_for(ratio)), mobile)
                   for name, (width, height, ratio), mobile in screens]
        report.append(f"NOT CHECKED: {browser.name} cannot emulate a device pixel ratio; the"
                      f" screens are shown at the ratio it runs at, {browser.ratio_for(1):g}")
    for name, screen, mobile in screens:
        width, height, ratio = screen
        browser.set_viewport(width, height, ratio, mobile=mobile and "mobile" in browser.offers)
        fresh_load(browser, base + "/tinyvet.html")
        wait_playable(browser)
        given = tuple(browser.js("[innerWidth, innerHeight]"))
        if given != (width, height):
            # MiniBrowser's window has a narrowest width: the screen it could give instead.
            report.append(f"{name}: {browser.name} gave a {given[0]}x{given[1]} viewport for"
                          f" {width}x{height}; checked as that screen")
            width, height = given
            screen = (width, height, ratio)
        frame = frame_for(screen)
        state = browser.js("({canvas: (r => [r.left, r.top, r.width, r.height])(document"
                           ".getElementById('canvas').getBoundingClientRect()),"
                           " backing: [canvas.width, canvas.height], size: tinyvet.size,"
                           " scroll: [document.documentElement.scrollWidth,"
                           " document.documentElement.scrollHeight, innerWidth, innerHeight]})"
                           .replace("canvas.width", "document.getElementById('canvas').width")
                           .replace("canvas.height", "document.getElementById('canvas').height"))
        # Within half a CSS pixel: WebKit lays 100vw out in fractions of a pixel.
        if any(abs(a - b) > 0.5 for a, b in zip(state["canvas"], [0, 0, width, height])):
            failures.append(f"{name}: the canvas does not fill the viewport: {state['canvas']}")
        if state["size"] != f"{frame[0]}x{frame[1]}":
            failures.append(f"{name}: the frame is {state['size']}, the screen {frame}")
        sw, sh, iw, ih = state["scroll"]
        if sw > iw or sh > ih:
            failures.append(f"{name}: the page scrolls ({sw}x{sh} in {iw}x{ih})")
        # The 2x set on screens that show the frame above 1.5 times the design height.
        wants_double = min(frame[1], height * ratio) > 1.5 * DESIGN_HEIGHT
        if wants_double:
            browser.wait_for("the 2x set", "tinyvet.packages['tinyvet-2x'] === 'in'", 120)
        packages = browser.js("tinyvet.packages")  # all asked for at once, after the first frame
        if ("tinyvet-2x" in packages) != wants_double:
            failures.append(f"{name}: the 2x set fetched: {packages}, wanted: {wants_double}")
        shot = browser.screenshot()
        shot.save(os.path.join(out, f"{name}_menu.png"))
        W, H = shot.size
        strip = max(2, W // 50)
        if frame == (round(width * ratio), round(height * ratio)):
            for side, box in (("left", (0, 0, strip, H)), ("right", (W - strip, 0, W, H)),
                              ("top", (0, 0, W, strip)), ("bottom", (0, H - strip, W, H))):
                if border_black_share(shot, box) > 0.5:
                    failures.append(f"{name}: a black band at the {side}")
        else:
            band = (W - frame[0] * H / frame[1]) / 2
            if border_black_share(shot, (0, 0, int(band) - 2, H)) < 0.99:
                failures.append(f"{name}: the band beside the frame is not the page's colour")
            if border_black_share(shot, (int(band) + 4, 0, W - int(band) - 4, H)) > 0.2:
                failures.append(f"{name}: the frame is not where the pillarbox puts it")
        play_to_level_select(browser, frame, (width, height))
        browser.tap(page_point(frame, (width, height), DOG_PICTURE))
        wait_settled(browser, "level 1", steps_after=30)
        browser.screenshot().save(os.path.join(out, f"{name}_level1.png"))
        report.append(f"{name} {width}x{height} at {ratio}: frame {state['size']}, canvas"
                      f" {state['backing'][0]}x{state['backing'][1]}, 2x set"
                      f" {'yes' if wants_double else 'no'}; play and the dog's picture led to"
                      f" Level 1 (screens/{name}_menu.png, screens/{name}_level1.png)")
    return failures


# The packages the page puts in its build's cache itself on a first visit (page.js), so its
# service worker never fetches them; the other files the worker takes from the HTTP cache.
HANDED_OVER = ("/tinyvet-rest.data", "/tinyvet-2x.data")


def sent_twice(answers, only=None):
    """The files the server sent in full more than once, by path without the query (a 304, the
    answer to a revalidation, is no second download); of those in `only` where given."""
    sent = collections.Counter(path.split("?")[0] for code, path in answers if code == 200)
    return sorted(f"{path} ({count} times)" for path, count in sent.items()
                  if count > 1 and (only is None or path in only))


def first_download(browser, server, base, args, report):
    """Each load is a first visit, from a server of its own on a new port: a new address, so no
    service worker, cache or HTTP cache entry of an earlier load is there. That server lets the
    browser keep what it fetched as a real one does (the others of these tests let it keep
    nothing), so the service worker's keeping is seen as it would be. The bytes are what the
    server sent (headers included) for each file the page had in when its first frame was
    drawn."""
    failures = []
    for label, rate, latency in LINKS:
        for name, screen in (("1x screen 768x1024 at 1", ONE_X), ("phone 412x915 at 2.6", PHONE)):
            width, height, ratio = screen
            shown_ratio = browser.ratio_for(ratio)
            if shown_ratio != ratio:
                name = f"{name} (shown at {shown_ratio:g})"
            browser.set_viewport(width, height, shown_ratio, mobile="mobile" in browser.offers)
            visit = serve(args.page, keep=True)
            visit.set_link(rate, latency)
            browser.requests.clear()
            try:
                first = fresh_load(browser, f"http://127.0.0.1:{visit.server_address[1]}"
                                            "/tinyvet.html")
                # Everything the page fetches once it has settled (the later files, the 2x set).
                browser.wait_for("the later files", "Object.keys(tinyvet.packages).length &&"
                                 " Object.values(tinyvet.packages).every(s => s === 'in')", 300)
                sent = dict(visit.sent)
                # Then the service worker keeps the files, from the browser's HTTP cache.
                browser.wait_for("the files kept for offline play",
                                 "tinyvet.offline === 'ready'", 300)
                entries = browser.js(
                    "[performance.getEntriesByType('navigation')[0]].concat(performance"
                    ".getEntriesByType('resource')).map(e => [new URL(e.name).pathname,"
                    " e.responseEnd])")
                answers = list(visit.answers)
                asked = list(browser.requests)
            finally:
                visit.shutdown()
                visit.server_close()
            in_before = {path for path, end in entries if end <= first}
            before = sum(size for path, size in sent.items() if path in in_before)
            total = sum(sent.values())
            revalidated = sum(1 for code, _ in answers if code == 304)
            report.append(f"{label}, {name}: first frame {first / 1000:.2f} s, {before / 1e6:.2f}"
                          f" MB sent before it, {total / 1e6:.2f} MB in all; {len(answers)}"
                          f" requests to the server, {revalidated} of them revalidations (304)")
            if rate and screen == PHONE:
                ends = {path: end for path, end in entries}
                for path, size in sorted(sent.items(), key=lambda item: ends.get(item[0], 1e9)):
                    at = f"in at {ends[path] / 1000:.2f} s" if path in ends else "for the worker"
                    report.append(f"    {path}: {size / 1e3:.0f} kB, {at}")
            if "http cache" in browser.offers:
                twice = sent_twice(answers)
            else:
                twice = sent_twice(answers, HANDED_OVER)
                again = sent_twice(answers)
                if again:
                    report.append(f"NOT CHECKED: {browser.name}'s service worker sees no HTTP"
                                  " cache here, so it fetched again: " + ", ".join(again))
            if twice:
                failures.append(f"{label}, {name}: the server sent these more than once on a"
                                f" first visit: {', '.join(twice)}")
            if "requests" in browser.offers:
                repeated = [f"{url} ({count} times)"
                            for url, count in collections.Counter(asked).items() if count > 1]
                if repeated:
                    failures.append(f"{label}, {name}: the page asked more than once for "
                                    + ", ".join(sorted(repeated)))
    return failures


def test_early_tap(browser, server, base, args, report):
    failures = []
    rate, latency = LINKS[0][1:]
    viewport = phone(browser, args.ratio)
    ratio = browser.ratio_for(args.ratio)
    frame = frame_for((*viewport, ratio))
    play, sky = (page_point(frame, viewport, p) for p in (PLAY_BUTTON, LEVEL_BACKGROUND_MENU))
    forget_the_page(browser)
    server.set_link(rate, latency)
    try:
        fresh_load(browser, base + "/tinyvet.html")
        browser.tap(play, hold=0.03)
        at, files = browser.js("[tinyvet.firstTouchMs - tinyvet.firstFrameMs,"
                               " tinyvet.packages['tinyvet-rest']]")
        # A second tap, on the sky: once play has led on, it is not played on the level select.
        browser.tap(sky, hold=0.03)
        if shown(browser) != (frame, viewport):
            raise Failure(f"the page shows {shown(browser)}, not the frame {frame} in {viewport}")
        report.append(f"a tap on play {at:.0f} ms after the first frame, then one on the sky;"
                      f" the later files then {files!r}")
        if files == "in":
            raise Failure("the later files were in before the tap: the link is not slow enough")
        if at > 200:
            report.append(f"NOTE: the tap came {at:.0f} ms after the first frame, later than"
                          " 200 ms (a busy machine); the files were still on their way")
        browser.wait_for("the kept taps and their ring", "tinyvet.heldTouches === 2 &&"
                         " getComputedStyle(document.getElementById('waiting')).display"
                         " === 'block'", 10)
        if browser.js("tinyvet.screen") != "main menu":
            failures.append("a tap led on before the later screens' files were in")
        browser.wait_for("the level select from the kept tap", "tinyvet.screen === 'level select'",
                         120)
        waited = browser.js("tinyvet.packages['tinyvet-rest']")
        report.append(f"the level select came once the later files were {waited!r}")
        try:
            browser.wait_for("the ring to go", "tinyvet.heldTouches === 0 &&"
                             " getComputedStyle(document.getElementById('waiting')).display"
                             " === 'none'", 10)
        except Failure as e:
            failures.append(f"the ring stayed after the kept taps were played: {e}")
    finally:
        server.set_link()
    wait_settled(browser, "level select", steps_after=60)
    view = browser.js("tinyvet.view")
    if view != "level select 1":
        failures.append(f"the tap on the sky was played on the level select too: {view}")
    return failures


def test_manifest(browser, server, base, args, report):
    failures = []
    fresh_load(browser, base + "/tinyvet.html")
    if "manifest" in browser.offers:
        manifest, errors = browser.app_manifest()
        if errors:
            failures.append(f"{browser.name} reads the manifest with errors: {errors}")
    else:
        # The engine does not tell how it reads a manifest: the page's JSON reading of it.
        manifest = browser.js("fetch(document.querySelector('link[rel=manifest]').href)"
                              ".then(r => r.json())")
        report.append(f"NOT CHECKED: {browser.name} does not tell how it reads a manifest;"
                      " the page's JSON parse of it is checked")
    expected = {"name": "Tiny Vet", "display": "fullscreen", "orientation": "portrait"}
    for key, value in expected.items():
        if manifest.get(key) != value:
            failures.append(f"the manifest's {key} is {manifest.get(key)!r}, not {value!r}")
    if "standalone" not in manifest.get("display_override", []):
        failures.append("the manifest has no standalone fallback")
    for key in ("theme_color", "background_color", "start_url"):
        if not manifest.get(key):
            failures.append(f"the manifest has no {key}")
    from PIL import Image
    import io
    sizes = set()
    for icon in manifest.get("icons", []):
        with urllib.request.urlopen(f"{base}/{icon['src']}") as response:
            picture = Image.open(io.BytesIO(response.read()))
        w, h = (int(n) for n in icon["sizes"].split("x"))
        if picture.size != (w, h) or picture.format != "PNG":
            failures.append(f"{icon['src']} is {picture.format} {picture.size}, named {icon['sizes']}")
        sizes.add(w)
    if not {192, 512} <= sizes:
        failures.append(f"the manifest names icons of {sorted(sizes)}, not 192 and 512")
    linked = browser.js("[...document.querySelectorAll('link[rel~=icon], link[rel=apple-touch-icon],"
                        " link[rel=manifest]')].map(l => l.href)")
    for url in linked + [f"{base}/favicon.ico"]:
        with urllib.request.urlopen(url) as response:
            if response.status != 200:
                failures.append(f"{url}: {response.status}")
    # The server compresses what gzip makes smaller.
    for name in ("tinyvet.js", "tinyvet.wasm", "tinyvet.data", "tinyvet.html"):
        request = urllib.request.Request(f"{base}/{name}", headers={"Accept-Encoding": "gzip"})
        with urllib.request.urlopen(request) as response:
            body = response.read()
            encoding, vary = response.headers.get("Content-Encoding"), response.headers.get("Vary")
        with open(os.path.join(args.page, name), "rb") as f:
            raw = f.read()
        if encoding != "gzip" or vary != "Accept-Encoding" or gzip.decompress(body) != raw:
            failures.append(f"{name} is not served gzip-compressed ({encoding}, {vary})")
    report.append(f"manifest: {manifest.get('name')}, icons {sorted(sizes)}, links {len(linked)}")
    return failures


def test_quiet(browser, server, base, args, report):
    failures = []
    requests = Requests(browser, server)
    console = "console" in browser.offers
    if not console:
        report.append(f"NOT CHECKED: {browser.name} tells no console lines; the lines the game"
                      " printed are read instead, and only the server's failed answers")
    phone(browser, args.ratio)
    for query in ("", "?verbose=1"):
        browser.console.clear()
        requests.clear()
        fresh_load(browser, base + "/tinyvet.html" + query)
        frame, viewport = shown(browser)
        wait_playable(browser)
        browser.wait_for("the files kept for offline play", "tinyvet.offline === 'ready'", 180)
        play_to_level_select(browser, frame, viewport)
        browser.tap(page_point(frame, viewport, DOG_PICTURE))
        wait_settled(browser, "level 1", steps_after=30)
        browser.tap(page_point(frame, viewport, LEVEL_BACKGROUND))
        frames = browser.js("tinyvet.frames")
        browser.wait_for("the tap's end handled", f"tinyvet.frames >= {frames + 2}")
        sound = browser.wait_for("the sound's way out chosen",
                                 "tinyvet.sound().path !== 'starting' && tinyvet.sound()", 30)
        worklet = browser.js("typeof AudioWorkletNode !== 'undefined'")
        if worklet and sound["path"] != "worklet":
            failures.append(f"the sound plays through a {sound['path']}, not the AudioWorklet"
                            f" {browser.name} has")
        if query:
            browser.wait_for("the tap's log line", "tinyvet.out.some(l => l.startsWith('x==>'))")
            # The browser's console events follow the page's lines over the protocol.
            end = time.time() + 10
            while console and time.time() < end and not any("x==>" in l for l in browser.console):
                time.sleep(0.05)
        lines = list(browser.console) if console else browser.page_lines()
        failed = requests.failed()
        if query == "":
            if lines:
                failures.append("the default load printed: " + " | ".join(lines[:10]))
            if failed:
                failures.append("failed requests: " + ", ".join(failed))
            report.append(f"default load into Level 1: {len(lines)} console lines,"
                          f" {len(failed)} failed requests; sound through a {sound['path']}"
                          f" (AudioWorklet {'there' if worklet else 'missing'})")
        else:
            # Firefox's console lines come with their level ("warn: x==>...").
            debug = [line for line in lines
                     if re.sub(r"^(debug|info|log|warn|error): ", "", line).startswith("x==>")]
            if not debug:
                failures.append("?verbose=1 printed no touch lines: " + " | ".join(lines[:10]))
            report.append(f"?verbose=1 into Level 1: {len(lines)} console lines, {len(debug)}"
                          " of them touches")
    return failures


CASES = {"offline": test_offline, "update": test_update, "screens": test_screens,
         "first_download": first_download, "early_tap": test_early_tap,
         "manifest": test_manifest, "quiet": test_quiet}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--page", required=True, help="the folder with tinyvet.html")
    parser.add_argument("--out", required=True, help="where screenshots and logs go")
    parser.add_argument("--engine", choices=drivers.ENGINES, default="chromium")
    add_ratio_option(parser)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    # Chromium's results stay where they always were; the other engines get a folder each.
    folder = "webapp_" + args.case + ratio_suffix(args)
    if args.engine != "chromium":
        folder = os.path.join(args.engine, folder)
    case = CASES[args.case]
    if args.case == "quiet" and args.engine == "chromium":
        args.engine_options = {"gpu_compositing": True}
    return run_case(args, lambda browser, base, args, report:
                    case(browser, args.server, base, args, report), folder)


if __name__ == "__main__":
    sys.exit(main())
