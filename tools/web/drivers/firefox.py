"""Firefox (Debian's firefox-esr) headless, driven over WebDriver BiDi on its own websocket.

Firefox is started with --remote-debugging-port=0: it picks a free port on 127.0.0.1 and writes
it into the profile (WebDriverBiDiServer.json). The driver opens a websocket there, starts a
session (session.new) and drives the first tab: browsingContext.navigate, script.evaluate,
input.performActions with a touch pointer, browsingContext.captureScreenshot,
browsingContext.setViewport (with a device pixel ratio) and browsingContext.reload.
Console lines and requests come as events (log.entryAdded, network.beforeRequestSent, and
network.responseCompleted and network.fetchError for the failed ones). No geckodriver is
needed.
"""

import base64
import io
import json
import os
import shutil
import threading
import time

from PIL import Image

from drivers.actions import W3CActions
from drivers import (Driver, Failure, Unavailable, launch, log_tail, scratch_folder, stop,
                     value_of, wrapped)
from drivers.websocket import WebSocket, WebSocketError

# A fresh profile that neither phones home nor greets a first run.
PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "messaging-system.rsexperimentloader.enabled": False,
    "network.captive-portal-service.enabled": False,
    "extensions.update.enabled": False,
    # performance.now() to the microsecond, as the other engines give it, for the page's frame
    # times (Firefox rounds it to the millisecond otherwise)
    "privacy.reduceTimerPrecision": False,
}



class Firefox(W3CActions, Driver):
    name = "firefox"
    # browsingContext.setViewport takes a device pixel ratio; the screenshots are in device
    # pixels.
    offers = frozenset({"pixel ratio", "console", "requests", "http cache"})

    @classmethod
    def start(cls, out, window=(450, 800), environment=None, ratio=1):
        binary = shutil.which("firefox-esr") or shutil.which("firefox")
        if not binary:
            raise Unavailable("firefox-esr is not on PATH (Debian package firefox-esr)")
        driver = cls(binary, out, window, environment)
        try:
            driver.open_session()
        except (Failure, WebSocketError, OSError) as e:
            driver.close()
            raise Unavailable(f"firefox started but gave no BiDi session: {e};"
                              f" its log ends:\n{log_tail(driver.log_path)}")
        return driver

    def __init__(self, binary, out, window, environment):
        super().__init__()
        self.profile = scratch_folder("firefox")
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for key, value in PREFERENCES.items():
                f.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
        self.replies = {}
        self.cond = threading.Condition()
        self.next_id = 0
        self.ws = None
        self.context = None
        self.log_path = os.path.join(out, "firefox.log")
        env = dict(os.environ, **(environment or {}))
        env.pop("DISPLAY", None)  # headless: no display wanted, none used
        self.proc = launch([binary, "--headless", "--remote-debugging-port=0", "--no-remote",
                            "--profile", self.profile, f"--width={window[0]}",
                            f"--height={window[1]}", "about:blank"], self.log_path, env=env)

    def open_session(self):
        port = None
        end = time.time() + 60
        while port is None and time.time() < end:
            if self.proc.poll() is not None:
                raise Failure(f"firefox exited with {self.proc.returncode}")
            try:
                with open(os.path.join(self.profile, "WebDriverBiDiServer.json")) as f:
                    port = json.load(f)["ws_port"]
            except (OSError, ValueError, KeyError):
                time.sleep(0.1)
        if port is None:
            raise Failure("firefox did not open its BiDi port within 60 s")
        self.ws = WebSocket(f"ws://127.0.0.1:{port}/session")
        threading.Thread(target=self._read, daemon=True).start()
        self.call("session.new", capabilities={"alwaysMatch": {"acceptInsecureCerts": False}})
        contexts = self.call("browsingContext.getTree")["contexts"]
        if not contexts:
            raise Failure("firefox has no tab")
        self.context = contexts[0]["context"]
        self.call("session.subscribe", events=["log.entryAdded", "network.beforeRequestSent",
                                               "network.responseCompleted", "network.fetchError"])

    def _read(self):
        while True:
            text = self.ws.receive_text()
            if text is None:
                with self.cond:
                    self.cond.notify_all()
                return
            message = json.loads(text)
            if message.get("type") == "event":
                params = message.get("params", {})
                if message["method"] == "log.entryAdded":
                    self.console.append(f"{params.get('level', '')}: {params.get('text', '')}")
                elif message["method"] == "network.beforeRequestSent":
                    self.requests.append(params["request"]["url"])
                elif message["method"] == "network.responseCompleted":
                    status = params.get("response", {}).get("status", 0)
                    if status >= 400:
                        self.failed.append(f"{status} {params['request']['url']}")
                elif message["method"] == "network.fetchError":
                    self.failed.append(f"{params.get('errorText')} {params['request']['url']}")
            elif "id" in message:
                with self.cond:
                    self.replies[message["id"]] = message
                    self.cond.notify_all()

    def call(self, method, timeout=60, **params):
        """One BiDi command; its result, or Failure with the browser's error."""
        with self.cond:
            self.next_id += 1
            ident = self.next_id
        try:
            self.ws.send_text(json.dumps({"id": ident, "method": method, "params": params}))
        except (WebSocketError, OSError) as e:
            raise Failure(f"firefox is gone ({e})")
        with self.cond:
            if not self.cond.wait_for(lambda: ident in self.replies or self.ws.closed, timeout):
                raise Failure(f"firefox did not answer {method} within {timeout} s")
            if ident not in self.replies:
                raise Failure(f"firefox closed the connection during {method}")
            reply = self.replies.pop(ident)
        if reply.get("type") == "error":
            raise Failure(f"{method}: {reply.get('error')}: {reply.get('message')}")
        return reply.get("result", {})

    # ---- the driver interface ----

    def set_viewport(self, width, height, ratio=1, mobile=False):
        self.call("browsingContext.setViewport", context=self.context,
                  viewport={"width": int(width), "height": int(height)}, devicePixelRatio=ratio)

    def navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def reload(self):
        self.call("browsingContext.reload", context=self.context, wait="complete")

    def js(self, expression):
        result = self.call("script.evaluate", expression=wrapped(expression),
                           target={"context": self.context}, awaitPromise=True,
                           resultOwnership="none")
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise Failure(f"{expression}: {details.get('text', details)}")
        return value_of(result.get("result", {}).get("value"))

    def screenshot(self):
        data = self.call("browsingContext.captureScreenshot", context=self.context)["data"]
        return Image.open(io.BytesIO(base64.b64decode(data))).convert("RGB")

    def _perform(self, actions):
        self.call("input.performActions", context=self.context, actions=actions)

    def close(self):
        if self.ws and not self.ws.closed:
            try:
                self.call("browser.close", timeout=5)
            except Failure:
                pass
            self.ws.close()
        stop(self.proc)
        shutil.rmtree(self.profile, ignore_errors=True)
