"""Debian's headless Chromium, driven over the DevTools protocol on a pipe.

Chromium is started with --remote-debugging-pipe, so it opens no port of its own: commands go
in on file descriptor 3 and replies and events come back on 4, each a JSON message ended by a
NUL byte. The page is emulated as a phone when asked (touch, a device pixel ratio, mobile).

The console lines are the page's console API calls and exceptions (Runtime) and what Chromium
logs itself, outside the page's console API (Log: deprecations, interventions, WebGL and network
warnings), the latter as "log SOURCE LEVEL: TEXT".

Headless, Chromium composites the page in software: every WebGL frame is read back from the GPU
process, which it logs as "GPU stall due to ReadPixels" (any WebGL page, one that only clears its
canvas too). Started with gpu_compositing, it composites with SwiftShader through ANGLE, as a
browser with a GPU does, and logs only what the page itself reads back.
"""

import base64
import io
import json
import os
import shutil
import threading
import time

from PIL import Image

from drivers import Driver, Failure, Unavailable, launch, log_tail, scratch_folder, stop


class Chromium(Driver):
    name = "chromium"
    offers = frozenset({"pixel ratio", "mobile", "console", "requests", "manifest", "http cache",
                        "hide"})

    @classmethod
    def start(cls, out, audio_needs_gesture=True, window=(450, 800), environment=None, ratio=1,
              gpu_compositing=False):
        if not shutil.which("chromium"):
            raise Unavailable("chromium is not on PATH (Debian package chromium)")
        driver = cls(out, audio_needs_gesture, window, environment, gpu_compositing)
        try:
            driver.open_page()
        except Failure as e:
            driver.close()
            raise Unavailable(f"chromium started but opened no page: {e};"
                              f" its log ends:\n{log_tail(driver.log_path)}")
        return driver

    def __init__(self, out, audio_needs_gesture=True, window=(450, 800), environment=None,
                 gpu_compositing=False):
        super().__init__()
        self.profile = scratch_folder("chromium")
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
                f"--window-size={window[0]},{window[1]}", "about:blank"]
        if gpu_compositing:
            args.insert(1, "--use-angle=swiftshader")
        if audio_needs_gesture:
            args.insert(1, "--autoplay-policy=document-user-activation-required")  # as on a phone
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root

        def pipes():
            os.dup2(commands_r, 3)
            os.dup2(events_w, 4)

        self.log_path = os.path.join(out, "chromium.log")
        env = dict(os.environ, **environment) if environment else None
        self.proc = launch(args, self.log_path, env=env, pass_fds=(3, 4), preexec_fn=pipes)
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
                method = message.get("method")
                if method == "Runtime.consoleAPICalled":
                    args = message["params"]["args"]
                    self.console.append(" ".join(str(a.get("value", a.get("description", "")))
                                                 for a in args))
                elif method == "Runtime.exceptionThrown":
                    details = message["params"]["exceptionDetails"]
                    self.console.append("exception: " + json.dumps(details)[:300])
                elif method == "Log.entryAdded":
                    entry = message["params"]["entry"]
                    self.console.append(f"log {entry.get('source')} {entry.get('level')}:"
                                        f" {entry.get('text', '')}")
                elif method == "Network.requestWillBeSent":
                    self.requests.append(message["params"]["request"]["url"])
                elif method == "Network.responseReceived":
                    response = message["params"]["response"]
                    if response["status"] >= 400:
                        self.failed.append(f"{response['status']} {response['url']}")
                elif method == "Network.loadingFailed" and not message["params"].get("canceled"):
                    params = message["params"]
                    self.failed.append(f"{params.get('errorText')} {params.get('type')}")
                for listen in self.listeners:
                    listen(message)
                if "id" in message:
                    with self.cond:
                        self.replies[message["id"]] = message
                        self.cond.notify_all()

    def call(self, method, timeout=60, **params):
        """One DevTools command; its result, or Failure with the browser's error."""
        with self.cond:
            self.next_id += 1
            ident = self.next_id
        message = {"id": ident, "method": method, "params": params}
        if self.session and not method.startswith("Target."):
            message["sessionId"] = self.session
        try:
            os.write(self.commands_w, json.dumps(message).encode() + b"\0")
        except OSError as e:
            raise Failure(f"Chromium is gone ({e})")
        with self.cond:
            if not self.cond.wait_for(lambda: ident in self.replies, timeout):
                raise Failure(f"Chromium did not answer {method} within {timeout} s")
            reply = self.replies.pop(ident)
        if "error" in reply:
            raise Failure(f"{method}: {reply['error']}")
        return reply.get("result", {})

    def open_page(self, screen=(450, 800, 2)):
        for _ in range(100):
            pages = [t for t in self.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]
            if pages:
                break
            time.sleep(0.1)
        else:
            raise Failure("Chromium opened no page")
        self.page_target = pages[0]["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=self.page_target,
                                 flatten=True)["sessionId"]
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Network.enable")
        self.call("Log.enable")
        self.resize(*screen, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    # ---- the driver interface ----

    def set_viewport(self, width, height, ratio=1, mobile=False):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=ratio, mobile=mobile)

    resize = set_viewport

    def navigate(self, url):
        self.call("Page.navigate", url=url)
        self.wait_for(f"the page at {url}", f"location.href === {json.dumps(url)}")

    def js(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise Failure(f"{expression}: {result['exceptionDetails']}")
        return result.get("result", {}).get("value")

    def screenshot(self):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    def touch(self, points, kind):
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": 1} for x, y in points])

    def touch_down(self, x, y):
        self.touch([(x, y)], "touchStart")

    def touch_move(self, x, y):
        self.touch([(x, y)], "touchMove")

    def touch_up(self):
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

    def hide(self):
        self.other_tab = self.call("Target.createTarget", url="about:blank")["targetId"]

    def show(self):
        self.call("Target.activateTarget", targetId=self.page_target)
        self.call("Target.closeTarget", targetId=self.other_tab)

    def reload(self):
        self.call("Page.reload", ignoreCache=False)

    def app_manifest(self):
        read = self.call("Page.getAppManifest")
        return json.loads(read.get("data") or "{}"), read.get("errors") or []

    def close(self):
        try:
            os.close(self.commands_w)
        except OSError:
            pass
        stop(self.proc)
        shutil.rmtree(self.profile, ignore_errors=True)
