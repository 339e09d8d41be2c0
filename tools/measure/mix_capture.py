#!/usr/bin/env python3
"""What the speaker plays: the game's own mix, captured from a real sound server.

Starts a private PulseAudio server (a null sink and a socket in a private folder), runs the game
in its window under its own Xvfb with SDL's pulseaudio driver, records the sink's monitor with
parec, and reads the capture against the game's debug log (`audio: frame N: ...` lines, placed
in time through the 60 Hz frame clock):

  - clipped: samples at full scale (|s| >= 32767);
  - music: the level where only the music plays; effects: the level of each looping effect
    (music taken off), and the gap between them;
  - each loop heard over the music in every quarter second while its tool works, and gone
    within 100 ms after the game stops it (the sound chain's delay is found from the loops' own
    edges and taken off);
  - silence after the program has quit;
  - with --replay of a session that turns the sound off: silence from then on.

  tools/measure/mix_capture.py build/default/tinyvet --autoplay 1 [--check]
  tools/measure/mix_capture.py build/default/tinyvet --replay tests/replays/sound/level1-sound-off.rec --check
  tools/measure/mix_capture.py build/default/tinyvet --autoplay 1 --wav level1.wav

Prints one summary line per run (and with --verbose each loop). With --check it exits 1 when a
check fails. It exits 77 with its reason when no sound server or X display can be started here
(the test runner counts that as skipped). Only the standard library is used.
"""

import argparse
import array
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import wave

RATE = 44100
CHANNELS = 2
BLOCK = RATE // 100  # 10 ms blocks
STEP = 1.0 / 60.0
SKIP = 77

# The set relation: the loops stand this many dB over the music while a level plays.
GAP_RANGE = (7.0, 11.0)
# ... judged on the steady loops, the scrubbing and the shower; the dropper's loop of taps is
# mostly the silence between them, so it is only reported.
GAP_FILES = ("Mask.mp3", "Shower.mp3")
STOP_WITHIN = 0.100


class Skip(Exception):
    pass


def db(power):
    return 10.0 * math.log10(power) if power > 1e-12 else -120.0


# ---- the private sound server, display and capture ---------------------------------------------


class Server:
    """A PulseAudio server of our own: a null sink 'capture' and a socket in a private folder."""

    def __init__(self, root):
        self.root = root
        self.socket = os.path.join(root, "native")
        runtime = os.path.join(root, "runtime")
        os.makedirs(runtime, mode=0o700)
        os.makedirs(os.path.join(root, "home"))
        conf = os.path.join(root, "server.pa")
        with open(conf, "w") as f:
            f.write(f"load-module module-null-sink sink_name=capture rate={RATE} channels={CHANNELS}\n")
            f.write(f"load-module module-native-protocol-unix socket={self.socket} auth-anonymous=1\n")
            f.write("set-default-sink capture\n")
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime, PULSE_RUNTIME_PATH=runtime,
                        PULSE_STATE_PATH=os.path.join(root, "state"), HOME=os.path.join(root, "home"),
                        PULSE_SERVER=f"unix:{self.socket}")
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        # -n: only our script; run as a normal process of whoever starts it (root included, where
        # it only warns), never as the system-wide daemon.
        cmd = ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
               "--disable-shm=yes", "--log-target=stderr", "-F", conf]
        if not shutil.which("pulseaudio") or not shutil.which("parec"):
            raise Skip("pulseaudio or parec is not installed")
        self.log = open(os.path.join(root, "server.log"), "w")
        self.proc = subprocess.Popen(cmd, env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise Skip(f"pulseaudio would not start (exit {self.proc.returncode}): "
                           f"{self.tail()}")
            if os.path.exists(self.socket) and subprocess.run(
                    ["pactl", "info"], env=self.env, capture_output=True).returncode == 0:
                return
            time.sleep(0.05)
        self.stop()
        raise Skip("pulseaudio did not answer on its socket within 10 s")

    def tail(self):
        self.log.flush()
        with open(self.log.name) as f:
            lines = [l.strip() for l in f if l.startswith("E:")]
        return lines[-1] if lines else "no error line"

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


class Display:
    """An Xvfb of our own on a free display number."""

    def __init__(self):
        if not shutil.which("Xvfb"):
            raise Skip("Xvfb is not installed")
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(write,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as f:
            number = f.readline().strip()
        if not number:
            self.stop()
            raise Skip("Xvfb would not start")
        self.name = ":" + number.decode()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait()


class Recorder:
    """parec on the sink's monitor; keeps the samples and when each piece arrived."""

    def __init__(self, env, device="capture.monitor"):
        self.data = bytearray()
        self.first = None  # the earliest estimate of the wall time of sample 0
        self.proc = subprocess.Popen(["parec", f"--device={device}", "--format=s16le",
                                      f"--rate={RATE}", f"--channels={CHANNELS}", "--latency-msec=10",
                                      "--raw"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        while True:
            piece = self.proc.stdout.read1(65536) if hasattr(self.proc.stdout, "read1") else self.proc.stdout.read(4096)
            if not piece:
                return
            now = time.monotonic()
            self.data += piece
            start = now - len(self.data) / (4 * RATE)
            self.first = start if self.first is None else min(self.first, start)

    def frames(self):
        return len(self.data) // 4

    def stop(self):
        self.proc.terminate()
        self.proc.wait()
        self.thread.join(2)
        samples = array.array("h")
        samples.frombytes(bytes(self.data[: len(self.data) // 4 * 4]))
        if sys.byteorder != "little":
            samples.byteswap()
        return samples


# ---- the game's log ------------------------------------------------------------------------------

LINE = re.compile(r"audio: frame (\d+): (.*)")


def run_game(args, display, server, recorder):
    cmd = [args.game, "--verbose"]
    cmd += [f"--autoplay={args.autoplay}"] if args.autoplay else ["--replay", args.replay]
    env = dict(server.env, DISPLAY=display.name, SDL_AUDIODRIVER="pulseaudio")
    env.pop("SDL_VIDEODRIVER", None)
    lines = []
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def read_log():
        for raw in proc.stderr:
            lines.append((time.monotonic(), raw.rstrip("\n")))

    results = []
    reader = threading.Thread(target=read_log, daemon=True)
    reader.start()
    writer = threading.Thread(target=lambda: results.append(proc.stdout.read()), daemon=True)
    writer.start()
    try:
        proc.wait(timeout=args.timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    quit_at = time.monotonic()
    reader.join(5)
    writer.join(5)
    return proc.returncode, "".join(results), lines, quit_at


def audio_events(lines):
    """(seconds since the clock's origin, text) per audio line, placed through the frame clock.

    Frame N ran about N/60 s after the clock's start; the start is found from when the lines
    arrived (a line can only arrive after its frame), from the lines of the last five seconds,
    so a stall that drops steps moves the origin on instead of bending every later event."""
    raw = []
    for arrived, text in lines:
        m = LINE.search(text)
        if m:
            raw.append((arrived, int(m.group(1)), m.group(2)))
    events = []
    for i, (arrived, frame, what) in enumerate(raw):
        window = [a - f * STEP for a, f, _ in raw[: i + 1] if arrived - a <= 5.0]
        events.append((frame * STEP + min(window), frame, what))
    return events


# ---- the capture read against the log ------------------------------------------------------------


class Capture:
    def __init__(self, samples, origin):
        self.samples = samples
        self.origin = origin  # wall time of sample 0
        n = len(samples) // CHANNELS
        self.blocks = []
        for b in range(n // BLOCK):
            part = samples[b * BLOCK * CHANNELS:(b + 1) * BLOCK * CHANNELS]
            self.blocks.append(sum(v * v for v in part) / (len(part) * 32768.0 * 32768.0))

    def block_at(self, wall):
        return int((wall - self.origin) * 100)

    def power(self, start, end):
        a, b = max(0, self.block_at(start)), min(len(self.blocks), self.block_at(end))
        return sum(self.blocks[a:b]) / (b - a) if b > a else None

    def clipped(self, start=None, end=None):
        a = 0 if start is None else max(0, int((start - self.origin) * RATE) * CHANNELS)
        b = len(self.samples) if end is None else min(len(self.samples), int((end - self.origin) * RATE) * CHANNELS)
        return sum(1 for v in self.samples[a:b] if v >= 32767 or v <= -32767)

    def peak(self, start, end):
        a = max(0, int((start - self.origin) * RATE) * CHANNELS)
        b = min(len(self.samples), int((end - self.origin) * RATE) * CHANNELS)
        part = self.samples[a:b]
        return max((abs(v) for v in part), default=0)


def spans(events, end):
    """The loops (file, start, stop or None), the one-shot effects (file, start, end) and the
    spans the music plays."""
    loops, shots, music = [], [], []
    open_loops = {}
    music_from = None
    for t, _, what in events:
        m = re.match(r'loop "(.*)" starts \(id (\d+)\)', what)
        if m:
            open_loops[m.group(2)] = (m.group(1), t)
            continue
        m = re.match(r'loop "(.*)" stops \(id (\d+)\)', what)
        if m and m.group(2) in open_loops:
            file, start = open_loops.pop(m.group(2))
            loops.append((file, start, t))
            continue
        m = re.match(r'effect "(.*)" \(([\d.]+) s\)', what)
        if m:
            shots.append((m.group(1), t, t + float(m.group(2))))
            continue
        if re.match(r'music ".*" starts', what) or what == "music resumes":
            music_from = t if music_from is None else music_from
        elif what == "music pauses" and music_from is not None:
            music.append((music_from, t))
            music_from = None
    for file, start in open_loops.values():
        loops.append((file, start, None))
    if music_from is not None:
        music.append((music_from, end))
    return sorted(loops, key=lambda l: l[1]), shots, music


def find_delay(cap, loops, shots):
    """The sound chain's delay: the shift that makes the sounds' starts (and the loops' stops)
    sharpest."""
    edges = [(s, +1) for _, s, e in loops if e is not None and e - s >= 0.25]
    edges += [(e, -1) for _, s, e in loops if e is not None and e - s >= 0.25]
    edges += [(s, +1) for _, s, _ in shots if not busy(shots, loops, s - 0.2, s - 0.001)]
    if not edges:
        return None
    best, best_score = None, None
    for lag_ms in range(0, 400, 5):
        lag = lag_ms / 1000.0
        score = 0.0
        for t, sign in edges:
            before, after = cap.power(t + lag - 0.05, t + lag), cap.power(t + lag, t + lag + 0.05)
            if before is None or after is None:
                continue
            score += sign * (db(after) - db(before))
        if best_score is None or score > best_score:
            best, best_score = lag, score
    return best


def busy(shots, loops, start, end, skip=None):
    """Whether another sound plays anywhere in start..end."""
    for _, s, e in shots:
        if s < end and e > start:
            return True
    for l in loops:
        if l is skip:
            continue
        _, s, e = l
        if s < end and (e is None or e > start):
            return True
    return False


class MusicModel:
    """The title music's own loudness, 10 ms at a time, decoded from its file with ffmpeg, so a
    stop can be judged against what the music itself plays at that moment (a drum hit right after
    a loop stops is the music, not the loop). None of it when ffmpeg or the file is missing."""

    def __init__(self, path):
        self.blocks = []
        try:
            raw = subprocess.run(["ffmpeg", "-v", "quiet", "-i", path, "-f", "s16le", "-ac", "1",
                                  "-ar", str(RATE), "-"], capture_output=True, timeout=60).stdout
        except (OSError, subprocess.SubprocessError):
            return
        samples = array.array("h")
        samples.frombytes(raw[: len(raw) // 2 * 2])
        for b in range(len(samples) // BLOCK):
            part = samples[b * BLOCK:(b + 1) * BLOCK]
            self.blocks.append(sum(v * v for v in part) / (BLOCK * 32768.0 * 32768.0))

    def power(self, offset, length):
        """The file's mean power over [offset, offset + length) seconds into the loop."""
        if not self.blocks:
            return None
        n = len(self.blocks)
        a = int(offset * 100)
        count = max(1, int(length * 100))
        return sum(self.blocks[(a + k) % n] for k in range(count)) / count

    def mean(self):
        return sum(self.blocks) / len(self.blocks) if self.blocks else None


def music_file(events):
    for _, _, what in events:
        m = re.match(r'music "(.*)" starts', what)
        if m:
            return m.group(1)
    return None


def read_play(cap, events, quit_at, verbose, music_model=None):
    end = cap.origin + len(cap.blocks) / 100.0
    loops, shots, music = spans(events, quit_at)
    report = {"clipped": cap.clipped(), "failures": [], "loops": []}
    delay = find_delay(cap, loops, shots)
    report["delay"] = delay
    lag = delay or 0.0

    # Music alone: the music plays, no effect sounds (with their tails and the chain's delay).
    music_power, music_blocks = 0.0, 0
    for a, b in music:
        t = a + lag + 0.5
        while t + 0.01 <= b + lag:
            if not busy(shots, loops, t - lag - 0.15, t - lag + 0.05):
                p = cap.power(t, t + 0.01)
                if p is not None:
                    music_power += p
                    music_blocks += 1
            t += 0.01
    report["music_db"] = db(music_power / music_blocks) if music_blocks > 20 else None
    music_mean = music_power / music_blocks if music_blocks > 20 else 0.0

    # Each loop: heard while it plays, gone within 100 ms of its stop.
    per_file = {}
    for loop in loops:
        file, start, stop = loop
        entry = {"file": file, "start": start - cap.origin, "stop": None if stop is None else stop - cap.origin}
        if stop is None or stop - start < 0.25:
            entry["judged"] = "too short to judge" if stop is not None else "never stopped"
            report["loops"].append(entry)
            continue
        inside = cap.power(start + lag + 0.05, stop + lag)
        entry["inside_db"] = db(inside) if inside else None
        if inside is None or (music_mean and db(inside) < db(music_mean) + 3.0):
            report["failures"].append(f"{file} at {start - cap.origin:.2f} s is not heard over the music")
        # ... and in every quarter second while its tool works, not only on the whole (a loop
        # that plays once and falls silent would pass on its mean).
        t = start + lag + 0.05
        while t + 0.25 <= stop + lag:
            quarter = cap.power(t, t + 0.25)
            if quarter is None or db(quarter) < (db(music_mean) + 3.0 if music_mean else -60.0):
                report["failures"].append(f"{file} at {start - cap.origin:.2f} s falls silent at "
                                          f"{t - cap.origin:.2f} s while its tool still works")
                break
            t += 0.25
        # The loop alone, where nothing else plays with it.
        t = start + lag + 0.05
        while t + 0.01 <= stop + lag:
            if not busy(shots, loops, t - lag - 0.15, t - lag + 0.05, skip=loop):
                p = cap.power(t, t + 0.01)
                if p is not None:
                    acc = per_file.setdefault(file, [0.0, 0])
                    acc[0] += p
                    acc[1] += 1
            t += 0.01
        # Gone: judged where nothing else starts around the stop.
        if busy(shots, loops, stop - 0.05, stop + 0.35, skip=loop):
            entry["judged"] = "another sound plays at its stop"
        else:
            before = cap.power(stop + lag - 0.2, stop + lag)
            after = cap.power(stop + lag + STOP_WITHIN, stop + lag + STOP_WITHIN + 0.15)
            entry["drop_db"] = db(before) - db(after) if before and after else None
            # What the music alone plays there: its file's own level at that point of the tune,
            # at the level the mix gave it (the loudest of a few positions, for the chain's lag).
            music_there = music_mean
            starts = [t for t, _, what in events if re.match(r'music ".*" starts', what) and t <= stop]
            if music_model and music_model.mean() and music_mean and starts:
                offset = stop + STOP_WITHIN - starts[-1]
                gain = music_mean / music_model.mean()
                music_there = max(gain * music_model.power(offset + shift, 0.15)
                                  for shift in (-0.03, 0.0, 0.03))
                entry["music_there_db"] = db(music_there)
            gone = after is not None and (db(after) <= db(before) - 6.0 or
                                          (music_mean and db(after) <= db(max(music_there, music_mean)) + 3.0) or
                                          (not music_mean and db(after) < -60))
            entry["judged"] = "gone" if gone else "still sounding"
            if not gone:
                report["failures"].append(
                    f"{file} stopped at {stop - cap.origin:.2f} s still sounds {STOP_WITHIN * 1000:.0f} ms later")
        report["loops"].append(entry)
    report["effects_db"] = {}
    for file, (power, count) in per_file.items():
        if count < 10:
            continue
        alone = power / count - music_mean
        report["effects_db"][file] = db(alone) if alone > 0 else None
    if report["music_db"] is not None and report["effects_db"]:
        gaps = {f: e - report["music_db"] for f, e in report["effects_db"].items() if e is not None}
        report["gaps"] = gaps
    else:
        report["gaps"] = {}

    # After the program has quit: silence.
    report["after_quit_peak"] = cap.peak(quit_at + 0.3, end)
    return report


def check(report, sound_off_from=None):
    failures = list(report["failures"])
    if report["clipped"]:
        failures.append(f"{report['clipped']} samples at full scale")
    for file, gap in report.get("gaps", {}).items():
        if file in GAP_FILES and not GAP_RANGE[0] <= gap <= GAP_RANGE[1]:
            failures.append(f"{file} stands {gap:.1f} dB over the music, outside {GAP_RANGE[0]:g}..{GAP_RANGE[1]:g} dB")
    if report["after_quit_peak"] > 1:
        failures.append(f"the capture is not silent after the program quit (peak {report['after_quit_peak']})")
    if sound_off_from is not None and report.get("sound_off_peak", 0) > 1:
        failures.append(f"with the sound off the capture still sounds (peak {report['sound_off_peak']})")
    return failures


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("game")
    ap.add_argument("--autoplay", help="the levels to play (as tinyvet --autoplay=LEVELS)")
    ap.add_argument("--replay", help="a recorded session to play in the window instead")
    ap.add_argument("--check", action="store_true", help="exit 1 when a check fails")
    ap.add_argument("--keep", help="keep the capture (capture.wav) and the log (game.log) in this folder")
    ap.add_argument("--again", help="read a folder kept with --keep again instead of playing")
    ap.add_argument("--timeout", type=float, default=240.0)
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()
    if bool(args.autoplay) == bool(args.replay):
        ap.error("give --autoplay LEVELS or --replay FILE")
    if args.again:
        samples, origin, code, out, lines, quit_at = load_kept(args.again)
    else:
        got = record(args)
        if isinstance(got, int):
            return got
        samples, origin, code, out, lines, quit_at = got
        if args.keep:
            keep(args.keep, samples, origin, code, out, lines, quit_at)
    return read_and_check(args, samples, origin, code, out, lines, quit_at)


def keep(folder, samples, origin, code, out, lines, quit_at):
    os.makedirs(folder, exist_ok=True)
    with wave.open(os.path.join(folder, "capture.wav"), "wb") as f:
        f.setnchannels(CHANNELS)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(samples.tobytes())
    with open(os.path.join(folder, "game.log"), "w") as f:
        f.write(f"origin {origin!r}\nquit {quit_at!r}\ncode {code}\n")
        for line in out.splitlines():
            f.write(f"out {line}\n")
        for arrived, text in lines:
            f.write(f"{arrived!r} {text}\n")


def load_kept(folder):
    with wave.open(os.path.join(folder, "capture.wav"), "rb") as f:
        samples = array.array("h")
        samples.frombytes(f.readframes(f.getnframes()))
    origin = quit_at = 0.0
    code, out, lines = 0, [], []
    with open(os.path.join(folder, "game.log")) as f:
        for raw in f:
            key, _, rest = raw.rstrip("\n").partition(" ")
            if key == "origin":
                origin = float(rest)
            elif key == "quit":
                quit_at = float(rest)
            elif key == "code":
                code = int(rest)
            elif key == "out":
                out.append(rest)
            else:
                lines.append((float(key), rest))
    return samples, origin, code, "\n".join(out), lines, quit_at


def record(args):

    root = tempfile.mkdtemp(prefix="tinyvet-sound-")
    server = display = recorder = None
    try:
        server = Server(root)
        display = Display()
        recorder = Recorder(server.env)
        while recorder.first is None and recorder.proc.poll() is None:
            time.sleep(0.01)
        if recorder.first is None:
            raise Skip("parec records nothing from the null sink's monitor")
        code, out, lines, quit_at = run_game(args, display, server, recorder)
        time.sleep(1.0)
        samples = recorder.stop()
        origin = recorder.first
        recorder = None
    except Skip as why:
        print(f"skipped: {why}")
        return SKIP
    finally:
        if recorder:
            recorder.stop()
        if display:
            display.stop()
        if server:
            server.stop()
        shutil.rmtree(root, ignore_errors=True)
    return samples, origin, code, out, lines, quit_at


def read_and_check(args, samples, origin, code, out, lines, quit_at):
    name = f"autoplay={args.autoplay}" if args.autoplay else os.path.basename(args.replay)
    if code != 0:
        print(f"{name}: the game exited {code}: {out.strip()}")
        return 1
    cap = Capture(samples, origin)
    events = audio_events(lines)
    if not events:
        print(f"{name}: the game logged no sound at all (did the sound device open?)")
        return 1
    model = None
    if music_file(events):
        folder = os.environ.get("TINYVET_ASSET_DIR") or os.path.join(
            os.path.dirname(os.path.abspath(args.game)), "assets")
        model = MusicModel(os.path.join(folder, music_file(events)))
    report = read_play(cap, events, quit_at, args.verbose, model)
    sound_off_from = None
    if args.replay:
        muted = [t for t, _, what in events if what.startswith("effects volume 0.00")]
        if not muted:
            print(f"{name}: the session never turned the sound off")
            return 1
        sound_off_from = muted[0]
        report["sound_off_peak"] = cap.peak(sound_off_from + 0.3, quit_at)
        report["sound_off_seconds"] = quit_at - sound_off_from
    gaps = ", ".join(f"{f} {report['effects_db'][f]:.1f} dB (gap {g:.1f})" for f, g in report["gaps"].items())
    music = f"{report['music_db']:.1f} dB" if report["music_db"] is not None else "-"
    delay = f"{report['delay'] * 1000:.0f} ms" if report["delay"] is not None else "-"
    judged = sum(1 for l in report["loops"] if l.get("judged") == "gone")
    line = (f"{name}: {len(cap.samples) / CHANNELS / RATE:.1f} s captured, {report['clipped']} clipped samples, "
            f"music {music}, loops {gaps or '-'}; {len(report['loops'])} loops, {judged} judged gone "
            f"within {STOP_WITHIN * 1000:.0f} ms; delay {delay}; peak after quit {report['after_quit_peak']}")
    if sound_off_from is not None:
        line += f"; sound off for {report['sound_off_seconds']:.1f} s, peak {report['sound_off_peak']}"
    print(line)
    if args.verbose:
        for l in report["loops"]:
            print("  ", {k: (round(v, 2) if isinstance(v, float) else v) for k, v in l.items()})
    failures = check(report, sound_off_from)
    for f in failures:
        print(f"  FAIL: {f}")
    return 1 if (args.check and failures) else 0


if __name__ == "__main__":
    sys.exit(main())
