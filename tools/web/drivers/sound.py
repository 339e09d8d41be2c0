"""A private sound server for a browser under test: PulseAudio with one null sink.

A headless machine often has no sound card and no sound server. Firefox then keeps an
AudioContext "suspended" for ever (its resume() never settles, whatever the page does), so a
test could not tell a page that never starts its sound from a machine that cannot play any.
With this server the browser has a device that plays into nothing, and the page's sound can be
checked. Its socket lives in a scratch folder; the process is stopped by its id.

    server = SoundServer.start(out)        # None, with .reason set on the class, when it cannot
    environment = server.environment       # {"PULSE_SERVER": "unix:/tmp/.../native"}
    server.close()
"""

import os
import shutil
import time

from drivers import launch, log_tail, scratch_folder, stop


class SoundServer:
    reason = ""

    @classmethod
    def start(cls, out):
        if not shutil.which("pulseaudio"):
            cls.reason = "pulseaudio is not installed (Debian package pulseaudio)"
            return None
        server = cls(out)
        end = time.time() + 10
        while not os.path.exists(server.socket) and time.time() < end:
            if server.proc.poll() is not None:
                break
            time.sleep(0.05)
        if not os.path.exists(server.socket):
            cls.reason = f"pulseaudio did not start: {log_tail(server.log_path, 3)}"
            server.close()
            return None
        return server

    def __init__(self, out):
        self.folder = scratch_folder("pulse")
        self.socket = os.path.join(self.folder, "native")
        self.log_path = os.path.join(out, "pulseaudio.log")
        env = dict(os.environ, HOME=self.folder, PULSE_RUNTIME_PATH=self.folder,
                   XDG_RUNTIME_DIR=self.folder)
        env.pop("DISPLAY", None)
        self.proc = launch(["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                            "--disable-shm=yes", "--use-pid-file=no",
                            "--load=module-null-sink sink_name=nowhere",
                            f"--load=module-native-protocol-unix socket={self.socket}"
                            " auth-anonymous=1"], self.log_path, env=env)
        self.environment = {"PULSE_SERVER": f"unix:{self.socket}"}

    def close(self):
        stop(self.proc)
        shutil.rmtree(self.folder, ignore_errors=True)
