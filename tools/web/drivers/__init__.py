"""One small interface to drive a browser engine, with a backend per engine.

    driver = drivers.start("firefox", out_folder)    # or "chromium", "webkit" (ratio=2: WebKit
                                                       # draws at 2 from its start)
    driver.set_viewport(450, 800, ratio=2)
    driver.navigate("http://127.0.0.1:8000/tinyvet.html")
    driver.wait_for("the first frame", "tinyvet.firstFrameMs")
    driver.touch_down(120, 400); driver.touch_move(130, 380); driver.touch_up()
    picture = driver.screenshot()                      # a PIL image of the viewport
    driver.close()

Each backend talks to its engine over the engine's own protocol, written here: Chromium over
the DevTools protocol on a pipe (chromium.py), Firefox over WebDriver BiDi on its websocket
(firefox.py), WebKit over W3C WebDriver on WebKitWebDriver's HTTP port, with WebKitGTK's
MiniBrowser on a virtual display (webkit.py). No driver binary or test framework is downloaded.

Points are page (CSS) pixels from the viewport's top left. `js` evaluates an expression in the
page and returns its value as JSON gives it (a promise is awaited). What an engine cannot do is
named in `offers`: "pixel ratio" (set_viewport emulates any device pixel ratio; an engine
without it runs at the one ratio it was started with, `ratio_for` says which) and "mobile"
(set_viewport's phone emulation), "console" (the
browser's own console lines), "requests" (the URLs the page asked for and the requests that
failed), "manifest" (the browser's own reading of the page's web app manifest), "http cache"
(the page's service worker reads the browser's HTTP cache: WebKit's automation session keeps
none it can see, so there the worker fetches again what the page did not hand it), "hide"
(another tab in front of the page's, and back). A slow link and
a lost network are the page's server's (tools/web/serve.py), the same for every engine.
Asking for one an engine does not offer raises NotOffered. start() raises Unavailable, with the
reason, when the engine cannot run here.

Every process a backend starts runs in its own process group and is stopped by its id in
close(), whatever happened.
"""

import json
import os
import signal
import subprocess
import tempfile
import time

ENGINES = ("chromium", "firefox", "webkit")


class Failure(Exception):
    """Something the page or the browser did wrong (a test fails with it)."""


class Unavailable(Exception):
    """The engine cannot start on this machine (a test is skipped with it)."""


class NotOffered(Failure):
    """The engine's protocol has no way to do what was asked."""


class Driver:
    name = ""
    offers = frozenset()

    def __init__(self):
        self.console = []   # the browser's console lines, where offered
        self.requests = []  # the URLs the page asked for, where offered
        self.failed = []    # "404 URL" or "error URL" for each request that failed, where offered

    # ---- what every backend provides ----

    def navigate(self, url):
        raise NotImplementedError

    def js(self, expression):
        raise NotImplementedError

    def touch_down(self, x, y):
        raise NotImplementedError

    def touch_move(self, x, y):
        raise NotImplementedError

    def touch_up(self):
        raise NotImplementedError

    def click(self, at):
        raise NotImplementedError

    def key(self, name, code):
        """A key press and release: name as KeyboardEvent.key ("Escape"), code its key code."""
        raise NotImplementedError

    def screenshot(self):
        raise NotImplementedError

    def set_viewport(self, width, height, ratio=1, mobile=False):
        raise NotImplementedError

    def ratio_for(self, wanted):
        """The device pixel ratio the engine gives for `wanted`: the same where it emulates any,
        else the ratio it was started with."""
        return wanted if "pixel ratio" in self.offers else self.started_ratio

    started_ratio = 1

    def reload(self):
        self.navigate(self.js("location.href"))

    def hide(self):
        """Another tab comes to the front: the page is hidden, as when its tab is left."""
        raise NotOffered(f"{self.name} cannot hide the page through its protocol")

    def show(self):
        """The page's tab comes to the front again (after hide)."""
        raise NotOffered(f"{self.name} cannot hide the page through its protocol")

    def app_manifest(self):
        """The page's web app manifest as the browser itself reads it: (its JSON, its errors)."""
        raise NotOffered(f"{self.name} does not tell how it reads a web app manifest")

    def need(self, what, why=""):
        """Raises NotOffered unless the engine offers `what`."""
        if what not in self.offers:
            raise NotOffered(f"{self.name} offers no {what} through its protocol"
                             + (f", which {why}" if why else ""))

    def close(self):
        raise NotImplementedError

    # ---- built on the above; backends may do them in one message ----

    def stroke(self, points):
        """One finger: down at the first point, through the others, up at the last.
        `points` are (seconds after the start, x, y)."""
        start = time.monotonic()
        for n, (at, x, y) in enumerate(points):
            delay = start + at - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            if n == 0:
                self.touch_down(x, y)
            else:
                self.touch_move(x, y)
        self.touch_up()

    def tap(self, at, hold=0.1):
        self.stroke([(0, at[0], at[1]), (hold, at[0], at[1])])

    def wait_for(self, what, expression, timeout=60):
        """Waits until `expression` is true in the page (errors count as not yet: the page's
        script may not have run, or the page is on its way out); returns its value."""
        end = time.time() + timeout
        guarded = f"(() => {{ try {{ return {expression}; }} catch (e) {{ return null; }} }})()"
        while time.time() < end:
            try:
                value = self.js(guarded)
            except Failure:
                value = None  # the page is being replaced (a navigation, a reload)
            if value:
                return value
            time.sleep(0.05)
        state = self.js("window.tinyvet ? {screen: tinyvet.screen, steps: tinyvet.steps,"
                        " autoplay: tinyvet.autoplay} : null")
        raise Failure(f"timed out waiting for {what} ({expression}); the page reports"
                      f" {json.dumps(state)}")

    def page_lines(self):
        """What the game printed (window.tinyvet.out): the console where the engine offers none."""
        try:
            return self.js("window.tinyvet ? tinyvet.out : []") or []
        except Failure:
            return []


def start(engine, out, **options):
    """Starts `engine` with its logs in `out` and returns its driver on a blank page."""
    if engine == "chromium":
        from drivers.chromium import Chromium as backend
    elif engine == "firefox":
        from drivers.firefox import Firefox as backend
    elif engine == "webkit":
        from drivers.webkit import WebKit as backend
    else:
        raise Unavailable(f"no driver for {engine!r} (there are {', '.join(ENGINES)})")
    return backend.start(out, **options)


# ---- helpers for the backends ----

def launch(args, log_path, env=None, **popen):
    """Starts a browser process in its own group, its output in log_path."""
    log = open(log_path, "wb")
    try:
        proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, start_new_session=True, env=env,
                                **popen)
    except OSError as e:
        log.close()
        raise Unavailable(f"{args[0]} would not start: {e}")
    proc.log = log
    return proc


def stop(proc):
    """Stops a process started here, by its id, and whatever it started in its group."""
    if proc is None:
        return
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    try:
        os.killpg(proc.pid, signal.SIGKILL)  # its helpers (renderer, GPU), same group id
    except (ProcessLookupError, PermissionError):
        pass
    log = getattr(proc, "log", None)
    if log:
        log.close()


def log_tail(path, lines=15):
    try:
        with open(path, errors="replace") as f:
            return "".join(f.readlines()[-lines:]).strip()
    except OSError:
        return ""


def scratch_folder(engine):
    return tempfile.mkdtemp(prefix=f"tinyvet-{engine}-")


def value_of(text):
    """The page's value from its JSON.stringify({v: ...}) wrapping (undefined becomes None)."""
    if text is None:
        return None
    return json.loads(text).get("v")


def wrapped(expression):
    """An expression whose value comes back as JSON text, promises awaited."""
    return f"(async () => JSON.stringify({{v: await ({expression})}}))()"
