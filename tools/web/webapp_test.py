#!/usr/bin/python3
"""The web page as an app for tablets and phones, in Debian's headless Chromium.

    webapp_test.py --page build/web --out DIR CASE

offline         loads the page, lets the service worker keep its files, turns the network off
                (DevTools' offline emulation) and reloads: the first frame is drawn and a tap on
                play reaches the level select.
update          a second build is served (the first with one file changed, packed again): after
                a reload the page runs the new build, and no file of the old one is kept or used.
screens         a phone (412x915 at 2.6), a tablet (768x1024 at 2) and a landscape screen
                (1280x800 at 1.5): the canvas fills the viewport with no scrollbar, the frame is
                the screen in device pixels (the landscape one a pillarboxed portrait frame),
                the 2x set comes only where it shows, and touches at design points land there.
                Screenshots: DIR/screens/*.png.
first_download  the bytes fetched before the first frame and its time, on an emulated 10 Mbit/s
                link with an empty cache and unthrottled, for a 1x and a 2x screen; printed, not
                checked against a time.
manifest        the manifest parses (Chromium's own reading) and names icons that exist at their
                sizes; the favicon and the iOS icon are there; the server gzips.
quiet           a default load played into Level 1 prints nothing on the console and has no
                failed request; with ?verbose=1 the engine's debug lines are there.

The page is served from this process on 127.0.0.1; Chromium talks DevTools over a pipe. The
driver and the page's server come from browser_test.py and serve.py.
"""

import argparse
import gzip
import json
import math
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

from PIL import ImageStat

from browser_test import DESIGN_HEIGHT, PLAY_BUTTON, DOG_PICTURE, Browser, Failure, serve, wait_settled

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

PHONE = (412, 915, 2.6)
TABLET = (768, 1024, 2)
LANDSCAPE = (1280, 800, 1.5)
ONE_X = (768, 1024, 1)   # a screen that shows the frame at its design size: the 1x set only
TEN_MBIT = 10_000_000 / 8  # bytes a second
LATENCY_MS = 20
DESIGN_WIDTH = 768
LEVEL_BACKGROUND = (300, 950)  # a tap on nothing in Level 1

# Files of the page as served (the build folder holds much more).
PAGE_FILES = ["tinyvet.html", "tinyvet.js", "tinyvet.wasm", "tinyvet.data", "tinyvet-rest.js",
              "tinyvet-rest.data", "tinyvet-2x.js", "tinyvet-2x.data", "sw.js",
              "manifest.webmanifest", "icon-192.png", "icon-512.png", "apple-touch-icon.png",
              "favicon.png", "favicon.ico"]


# ---- helpers --------------------------------------------------------------------------------

def await_js(browser, expression):
    """The value of a promise in the page."""
    result = browser.call("Runtime.evaluate", expression=expression, awaitPromise=True,
                          returnByValue=True)
    if "exceptionDetails" in result:
        raise Failure(f"{expression}: {result['exceptionDetails']}")
    return result.get("result", {}).get("value")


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
        browser.call("Page.navigate", url=url)
    else:
        browser.call("Page.reload", ignoreCache=False)
    return browser.wait_for(what, "!window.__before && tinyvet.firstFrameMs", timeout=120)


def wait_playable(browser):
    wait_settled(browser, "main menu")
    browser.wait_for("the later screens' files", "tinyvet.packages['tinyvet-rest'] === 'in'", 120)


def play_to_level_select(browser, frame, viewport):
    browser.tap(page_point(frame, viewport, PLAY_BUTTON))
    wait_settled(browser, "level select")


class Requests:
    """Every request the page makes, as DevTools reports it."""

    def __init__(self, browser):
        self.failed = []
        self.responses = {}
        browser.listeners.append(self.on)
        browser.call("Network.enable")

    def on(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "Network.responseReceived":
            response = params["response"]
            self.responses[params["requestId"]] = response
            if response["status"] >= 400:
                self.failed.append(f"{response['status']} {response['url']}")
        elif method == "Network.loadingFailed" and not params.get("canceled"):
            self.failed.append(f"{params.get('errorText')} {params.get('type')}")


def offline(browser, network):
    browser.call("Network.emulateNetworkConditions", offline=network is None,
                 latency=network[1] if network else 0,
                 downloadThroughput=network[0] if network else -1,
                 uploadThroughput=network[0] if network else -1)


def copy_page(source, target):
    os.makedirs(target, exist_ok=True)
    for name in PAGE_FILES:
        shutil.copy2(os.path.join(source, name), os.path.join(target, name))


# ---- the cases ------------------------------------------------------------------------------

def test_offline(browser, server, base, args, report):
    frame = frame_for((450, 800, 2))
    fresh_load(browser, base + "/tinyvet.html")
    wait_playable(browser)
    browser.wait_for("the files kept for offline play", "tinyvet.offline === 'ready'", 180)
    kept = await_js(browser, "caches.keys().then(k => Promise.all(k.map(n => caches.open(n)"
                             ".then(c => c.keys()).then(r => [n, r.length]))))")
    report.append(f"kept for offline play: {kept}")
    browser.call("Network.enable")
    offline(browser, None)
    first = fresh_load(browser, None, "the first frame with the network off")
    report.append(f"offline: first frame drawn {first:.0f} ms after the reload")
    wait_playable(browser)
    play_to_level_select(browser, frame, (450, 800))
    report.append("offline: a tap on play reached the level select")
    browser.tap(page_point(frame, (450, 800), DOG_PICTURE))
    wait_settled(browser, "level 1")
    report.append("offline: the dog's picture led to Level 1")
    return []


def test_update(browser, server, base, args, report):
    failures = []
    work = tempfile.mkdtemp(prefix="tinyvet-builds-")
    try:
        first_dir, second_dir = os.path.join(work, "first"), os.path.join(work, "second")
        copy_page(args.page, first_dir)
        server.folder = first_dir
        fresh_load(browser, base + "/tinyvet.html")
        wait_playable(browser)
        browser.wait_for("the files kept for offline play", "tinyvet.offline === 'ready'", 180)
        first = browser.js("tinyvet.build")

        # The second build: the same page with its script changed, packed again.
        copy_page(first_dir, second_dir)
        with open(os.path.join(second_dir, "tinyvet.js"), "a") as f:
            f.write("\n// the second build\n")
        subprocess.run([sys.executable, os.path.join(HERE, "pack_page.py"), "offline",
                        "--page", second_dir,
                        "--icon-svg", os.path.join(args.page, "asset-work", "svg", "tinyvet_icon.svg"),
                        "--worker", os.path.join(SOURCE, "app", "web", "sw.js")],
                       check=True, stdout=subprocess.DEVNULL)
        server.folder = second_dir
        browser.js("window.__before = true")
        browser.call("Page.reload")
        # The old build's page finds the new worker and reloads itself into the new build.
        second = browser.wait_for("the second build", f"tinyvet.build !== {json.dumps(first)}"
                                  " && tinyvet.firstFrameMs && tinyvet.build", 180)
        report.append(f"first build {first}, after the reload {second}")
        wait_playable(browser)
        browser.wait_for("the second build's files kept", "tinyvet.offline === 'ready'", 180)
        caches = await_js(browser, "caches.keys()")
        if caches != [f"tinyvet-{second}"]:
            failures.append(f"the caches after the update: {caches}")
        # Every kept file is the second build's, byte for byte in length.
        kept = await_js(browser, f"caches.open('tinyvet-{second}').then(c => c.keys().then(rs =>"
                        " Promise.all(rs.map(r => c.match(r).then(m => m.arrayBuffer())"
                        ".then(b => [new URL(r.url).pathname.slice(1), b.byteLength])))))")
        for name, size in kept:
            on_disk = os.path.getsize(os.path.join(second_dir, name))
            if size != on_disk:
                failures.append(f"{name} kept with {size} bytes, the second build's has {on_disk}")
        used = browser.js("performance.getEntriesByType('resource').map(e => e.name)"
                          ".concat([...document.scripts].map(s => s.src))"
                          ".filter(n => n.includes('build='))")
        old = [n for n in used if f"build={second}" not in n]
        if old or not any("tinyvet.js?build=" + second in n for n in used):
            failures.append(f"the page used files of another build: {old}")
        report.append(f"{len(kept)} files kept, all of the second build; {len(used)} asked for")
        play_to_level_select(browser, frame_for((450, 800, 2)), (450, 800))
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
    for name, screen, mobile in (("phone", PHONE, True), ("tablet", TABLET, True),
                                 ("landscape", LANDSCAPE, False)):
        width, height, ratio = screen
        browser.resize(width, height, ratio, mobile=mobile)
        fresh_load(browser, base + "/tinyvet.html")
        wait_playable(browser)
        frame = frame_for(screen)
        state = browser.js("({canvas: (r => [r.left, r.top, r.width, r.height])(document"
                           ".getElementById('canvas').getBoundingClientRect()),"
                           " backing: [canvas.width, canvas.height], size: tinyvet.size,"
                           " scroll: [document.documentElement.scrollWidth,"
                           " document.documentElement.scrollHeight, innerWidth, innerHeight]})"
                           .replace("canvas.width", "document.getElementById('canvas').width")
                           .replace("canvas.height", "document.getElementById('canvas').height"))
        if state["canvas"] != [0, 0, width, height]:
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
        time.sleep(0.5)
        packages = browser.js("tinyvet.packages")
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


def first_download(browser, server, base, args, report):
    """Not checked against a time: the figures, printed."""
    requests = Requests(browser)
    # Every load a first one: no HTTP cache, and the service worker kept out of the way.
    browser.call("Network.setCacheDisabled", cacheDisabled=True)
    browser.call("Network.setBypassServiceWorker", bypass=True)
    for label, network in (("10 Mbit/s", (TEN_MBIT, LATENCY_MS)), ("unthrottled", False)):
        for name, screen in (("1x screen 768x1024 at 1", ONE_X), ("phone 412x915 at 2.6", PHONE)):
            browser.resize(*screen, mobile=True)
            if network:
                offline(browser, network)
            else:
                browser.call("Network.emulateNetworkConditions", offline=False, latency=0,
                             downloadThroughput=-1, uploadThroughput=-1)
            first = fresh_load(browser, base + "/tinyvet.html")
            # Everything the page fetches once it has settled (the later files, the 2x set).
            browser.wait_for("the later files", "!window.tinyvet.packages || Object.values("
                             "tinyvet.packages).every(s => s === 'in')", 300)
            time.sleep(1.0)
            entries = browser.js(
                "[performance.getEntriesByType('navigation')[0]].concat(performance"
                ".getEntriesByType('resource')).map(e => [e.name.split('/').pop(),"
                " e.transferSize, e.responseEnd])")
            before = sum(size for _, size, end in entries if end <= first)
            total = sum(size for _, size, _ in entries)
            report.append(f"{label}, {name}: first frame {first / 1000:.2f} s, {before / 1e6:.2f}"
                          f" MB fetched before it, {total / 1e6:.2f} MB in all")
            if network and screen == PHONE:
                for file, size, end in entries:
                    report.append(f"    {file}: {size / 1e3:.0f} kB, in at {end / 1000:.2f} s")
    return []


def test_manifest(browser, server, base, args, report):
    failures = []
    fresh_load(browser, base + "/tinyvet.html")
    read = browser.call("Page.getAppManifest")
    if read.get("errors"):
        failures.append(f"Chromium reads the manifest with errors: {read['errors']}")
    manifest = json.loads(read.get("data") or "{}")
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
    requests = Requests(browser)
    frame, viewport = frame_for((450, 800, 2)), (450, 800)
    for query in ("", "?verbose=1"):
        browser.console.clear()
        requests.failed.clear()
        fresh_load(browser, base + "/tinyvet.html" + query)
        wait_playable(browser)
        browser.wait_for("the files kept for offline play", "tinyvet.offline === 'ready'", 180)
        play_to_level_select(browser, frame, viewport)
        browser.tap(page_point(frame, viewport, DOG_PICTURE))
        wait_settled(browser, "level 1", steps_after=30)
        browser.tap(page_point(frame, viewport, LEVEL_BACKGROUND))
        time.sleep(0.5)
        lines = list(browser.console)
        if query == "":
            if lines:
                failures.append("the default load printed: " + " | ".join(lines[:10]))
            if requests.failed:
                failures.append("failed requests: " + ", ".join(requests.failed))
            report.append(f"default load into Level 1: {len(lines)} console lines,"
                          f" {len(requests.failed)} failed requests")
        else:
            debug = [line for line in lines if line.startswith("x==>")]
            if not debug:
                failures.append("?verbose=1 printed no touch lines: " + " | ".join(lines[:10]))
            report.append(f"?verbose=1 into Level 1: {len(lines)} console lines, {len(debug)}"
                          " of them touches")
    return failures


CASES = {"offline": test_offline, "update": test_update, "screens": test_screens,
         "first_download": first_download, "manifest": test_manifest, "quiet": test_quiet}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--page", required=True, help="the folder with tinyvet.html")
    parser.add_argument("--out", required=True, help="where screenshots and logs go")
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    args.out = os.path.join(args.out, "webapp_" + args.case)
    os.makedirs(args.out, exist_ok=True)
    if not shutil.which("chromium"):
        print("chromium is not on PATH (Debian package chromium; tools/setup-deps.sh installs it)")
        return 1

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
        failures = CASES[args.case](browser, server, base, args, report)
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
