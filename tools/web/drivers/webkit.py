"""WebKit (WebKitGTK's MiniBrowser), driven over W3C WebDriver through WebKitWebDriver.

MiniBrowser has no headless mode, so it runs on a virtual X display (Xvfb, a display number of
its own). WebKitWebDriver (Debian's webkit2gtk-driver) listens on a free port of 127.0.0.1; a
session asks it to start MiniBrowser in automation mode. Commands are plain HTTP with JSON
bodies: url, execute/sync (which awaits a returned promise), actions with a touch pointer,
screenshot, refresh and window/rect. WebDriver has no console, request or offline commands.
WebDriver cannot emulate a device pixel ratio: WebKitGTK takes the display's scale from
GDK_SCALE, so start(ratio=2) starts MiniBrowser with GDK_SCALE=2 (devicePixelRatio 2, the window
sized in CSS pixels, the screenshots in device pixels), and the run keeps that ratio.
TINYVET_MINIBROWSER names another MiniBrowser than Debian's.
"""

import base64
import io
import json
import os
import shutil
import socket
import time
import urllib.error
import urllib.request

from PIL import Image

from drivers.actions import W3CActions
from drivers import (Driver, Failure, Unavailable, launch, log_tail, scratch_folder, stop,
                     value_of, wrapped)

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_display(log_path):
    """A virtual X display; (process, ":N")."""
    if not shutil.which("Xvfb"):
        raise Unavailable("Xvfb is not on PATH (Debian package xvfb)")
    read, write = os.pipe()
    # Room for a 768 x 1024 tablet window at a scale of 2.
    proc = launch(["Xvfb", "-displayfd", str(write), "-screen", "0", "2400x2400x24",
                   "-nolisten", "tcp"], log_path, pass_fds=(write,))
    os.close(write)
    number = b""
    end = time.time() + 20
    while not number.endswith(b"\n") and time.time() < end:
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip().isdigit():
        stop(proc)
        raise Unavailable(f"Xvfb gave no display; its log ends:\n{log_tail(log_path)}")
    return proc, ":" + number.strip().decode()


class WebKit(W3CActions, Driver):
    name = "webkit"
    offers = frozenset()

    @classmethod
    def start(cls, out, window=(450, 800), environment=None, ratio=1):
        browser = os.environ.get("TINYVET_MINIBROWSER", MINIBROWSER)
        if ratio != int(ratio) or ratio < 1:
            raise Unavailable(f"webkit draws at a whole pixel ratio (GDK_SCALE), not {ratio}")
        if not shutil.which("WebKitWebDriver"):
            raise Unavailable("WebKitWebDriver is not on PATH (Debian package webkit2gtk-driver)")
        if not os.access(browser, os.X_OK):
            raise Unavailable(f"{browser} is missing (Debian package libwebkit2gtk-4.1-0)")
        driver = cls(out, environment, int(ratio))
        try:
            driver.open_session(browser)
            driver.set_viewport(*window, driver.started_ratio)
        except (Failure, OSError) as e:
            driver.close()
            raise Unavailable(f"WebKit gave no WebDriver session: {e}; the driver's log ends:\n"
                              f"{log_tail(driver.log_path)}")
        return driver

    def __init__(self, out, environment=None, scale=1):
        super().__init__()
        self.started_ratio = scale
        self.display = None
        self.server = None
        self.session = None
        self.frame_extra = None  # the window's size beyond its viewport
        self.scratch = scratch_folder("webkit")
        self.log_path = os.path.join(out, "webkit.log")
        self.display, display = start_display(os.path.join(out, "xvfb.log"))
        self.port = free_port()
        env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=self.scratch,
                   HOME=self.scratch, GDK_SCALE=str(scale), **(environment or {}))
        self.server = launch(["WebKitWebDriver", f"--port={self.port}"], self.log_path, env=env)

    def open_session(self, browser):
        end = time.time() + 30
        while True:
            try:
                self.request("GET", "/status")
                break
            except Failure:
                if time.time() > end or self.server.poll() is not None:
                    raise Failure("WebKitWebDriver did not answer on its port")
                time.sleep(0.1)
        options = {"binary": browser, "args": ["--automation"]}
        reply = self.request("POST", "/session", {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": options}}}, timeout=60)
        self.session = reply["sessionId"]

    def request(self, method, path, body=None, timeout=60):
        """One WebDriver command; its value, or Failure with the driver's error."""
        if self.session and path != "/session" and not path.startswith("/status"):
            path = f"/session/{self.session}{path}"
        data = json.dumps(body if body is not None else {}).encode() if method == "POST" else None
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", data=data,
                                         method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as reply:
                answer = json.loads(reply.read() or b"{}")
        except urllib.error.HTTPError as e:
            try:
                error = json.loads(e.read()).get("value", {})
            except ValueError:
                error = {}
            raise Failure(f"{method} {path}: {error.get('error', e.code)}:"
                          f" {error.get('message', '')}")
        except (urllib.error.URLError, OSError) as e:
            raise Failure(f"{method} {path}: {e}")
        value = answer.get("value")
        return value if value is not None or "sessionId" not in answer else answer

    # ---- the driver interface ----

    def set_viewport(self, width, height, ratio=1, mobile=False):
        """The window sized so that its viewport is width x height, at the ratio the engine
        was started with (GDK_SCALE)."""
        if ratio != self.started_ratio:
            raise Failure(f"webkit runs at a pixel ratio of {self.started_ratio} (GDK_SCALE at its"
                          f" start) and cannot emulate {ratio}")
        if self.frame_extra is None:
            self.request("POST", "/window/rect", {"width": width, "height": height})
            inner = self.js("[window.innerWidth, window.innerHeight]")
            rect = self.request("GET", "/window/rect")
            self.frame_extra = (rect["width"] - inner[0], rect["height"] - inner[1])
        self.request("POST", "/window/rect", {"width": width + self.frame_extra[0],
                                              "height": height + self.frame_extra[1]})

    def navigate(self, url):
        self.request("POST", "/url", {"url": url}, timeout=120)

    def reload(self):
        self.request("POST", "/refresh", timeout=120)

    def js(self, expression):
        return value_of(self.request("POST", "/execute/sync", {
            "script": f"return {wrapped(expression)};", "args": []}))

    def screenshot(self):
        data = self.request("GET", "/screenshot")
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    def _perform(self, actions):
        self.request("POST", "/actions", {"actions": actions})

    def close(self):
        if self.session:
            try:
                self.request("DELETE", "", timeout=10)
            except Failure:
                pass
            self.session = None
        stop(self.server)
        stop(self.display)
        shutil.rmtree(self.scratch, ignore_errors=True)
