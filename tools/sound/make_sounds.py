#!/usr/bin/env python3
"""Makes the eight sounds the game plays, from the scores and settings in this folder.

Musical sounds are scores in ABC notation (*.abc), turned into MIDI by abc2midi and played by
FluidSynth with the Fluid R3 General MIDI SoundFont, with the reverb and chorus of synth.cfg.
The sounds no instrument plays (the dropper's water drop, the scrub, the shower spray) are
shaped noise and tones made with sox and a few lines of Python.

Every sound is then set to the loudness it plays at in the game (EBU R128, K-weighted, measured
with ffmpeg's ebur128 filter): each row of SOUNDS names its target, so this table is the game's
mix; the game plays the files as they are. True peak at most PEAK_LIMIT dBTP. Encoded as the
game loads it (MP3 by lame with its gapless tag, or 16-bit WAV), 44.1 kHz mono. The generator
measures the files it wrote and prints a table; a file off its loudness target by more than
TOLERANCE, or over the peak limit, stops the build.

Loops are made circular before encoding: the title tune is played once and what rings on past
its end is folded back onto its start; noise loops are crossfaded into themselves. The desktop
game decodes MP3 with libmpg123, which honours lame's gapless tag, and the browser build's
SDL_mixer is patched to do the same with dr_mp3 (tools/web/), so a loop comes back exactly as it
was written.

Everything is repeatable: sox runs with -R (fixed noise seeds), Python's noise uses fixed seeds,
FluidSynth renders offline, and no tool writes a date. `--compare DIR` makes the sounds afresh
in a scratch folder and checks they equal DIR's byte for byte.

Usage: make_sounds.py --out DIR [--work DIR]
       make_sounds.py --compare DIR
       make_sounds.py --measure DIR      (the loudness table of the sounds in DIR)
"""

from __future__ import annotations

import argparse
import array
import hashlib
import math
import random
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from pathlib import Path
from typing import Callable

HERE = Path(__file__).resolve().parent
RATE = 44100
SOUNDFONT = Path("/usr/share/sounds/sf2/FluidR3_GM.sf2")

# The mix, in LUFS (a one-shot by its loudest 400 ms, a loop by its loudest 3 s while it plays
# on, the music by its integrated loudness). The loops stand 12 LU over the title music, the
# rewards ring 2 LU over the loops (a bell is heard over the scrub it rewards), and the taps and
# clicks of every tool pick sit under the loops.
LOOP_LUFS = -20.0
MUSIC_LUFS = LOOP_LUFS - 12.0
REWARD_LUFS = LOOP_LUFS + 2.0
PICK_LUFS = LOOP_LUFS - 2.0
TAP_LUFS = LOOP_LUFS - 4.0
TOLERANCE = 0.5  # LU either side of the target, measured on the file as shipped
PEAK_LIMIT = -3.0  # dBTP, measured on the file as shipped
PEAK_AIM = -4.0  # dBTP aimed for before encoding, leaving room for the encoder's overshoot

TOOLS = ("sox", "lame", "fluidsynth", "abc2midi", "ffmpeg")


def fail(msg: str) -> None:
    print(f"make_sounds: {msg}", file=sys.stderr)
    sys.exit(1)


def run(*cmd: str) -> str:
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"{' '.join(cmd)}: {result.stderr.strip()}")
    return result.stdout


# ---- samples: mono float lists at RATE -----------------------------------------------------


def read_raw(path: Path) -> list[float]:
    data = array.array("f")
    data.frombytes(path.read_bytes())
    if sys.byteorder != "little":
        data.byteswap()
    return data.tolist()


def write_raw(path: Path, samples: list[float]) -> None:
    data = array.array("f", samples)
    if sys.byteorder != "little":
        data.byteswap()
    path.write_bytes(data.tobytes())


RAW = ["-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", "-r", str(RATE)]


class Scratch:
    """Numbered scratch files in the work folder."""

    def __init__(self, work: Path):
        self.work = work
        self.count = 0

    def path(self, stem: str, suffix: str = ".raw") -> Path:
        self.count += 1
        return self.work / f"{self.count:03d}_{stem}{suffix}"


def sox_make(tmp: Scratch, seconds: float, *effects: str) -> list[float]:
    """A clip made by sox from nothing ('synth ...' and any effects after it)."""
    out = tmp.path("sox")
    # -R keeps the noise generators repeatable, so a build makes the same bytes every time.
    run("sox", "-R", "-V1", "-n", *RAW, str(out), "synth", f"{seconds:.6f}", *effects)
    return read_raw(out)


def sox_apply(tmp: Scratch, samples: list[float], *effects: str) -> list[float]:
    src, out = tmp.path("in"), tmp.path("fx")
    write_raw(src, samples)
    run("sox", "-R", "-V1", *RAW, str(src), *RAW, str(out), *effects)
    return read_raw(out)


def fit(samples: list[float], count: int) -> list[float]:
    return (samples + [0.0] * count)[:count]


def mix(*layers: tuple[float, list[float]]) -> list[float]:
    count = max(len(s) for _, s in layers)
    out = [0.0] * count
    for gain, s in layers:
        for i, v in enumerate(s):
            out[i] += gain * v
    return out


def fade_out(samples: list[float], seconds: float) -> list[float]:
    n = min(len(samples), int(seconds * RATE))
    out = samples[:]
    for j in range(n):
        out[len(out) - n + j] *= math.cos((j + 1) / n * math.pi / 2) ** 2
    return out


def fold_loop(samples: list[float], loop_len: int) -> list[float]:
    """A loop of loop_len samples from a render that rings on past it: everything after the loop
    end is added back at its start, as it would sound when the loop plays round again."""
    out = fit(samples, loop_len)
    for i in range(loop_len, len(samples)):
        out[i % loop_len] += samples[i]
    return out


def crossfade_loop(samples: list[float], loop_len: int) -> list[float]:
    """A seamless loop from a longer noise clip: its first samples fade into the clip's own
    continuation past the loop end (equal power, for uncorrelated noise)."""
    fade = len(samples) - loop_len
    if fade <= 0:
        fail("crossfade_loop needs a clip longer than the loop")
    out = samples[:loop_len]
    for j in range(fade):
        a = (j + 0.5) / fade * math.pi / 2
        out[j] = samples[j] * math.sin(a) + samples[loop_len + j] * math.cos(a)
    return out


# ---- scores ----------------------------------------------------------------------------------


def synth_settings() -> list[str]:
    options = []
    for raw in (HERE / "synth.cfg").read_text().splitlines():
        line = raw.split("#", 1)[0].strip()
        if line:
            key, value = line.split(None, 1)
            options += ["-o", f"{key}={value}"]
    return options


def render_score(tmp: Scratch, name: str) -> list[float]:
    """Plays tools/sound/NAME.abc through FluidSynth; mono, with FluidSynth's tail after the last
    note (long enough for every note and the reverb to die away)."""
    midi, stereo, mono = tmp.path(name, ".mid"), tmp.path(name), tmp.path(name + "_mono")
    run("abc2midi", str(HERE / f"{name}.abc"), "-o", str(midi), "-silent")
    run("fluidsynth", "-q", "-n", "-i", "-F", str(stereo), "-T", "raw", "-O", "float",
        "-r", str(RATE), *synth_settings(), str(SOUNDFONT), str(midi))
    run("sox", "-V1", *RAW[:6], "-c", "2", "-r", str(RATE), str(stereo), *RAW, str(mono),
        "remix", "1v0.5,2v0.5")
    return read_raw(mono)


def trim_start(samples: list[float], floor: float = 1e-4) -> list[float]:
    """Drops the silence a sample may carry before its attack."""
    for i, v in enumerate(samples):
        if abs(v) > floor:
            return samples[max(0, i - 8):]
    return samples


# ---- the sounds ------------------------------------------------------------------------------

TUNE_SECONDS = 30.0  # 16 bars of 4 crotchets at 128 a minute


def title_tune(tmp: Scratch) -> list[float]:
    return fold_loop(render_score(tmp, "title_tune"), int(round(TUNE_SECONDS * RATE)))


def peak_one(samples: list[float]) -> list[float]:
    top = max(1e-9, max(abs(v) for v in samples))
    return [v / top for v in samples]


def tone(count: int, f0: float, f1: float, glide: float, decay: float) -> list[float]:
    """A struck tone: a sine gliding from f0 to f1 over `glide` seconds (exponentially), with a
    1.5 ms attack and an exponential decay of time constant `decay`."""
    out = [0.0] * count
    phase = 0.0
    for i in range(count):
        t = i / RATE
        phase += 2 * math.pi * f0 * (f1 / f0) ** min(1.0, t / glide) / RATE
        out[i] = math.sin(phase) * min(1.0, t / 0.0015) * math.exp(-t / decay)
    return out


def click(tmp: Scratch) -> list[float]:
    """A soft, warm click: the knock of a low wood block, softened by a low-pass, over the round
    body of a small mallet on wood (a tone falling from 330 to 240 Hz)."""
    count = int(0.2 * RATE)
    knock = sox_apply(tmp, fit(trim_start(render_score(tmp, "click")), count), "lowpass",
                      "2400", "lowpass", "3200")
    body = tone(count, 330.0, 240.0, 0.05, 0.045)
    return fade_out(mix((0.5, peak_one(knock)), (1.0, body)), 0.08)


def bell(tmp: Scratch) -> list[float]:
    return fade_out(fit(trim_start(render_score(tmp, "bell")), int(1.2 * RATE)), 0.4)


def fanfare(tmp: Scratch) -> list[float]:
    return fade_out(fit(trim_start(render_score(tmp, "fanfare")), int(2.8 * RATE)), 0.6)


def pick(tmp: Scratch) -> list[float]:
    # The triangle's top partials (over about 10 kHz) only make it harsh.
    tink = sox_apply(tmp, trim_start(render_score(tmp, "pick")), "sinc", "-10500")
    # The tips' tiny click under the ring: a few milliseconds of bright noise.
    tick = sox_make(tmp, 0.006, "whitenoise", "highpass", "3000", "fade", "p", "0", "0.006",
                    "0.005")
    count = int(0.3 * RATE)
    return fade_out(mix((1.0, peak_one(fit(tink, count))), (0.1, fit(tick, count))), 0.1)


def water_drop(tmp: Scratch) -> list[float]:
    """A drop falling into water: a short sine whose pitch sweeps up quickly as the bubble it
    makes closes ("plip"), with a soft impact under it; then silence, so that the dropper, which
    loops this, drips four times a second."""
    count = int(0.25 * RATE)
    out = tone(count, 480.0, 2600.0, 0.1, 0.03)  # the bubble's rising chirp
    splash = sox_make(tmp, 0.02, "pinknoise", "lowpass", "1800", "fade", "p", "0.001", "0.02",
                      "0.018")
    out = mix((1.0, out), (0.35, fit(splash, count)))
    return sox_apply(tmp, out, "highpass", "180", "lowpass", "6000")


def looping_noise(tmp: Scratch, seconds: float, extra: float, *effects: str) -> list[float]:
    clip = sox_make(tmp, seconds + extra, *effects)
    return crossfade_loop(clip, int(round(seconds * RATE)))


def scrub(tmp: Scratch) -> list[float]:
    """A brush scrubbing back and forth, four strokes a second: bristle noise, brighter on the
    push than on the pull, each stroke swelling and easing at the turn (never quite silent)."""
    count = RATE  # 1.0 s
    bright = looping_noise(tmp, 1.0, 0.15, "pinknoise", "highpass", "1500", "lowpass", "9000",
                           "equalizer", "4500", "1.2q", "+4")
    dull = looping_noise(tmp, 1.0, 0.15, "pinknoise", "highpass", "600", "lowpass", "3500")
    rng = random.Random(7)  # the bristles' flutter, a slow random wobble that loops too
    knots = [rng.uniform(0.75, 1.0) for _ in range(40)]
    out = [0.0] * count
    for i in range(count):
        stroke, within = divmod(i * 4 / count, 1.0)
        swell = 0.18 + 0.82 * math.sin(math.pi * within) ** 1.5
        k = i * len(knots) / count
        j = int(k)
        w = 0.5 - 0.5 * math.cos(math.pi * (k - j))
        flutter = knots[j] * (1 - w) + knots[(j + 1) % len(knots)] * w
        push = 0.75 if int(stroke) % 2 == 0 else 0.35
        out[i] = swell * flutter * (push * bright[i] + (1 - push) * dull[i])
    return out


def shower(tmp: Scratch) -> list[float]:
    """Water spraying from a shower head: a broad hiss with a low rush under it and a spatter of
    tiny drops on top, 2.0 s round."""
    count = 2 * RATE
    hiss = looping_noise(tmp, 2.0, 0.2, "whitenoise", "highpass", "900", "lowpass", "9000",
                         "equalizer", "5000", "1q", "+3")
    rush = looping_noise(tmp, 2.0, 0.2, "pinknoise", "highpass", "150", "lowpass", "1200")
    out = mix((0.8, hiss), (0.45, rush))
    rng = random.Random(11)
    for _ in range(140):  # drops landing: short ringing ticks, wrapped round the loop
        start = rng.randrange(count)
        f = rng.uniform(2200.0, 5200.0)
        amp = rng.uniform(0.05, 0.22)
        decay = rng.uniform(0.002, 0.006)
        for n in range(int(decay * 5 * RATE)):
            t = n / RATE
            out[(start + n) % count] += amp * math.sin(2 * math.pi * f * t) * math.exp(-t / decay)
    for i in range(count):  # the spray breathes a little, once a second
        out[i] *= 1.0 + 0.08 * math.sin(2 * math.pi * i / RATE)
    return out


@dataclass
class Sound:
    file: str
    make: Callable[[Scratch], list[float]]
    kind: str  # "music" (looped, integrated loudness), "loop" (3 s windows), "once" (400 ms)
    target: float  # LUFS, as the game plays it


# What each sound is made of is told in its function and in assets/README.md.
SOUNDS = [
    Sound("news_intro.mp3", title_tune, "music", MUSIC_LUFS),
    Sound("Button Tap.wav", water_drop, "once", TAP_LUFS),
    Sound("Click_1.mp3", click, "once", TAP_LUFS),
    Sound("Bell.mp3", bell, "once", REWARD_LUFS),
    Sound("Level_Finish.mp3", fanfare, "once", REWARD_LUFS),
    Sound("Mask.mp3", scrub, "loop", LOOP_LUFS),
    Sound("Shower.mp3", shower, "loop", LOOP_LUFS),
    Sound("Twizzer.mp3", pick, "once", PICK_LUFS),
]
SOUND_FILES = [s.file for s in SOUNDS]


# ---- loudness --------------------------------------------------------------------------------


@dataclass
class Loudness:
    momentary: float  # loudest 400 ms, LUFS
    short_term: float  # loudest 3 s, LUFS
    integrated: float  # LUFS
    true_peak: float  # dBTP
    peak: float  # sample peak, dBFS

    def level(self, kind: str) -> float:
        return {"music": self.integrated, "loop": self.short_term}.get(kind, self.momentary)


def as_played(samples: list[float], kind: str) -> list[float]:
    """The sound the way the game plays it, long enough for the meter's windows: loops repeated
    to at least 9 s, one-shots followed by silence."""
    if kind == "once":
        return samples + [0.0] * RATE
    return samples * max(2, math.ceil(9 * RATE / len(samples)))


def measure(tmp: Scratch, samples: list[float], kind: str) -> Loudness:
    path = tmp.path("meter")
    played = as_played(samples, kind)
    write_raw(path, played)
    text = run("ffmpeg", "-nostdin", "-y", "-v", "error", "-f", "f32le", "-ar", str(RATE),
               "-ac", "1", "-i", str(path), "-af",
               "ebur128=metadata=1:peak=true,ametadata=mode=print:file=-", "-f", "null", "-")
    m = s = i = tp = -120.0
    t = 0.0
    for line in text.splitlines():
        if line.startswith("frame:"):
            t = float(line.rsplit("pts_time:", 1)[1])
        key, _, value = line.partition("=")
        if key == "lavfi.r128.M":
            m = max(m, float(value))
        elif key == "lavfi.r128.S" and (kind != "loop" or t >= 3.0):
            s = max(s, float(value))
        elif key == "lavfi.r128.I":
            i = float(value)
        elif key == "lavfi.r128.true_peak":
            tp = max(tp, 20 * math.log10(max(float(value), 1e-6)))
    peak = 20 * math.log10(max(1e-6, max(abs(v) for v in samples)))
    return Loudness(m, s, i, tp, peak)


def set_level(tmp: Scratch, sound: Sound, samples: list[float]) -> list[float]:
    """Scales a sound to its loudness target. Where its true peak would then pass PEAK_AIM, a
    soft limiter trims the peaks (deeper by as much as the true peaks stand above the sample
    peaks) and the level is set again, until both hold."""
    for _ in range(8):
        loud = measure(tmp, samples, sound.kind)
        gain_db = sound.target - loud.level(sound.kind)
        samples = [v * 10 ** (gain_db / 20) for v in samples]
        if loud.true_peak + gain_db <= PEAK_AIM:
            return samples
        ceiling_db = PEAK_AIM - 0.3 - max(0.0, loud.true_peak - loud.peak)
        samples = limit(samples, 10 ** (ceiling_db / 20))
    return samples


def limit(samples: list[float], ceiling: float) -> list[float]:
    """Soft peak limiter: gain follows the peak envelope (1 ms attack with look-ahead, 10 ms
    release, so it shaves attacks rather than turning the whole sound down) so nothing passes the
    ceiling."""
    count = len(samples)
    look = int(0.001 * RATE)
    need = [1.0] * count
    for i, v in enumerate(samples):
        if abs(v) > ceiling:
            need[i] = ceiling / abs(v)
    gain = [1.0] * count
    g = 1.0
    release = math.exp(-1.0 / (0.01 * RATE))
    for i in range(count - 1, -1, -1):  # look-ahead: reach each dip before its peak arrives
        g = min(need[i], 1.0 - (1.0 - g) * math.exp(-1.0 / look))
        gain[i] = g
    g = 1.0
    for i in range(count):
        g = min(gain[i], 1.0 - (1.0 - g) * release)
        gain[i] = g
    return [v * k for v, k in zip(samples, gain)]


# ---- files -----------------------------------------------------------------------------------


def encode(tmp: Scratch, sound: Sound, samples: list[float], out: Path) -> None:
    raw, wav = tmp.path("final"), tmp.path("final", ".wav")
    write_raw(raw, samples)
    # 16 bits with sox's dither (repeatable under -R).
    run("sox", "-R", "-V1", *RAW, str(raw), "-b", "16", "-e", "signed-integer", str(wav))
    target = out / sound.file
    if sound.file.endswith(".wav"):
        shutil.copyfile(wav, target)
    else:
        # CBR 128 kb/s mono with lame's Info tag, which carries the encoder delay and padding
        # that libmpg123 cuts off again (gapless).
        run("lame", "--quiet", "--noreplaygain", "-q", "2", "-b", "128", "-m", "m", str(wav),
            str(target))


def decode(tmp: Scratch, path: Path) -> list[float]:
    """A shipped file's samples, gapless (ffmpeg reads lame's tag as libmpg123 does)."""
    raw = tmp.path("decoded")
    run("ffmpeg", "-nostdin", "-y", "-v", "error", "-i", str(path), "-f", "f32le", "-ac", "1",
        "-ar", str(RATE), str(raw))
    return read_raw(raw)


def table(tmp: Scratch, folder: Path) -> list[str]:
    """Prints the loudness of the sounds in folder; returns the ones off their targets."""
    print(f"{'file':18} {'kind':5} {'secs':>6} {'M max':>7} {'S max':>7} {'I':>7} {'level':>7} "
          f"{'target':>7} {'dBTP':>6} {'peak':>6}")
    bad = []
    for sound in SOUNDS:
        samples = decode(tmp, folder / sound.file)
        loud = measure(tmp, samples, sound.kind)
        level = loud.level(sound.kind)
        ok = abs(level - sound.target) <= TOLERANCE and loud.true_peak <= PEAK_LIMIT
        cols = " ".join(f"{v:7.1f}" if v > -70 else f"{'-':>7}"
                        for v in (loud.momentary, loud.short_term, loud.integrated, level))
        mark = "" if ok else "  <- off target"
        print(f"{sound.file:18} {sound.kind:5} {len(samples) / RATE:6.2f} {cols} "
              f"{sound.target:7.1f} {loud.true_peak:6.1f} {loud.peak:6.1f}{mark}")
        if not ok:
            bad.append(sound.file)
    return bad


def make_sounds(out: Path, work: Path) -> None:
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    out.mkdir(parents=True, exist_ok=True)
    tmp = Scratch(work)
    for sound in SOUNDS:
        samples = set_level(tmp, sound, sound.make(tmp))
        encode(tmp, sound, samples, out)
        # The encoder's low-pass takes a little off noisy sounds; put it back once.
        shipped = measure(tmp, decode(tmp, out / sound.file), sound.kind)
        miss_db = sound.target - shipped.level(sound.kind)
        if abs(miss_db) > 0.05 and shipped.true_peak + miss_db <= PEAK_LIMIT - 0.2:
            encode(tmp, sound, [v * 10 ** (miss_db / 20) for v in samples], out)
    bad = table(tmp, out)
    if bad:
        fail(f"off their loudness or peak targets: {', '.join(bad)}")
    print(f"make_sounds: {len(SOUNDS)} sounds")


def sources_key() -> str:
    digest = hashlib.sha1()
    for path in sorted(HERE.glob("*")):
        if path.is_file():
            digest.update(path.name.encode())
            digest.update(path.read_bytes())
    return digest.hexdigest()


def build(out: Path, work: Path) -> None:
    """Makes the sounds into out unless they are there already from the same sources."""
    stamp = work / "sounds.key"
    key = sources_key()
    if stamp.exists() and stamp.read_text() == key and all((out / f).exists() for f in SOUND_FILES):
        print("make_sounds: 8 sounds (up to date)")
        return
    check_tools()
    make_sounds(out, work / "sound")
    stamp.write_text(key)


def check_tools() -> None:
    for tool in TOOLS:
        if shutil.which(tool) is None:
            fail(f"'{tool}' is not installed (tools/setup-deps.sh lists the packages)")
    if not SOUNDFONT.exists():
        fail(f"{SOUNDFONT} is missing (package fluid-soundfont-gm)")


def compare(folder: Path) -> None:
    check_tools()
    with tempfile.TemporaryDirectory(prefix="tinyvet-sounds-") as scratch:
        fresh = Path(scratch) / "out"
        make_sounds(fresh, Path(scratch) / "work")
        differ = [f for f in SOUND_FILES
                  if (fresh / f).read_bytes() != (folder / f).read_bytes()]
    if differ:
        fail(f"a second run made different bytes: {', '.join(differ)}")
    print(f"make_sounds: a second run made the same {len(SOUND_FILES)} files, byte for byte")


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--out", type=Path, help="folder the game loads from")
    ap.add_argument("--work", type=Path, help="scratch folder (default: OUT/../asset-work)")
    ap.add_argument("--compare", type=Path, metavar="DIR", help="check a fresh run equals DIR")
    ap.add_argument("--measure", type=Path, metavar="DIR", help="print DIR's loudness table")
    args = ap.parse_args()
    if args.compare:
        compare(args.compare.resolve())
    elif args.measure:
        with tempfile.TemporaryDirectory(prefix="tinyvet-meter-") as scratch:
            table(Scratch(Path(scratch)), args.measure.resolve())
    elif args.out:
        out = args.out.resolve()
        build(out, (args.work or out.parent / "asset-work").resolve())
    else:
        ap.error("give --out, --compare or --measure")


if __name__ == "__main__":
    main()
