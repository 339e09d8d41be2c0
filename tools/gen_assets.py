#!/usr/bin/env python3
"""Builds every picture, sound and particle file the game loads, from the sources in tools/.

Pictures: tools/art/pictures.tsv has one row per PNG (file, width, height, template, values).
Each template in tools/art/templates/ is an SVG fragment drawn on a width x height canvas; it
may use {{expression}} (Python, over the row's values, the canvas size and the palette colours)
and {{> part}} to pull in a shared drawing from tools/art/parts/ ({{> $name}} takes the part's
name from a row value). The generator wraps each fragment in an <svg> root and renders it with
rsvg-convert, several at a time, at its size and again at twice its size into OUT/2x/ (the set
drawn on frames much taller than the design). A picture whose SVG text did not change is not
rendered again.

Sounds: synthesised with sox (notes, noise, envelopes) and encoded with lame; loops are
crossfaded and cut at a zero crossing. Particles: tools/art/particles.tsv gives every key of
every particle description file; their small pictures are rows of pictures.tsv too.

Usage: gen_assets.py --out DIR [--work DIR] [--jobs N]
       gen_assets.py --out DIR --contact-sheet FILE.png
"""

from __future__ import annotations

import argparse
import array
import base64
import concurrent.futures
import hashlib
import math
import os
import re
import shutil
import subprocess
import sys
import wave
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
ART = TOOLS / "art"
SOUNDS = TOOLS / "sounds"
RATE = 44100


def fail(msg: str) -> None:
    print(f"gen_assets: {msg}", file=sys.stderr)
    sys.exit(1)


# ---------------------------------------------------------------------------------------------
# Pictures
# ---------------------------------------------------------------------------------------------


def load_palette() -> dict[str, str]:
    colours = {}
    for raw in (ART / "palette.txt").read_text().splitlines():
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        name, value = line.split()[:2]
        colours[name] = value
    return colours


def parse_value(text: str):
    try:
        return int(text)
    except ValueError:
        pass
    try:
        return float(text)
    except ValueError:
        return text


def load_pictures() -> list[dict]:
    rows = []
    for number, raw in enumerate((ART / "pictures.tsv").read_text().splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        cols = raw.split("\t")
        if len(cols) < 4:
            fail(f"pictures.tsv:{number}: need file, width, height, template")
        values = {}
        for item in " ".join(cols[4:]).split():
            if "=" not in item:
                fail(f"pictures.tsv:{number}: value '{item}' is not name=value")
            key, value = item.split("=", 1)
            values[key] = parse_value(value)
        rows.append(
            {
                "file": cols[0].strip(),
                "w": int(cols[1]),
                "h": int(cols[2]),
                "template": cols[3].strip(),
                "values": values,
                "line": number,
            }
        )
    names = [r["file"] for r in rows]
    if len(names) != len(set(names)):
        dup = sorted({n for n in names if names.count(n) > 1})
        fail(f"pictures.tsv lists these twice: {dup}")
    return rows


EXPR = re.compile(r"\{\{(.*?)\}\}", re.S)
SAFE = {
    "math": math,
    "min": min,
    "max": max,
    "abs": abs,
    "round": round,
    "range": range,
    "len": len,
    "int": int,
    "str": str,
    "enumerate": enumerate,
    "zip": zip,
    "float": float,
}


def fmt(value) -> str:
    if isinstance(value, float):
        return f"{value:.2f}".rstrip("0").rstrip(".")
    return str(value)


def expand(text: str, env: dict, where: str, depth: int = 0) -> str:
    if depth > 8:
        fail(f"{where}: parts include each other too deeply")

    def one(match: re.Match) -> str:
        body = match.group(1).strip()
        if body.startswith(">"):
            name = body[1:].strip()
            if name.startswith("$"):
                name = str(env.get(name[1:], ""))
                if name in ("", "0", "none"):
                    return ""  # an optional part the row does not ask for
            path = ART / "parts" / f"{name}.svg"
            if not path.exists():
                fail(f"{where}: no part named '{name}'")
            return expand(path.read_text(), env, f"part {name}", depth + 1)
        try:
            return fmt(eval(body, {"__builtins__": SAFE, **env}))  # noqa: S307 - our own sources
        except Exception as err:  # pragma: no cover - reported to the person editing the art
            fail(f"{where}: cannot evaluate {{{{{body}}}}}: {err}")
        return ""

    return EXPR.sub(one, text)


# Values a row may leave out; templates and parts read them as switches (0 = off).
OPTIONAL_VALUES = {"open": 0, "full": 0, "squeeze": 0, "sparkle": 0, "off": 0, "dead": 0,
                   "tilt": 0, "seed": 0, "upper": 0, "layer": 0, "happy": 0, "extra": ""}


def picture_svg(row: dict, palette: dict) -> str:
    w, h = row["w"], row["h"]
    env = dict(palette)
    env.update(OPTIONAL_VALUES)
    # A value that names a palette colour stands for that colour (fill=sky).
    env.update({k: palette.get(v, v) if isinstance(v, str) else v for k, v in row["values"].items()})
    env.update({"w": w, "h": h, "cx": w / 2, "cy": h / 2, "sw": round(max(2.0, min(w, h) / 22), 1)})
    env.setdefault("lw", max(3.0, min(round(min(w, h) / 18, 1), 9.0)))
    template = ART / "templates" / f"{row['template']}.svg"
    if not template.exists():
        fail(f"pictures.tsv:{row['line']}: no template '{row['template']}'")
    body = expand(template.read_text(), env, f"{row['file']} ({row['template']})")
    return (
        '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
        f'width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
        f'<g stroke-linejoin="round" stroke-linecap="round">\n{body}\n</g>\n</svg>\n'
    )


def render_one(job: tuple[str, str, str, int]) -> str:
    svg_path, png_path, name, zoom = job
    result = subprocess.run(
        ["rsvg-convert", "-f", "png", "-z", str(zoom), "-o", png_path, svg_path],
        capture_output=True,
        text=True,
    )
    if result.returncode != 0:
        Path(svg_path).unlink(missing_ok=True)  # so the next build tries this picture again
        return f"{name}: rsvg-convert failed: {result.stderr.strip()}"
    return ""


# The program's window and desktop icon; it sits beside the game's pictures but the game never
# loads it, so it has no row in pictures.tsv.
DOUBLE_DIR = "2x"
ICON_ROW = {"file": "tinyvet_icon.png", "w": 256, "h": 256, "template": "app_icon", "values": {},
            "line": 0}


def build_pictures(out: Path, work: Path, jobs: int) -> list[dict]:
    palette = load_palette()
    rows = load_pictures()
    svg_dir = work / "svg"
    svg_dir.mkdir(parents=True, exist_ok=True)
    # Every SVG text is made before any is written: a template that fails part way must not leave
    # new SVG texts beside old PNGs, or the next build would think those pictures are up to date.
    texts = [(row, picture_svg(row, palette)) for row in rows + [ICON_ROW]]
    # Every game picture is also rendered at twice its size into 2x/, for frames much taller
    # than the design; the game's boxes keep the 1x size.
    (out / DOUBLE_DIR).mkdir(exist_ok=True)
    todo = []
    for row, svg in texts:
        svg_path = svg_dir / (row["file"][:-4] + ".svg")
        outputs = [(out / row["file"], 1)]
        if row is not ICON_ROW:
            outputs.append((out / DOUBLE_DIR / row["file"], 2))
        if svg_path.exists() and svg_path.read_text() == svg:
            outputs = [(png, zoom) for png, zoom in outputs if not png.exists()]
            if not outputs:
                continue
        svg_path.write_text(svg)
        todo += [(str(svg_path), str(png), row["file"], zoom) for png, zoom in outputs]
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        errors = [e for e in pool.map(render_one, todo) if e]
    if errors:
        fail("\n".join(errors))
    print(f"gen_assets: {len(rows)} pictures at 1x and 2x ({len(todo)} files rendered)")
    return rows


# ---------------------------------------------------------------------------------------------
# Particles
# ---------------------------------------------------------------------------------------------

PARTICLE_STRINGS = {"textureFileName"}
PARTICLE_INTEGERS = {"emitterType"}


def load_particles() -> dict[str, dict[str, str]]:
    lines = [l for l in (ART / "particles.tsv").read_text().splitlines() if l.strip()]
    lines = [l for l in lines if not l.lstrip().startswith("#")]
    header = lines[0].split("\t")
    files = {name: {} for name in header[1:]}
    for line in lines[1:]:
        cols = line.split("\t")
        if len(cols) != len(header):
            fail(f"particles.tsv: row '{cols[0]}' has {len(cols)} columns, wants {len(header)}")
        for name, value in zip(header[1:], cols[1:]):
            files[name][cols[0]] = value.strip()
    return files


def plist_text(keys: dict[str, str]) -> str:
    body = []
    for key, value in keys.items():
        if key in PARTICLE_STRINGS:
            body.append(f"    <key>{key}</key>\n    <string>{value}</string>")
        elif key in PARTICLE_INTEGERS:
            body.append(f"    <key>{key}</key>\n    <integer>{int(float(value))}</integer>")
        else:
            body.append(f"    <key>{key}</key>\n    <real>{float(value):g}</real>")
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
        '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n'
        '<plist version="1.0">\n<dict>\n' + "\n".join(body) + "\n</dict>\n</plist>\n"
    )


def build_particles(out: Path, picture_names: set[str]) -> None:
    files = load_particles()
    for name, keys in files.items():
        texture = keys.get("textureFileName", "")
        if texture not in picture_names:
            fail(f"particles.tsv: {name} uses '{texture}', which pictures.tsv does not make")
        (out / name).write_text(plist_text(keys))
    print(f"gen_assets: {len(files)} particle files")


# ---------------------------------------------------------------------------------------------
# Sounds
# ---------------------------------------------------------------------------------------------


def sox(*args: str) -> None:
    # -R keeps the noise generators repeatable, so a build makes the same bytes every time.
    cmd = ["sox", "-R", "-V1", *args]
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"{' '.join(cmd)}: {result.stderr.strip()}")


def lame(wav: Path, mp3: Path) -> None:
    cmd = ["lame", "--quiet", "--noreplaygain", "-q", "2", "-b", "128", "-m", "m", str(wav), str(mp3)]
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"lame {mp3.name}: {result.stderr.strip()}")


def read_wav(path: Path) -> array.array:
    with wave.open(str(path), "rb") as f:
        if f.getsampwidth() != 2 or f.getnchannels() != 1:
            fail(f"{path.name}: expected 16-bit mono")
        data = array.array("h")
        data.frombytes(f.readframes(f.getnframes()))
    return data


def write_wav(path: Path, samples) -> None:
    data = array.array("h", (max(-32767, min(32767, int(round(s)))) for s in samples))
    with wave.open(str(path), "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(data.tobytes())


NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_freq(name: str) -> float:
    """'C4', 'F#5', 'Bb3' -> frequency in Hz (A4 = 440)."""
    m = re.fullmatch(r"([A-G])([#b]?)(-?\d)", name)
    if not m:
        fail(f"bad note name '{name}'")
    semis = NOTE_INDEX[m.group(1)] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    midi = 12 * (int(m.group(3)) + 1) + semis
    return 440.0 * 2 ** ((midi - 69) / 12)


class Synth:
    """Makes note and noise clips with sox in a scratch folder, each clip once."""

    def __init__(self, work: Path):
        self.work = work
        self.cache: dict[str, Path] = {}

    def clip(self, key: str, *effects: str) -> Path:
        if key in self.cache:
            return self.cache[key]
        path = self.work / f"clip_{hashlib.sha1(key.encode()).hexdigest()[:16]}.wav"
        sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", str(path), *effects)
        self.cache[key] = path
        return path

    def rest(self, seconds: float) -> Path:
        return self.clip(f"rest {seconds}", "trim", "0", f"{seconds:.5f}")

    def note(self, voice: str, name: str, seconds: float) -> Path:
        if name == "-":
            return self.rest(seconds)
        f = note_freq(name)
        d = f"{seconds:.5f}"
        if voice == "lead":  # a plucked, music-box like lead with a little octave shimmer
            fx = ["synth", d, "pluck", f"{f:.3f}", "fade", "t", "0.004", d,
                  f"{min(0.06, seconds / 3):.4f}", "gain", "-8"]
        elif voice == "bass":  # round, soft bass
            fx = ["synth", d, "triangle", f"{f:.3f}", "fade", "q", "0.01", d,
                  f"{seconds * 0.6:.4f}", "gain", "-9"]
        elif voice == "chord":  # quiet pad note
            fx = ["synth", d, "sine", f"{f:.3f}", "fade", "h", f"{seconds * 0.2:.4f}", d,
                  f"{seconds * 0.4:.4f}", "gain", "-17"]
        else:
            fail(f"unknown voice {voice}")
        return self.clip(f"{voice} {name} {d}", *fx)


def load_tune() -> tuple[float, dict[str, list[tuple[str, float]]]]:
    """tools/sounds/title_tune.txt: 'bpm N', then lines 'voice: note/beats note/beats ...'."""
    bpm = 120.0
    voices: dict[str, list[tuple[str, float]]] = {}
    for raw in (SOUNDS / "title_tune.txt").read_text().splitlines():
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("bpm"):
            bpm = float(line.split()[1])
            continue
        voice, notes = line.split(":", 1)
        for token in notes.split():
            name, beats = token.split("/") if "/" in token else (token, "1")
            voices.setdefault(voice.strip(), []).append((name, float(beats)))
    return 60.0 / bpm, voices


def concat(paths: list[Path], out: Path) -> None:
    sox(*[str(p) for p in paths], str(out))


def zero_crossing_rotate(samples: list[float]) -> list[float]:
    """Turns a seamless loop so that it starts just after a rising zero crossing."""
    for i in range(1, len(samples)):
        if samples[i - 1] <= 0.0 < samples[i]:
            return samples[i:] + samples[:i]
    return samples


def crossfade_loop(samples, loop_len: int) -> list[float]:
    """Makes a seamless loop of loop_len samples from a longer clip (equal-power crossfade)."""
    fade = len(samples) - loop_len
    if fade <= 0:
        fail("crossfade_loop needs a clip longer than the loop")
    out = [float(s) for s in samples[fade : fade + loop_len]]
    for j in range(fade):
        a = (j + 0.5) / fade
        n = loop_len - fade + j
        out[n] = samples[n + fade] * math.cos(a * math.pi / 2) + samples[j] * math.sin(a * math.pi / 2)
    return out


def scale_to_peak(samples, peak_db: float) -> list[float]:
    top = max(1.0, max(abs(s) for s in samples))
    k = 32767 * 10 ** (peak_db / 20) / top
    return [s * k for s in samples]


def make_title_tune(syn: Synth, work: Path) -> Path:
    beat, voices = load_tune()
    tracks = []
    lengths = set()
    for voice, notes in voices.items():
        kind = voice.rstrip("0123456789")
        clips = [syn.note(kind, name, beats * beat) for name, beats in notes]
        lengths.add(round(sum(b for _, b in notes), 3))
        track = work / f"tune_{voice}.wav"
        concat(clips, track)
        tracks.append(track)
    if len(lengths) != 1:
        fail(f"title_tune.txt: the voices have different lengths in beats: {sorted(lengths)}")
    mixed = work / "tune_mix.wav"
    sox("-m", *[str(t) for t in tracks], str(mixed))
    # Every note starts and ends at silence, so the tune loops cleanly; set the peak at -3 dBFS.
    samples = scale_to_peak(read_wav(mixed), -3.0)
    loop_len = int(round(sum(lengths) * beat * RATE))
    samples = (samples + [0.0] * loop_len)[:loop_len]
    final = work / "news_intro.wav"
    write_wav(final, samples)
    return final


def make_sounds(out: Path, work: Path) -> None:
    work.mkdir(parents=True, exist_ok=True)
    syn = Synth(work)

    lame(make_title_tune(syn, work), out / "news_intro.mp3")

    # A soft pop: 0.1 s of falling sine, then silence up to 0.25 s (the dropper loops it).
    tap = work / "tap.wav"
    sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", str(tap), "synth", "0.1", "sine", "900-380",
        "fade", "q", "0.003", "0.1", "0.08", "pad", "0", "0.15", "gain", "-6")
    write_wav(out / "Button Tap.wav", scale_to_peak(read_wav(tap), -4.0))

    # A crisp click: a bright filtered tick with a quick decay.
    click = work / "click.wav"
    sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", str(click), "synth", "0.15", "pinknoise",
        "synth", "0.15", "sine", "amod", "2400", "highpass", "1200", "fade", "p", "0.001", "0.15",
        "0.14", "gain", "-8")
    write_wav(work / "click_n.wav", scale_to_peak(read_wav(click), -4.0))
    lame(work / "click_n.wav", out / "Click_1.mp3")

    # A bright bell: three inharmonic partials, quick strike, 0.8 s decay, peak about -6 dBFS.
    parts = []
    for i, (ratio, gain) in enumerate(((1.0, -6), (2.76, -12), (5.40, -18))):
        p = work / f"bell{i}.wav"
        sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", str(p), "synth", "0.8", "sine",
            f"{1318.5 * ratio:.2f}", "fade", "p", "0.002", "0.8", "0.78", "gain", str(gain))
        parts.append(str(p))
    bell = work / "bell.wav"
    sox("-m", *parts, str(bell))
    write_wav(work / "bell_n.wav", scale_to_peak(read_wav(bell), -6.0))
    lame(work / "bell_n.wav", out / "Bell.mp3")

    # Level finished: a rising arpeggio into a held major chord, 2.5 s.
    steps = [("C5", 0.15), ("E5", 0.15), ("G5", 0.15), ("C6", 0.35)]
    clips = [syn.note("lead", n, d) for n, d in steps]
    arp = work / "fanfare_arp.wav"
    concat(clips, arp)
    chord = []
    for i, n in enumerate(("C5", "E5", "G5", "C6")):
        p = work / f"fanfare_chord{i}.wav"
        sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", str(p), "synth", "1.7", "pluck",
            f"{note_freq(n):.3f}", "fade", "t", "0.005", "1.7", "1.0", "gain", "-10")
        chord.append(str(p))
    chord_mix = work / "fanfare_chord.wav"
    sox("-m", *chord, str(chord_mix))
    fanfare = work / "fanfare.wav"
    concat([arp, chord_mix], fanfare)
    samples = scale_to_peak(read_wav(fanfare), -3.0)
    samples = (samples + [0.0] * int(2.5 * RATE))[: int(2.5 * RATE)]
    write_wav(work / "fanfare_n.wav", samples)
    lame(work / "fanfare_n.wav", out / "Level_Finish.mp3")

    # Scrubbing: four brush strokes of band-passed noise, each rising and falling to silence,
    # so the 1.0 s loop meets itself at zero.
    strokes = []
    for i, centre in enumerate((1800, 2300, 1900, 2500)):
        p = work / f"stroke{i}.wav"
        sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", str(p), "synth", "0.25", "pinknoise",
            "sinc", f"{centre - 900}-{centre + 900}", "fade", "h", "0.1", "0.25", "0.12",
            "gain", "-6")
        strokes.append(p)
    scrub = work / "scrub.wav"
    concat(strokes, scrub)
    samples = scale_to_peak(read_wav(scrub), -6.0)[: RATE]
    samples[0] = samples[-1] = 0.0
    write_wav(work / "scrub_n.wav", samples)
    lame(work / "scrub_n.wav", out / "Mask.mp3")

    # Shower: a steady hiss with a little spatter, crossfaded into a seamless 2.0 s loop.
    hiss = work / "hiss.wav"
    sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", str(hiss), "synth", "2.4", "whitenoise",
        "synth", "2.4", "pinknoise", "mix", "lowpass", "7000", "highpass", "300",
        "tremolo", "11", "20", "gain", "-6")
    samples = crossfade_loop(read_wav(hiss), 2 * RATE)
    samples = zero_crossing_rotate(scale_to_peak(samples, -6.0))
    write_wav(work / "shower_n.wav", samples)
    lame(work / "shower_n.wav", out / "Shower.mp3")

    # A snip: two quick metallic ticks (the blades meeting), 0.3 s.
    snip = work / "snip.wav"
    sox("-n", "-r", str(RATE), "-c", "1", "-b", "16", str(snip), "synth", "0.05", "whitenoise",
        "synth", "0.05", "sine", "amod", "3200", "highpass", "2000", "fade", "p", "0.0005",
        "0.05", "0.045", "pad", "0", "0.03", "repeat", "1", "pad", "0", "0.14", "gain", "-6")
    write_wav(work / "snip_n.wav", scale_to_peak(read_wav(snip), -4.0))
    lame(work / "snip_n.wav", out / "Twizzer.mp3")
    print("gen_assets: 8 sounds")


def sound_sources_key() -> str:
    digest = hashlib.sha1()
    for path in [Path(__file__), *sorted(SOUNDS.glob("*"))]:
        digest.update(path.name.encode())
        digest.update(path.read_bytes())
    return digest.hexdigest()


SOUND_FILES = ["news_intro.mp3", "Button Tap.wav", "Click_1.mp3", "Bell.mp3", "Level_Finish.mp3",
               "Mask.mp3", "Shower.mp3", "Twizzer.mp3"]


def build_sounds(out: Path, work: Path) -> None:
    stamp = work / "sounds.key"
    key = sound_sources_key()
    if stamp.exists() and stamp.read_text() == key and all((out / f).exists() for f in SOUND_FILES):
        print("gen_assets: 8 sounds (up to date)")
        return
    make_sounds(out, work / "sound")
    stamp.write_text(key)


# ---------------------------------------------------------------------------------------------
# Contact sheet
# ---------------------------------------------------------------------------------------------


def contact_sheet(out: Path, sheet: Path, work: Path) -> None:
    rows = load_pictures()
    cell_w, cell_h, label_h, cols = 200, 200, 34, 10
    grid_rows = (len(rows) + cols - 1) // cols
    width, height = cols * cell_w, grid_rows * (cell_h + label_h) + 60
    items = []
    for i, row in enumerate(rows):
        x0 = (i % cols) * cell_w
        y0 = 60 + (i // cols) * (cell_h + label_h)
        k = min(1.0, (cell_w - 16) / row["w"], (cell_h - 16) / row["h"])
        dw, dh = row["w"] * k, row["h"] * k
        # Embedded, because the renderer only follows file links below the SVG's own folder.
        href = "data:image/png;base64," + base64.b64encode((out / row["file"]).read_bytes()).decode()
        items.append(
            f'<rect x="{x0 + (cell_w - dw) / 2 - 1:.1f}" y="{y0 + (cell_h - dh) / 2 - 1:.1f}" '
            f'width="{dw + 2:.1f}" height="{dh + 2:.1f}" fill="none" stroke="#9aa" '
            'stroke-dasharray="3 3"/>'
            f'<image x="{x0 + (cell_w - dw) / 2:.1f}" y="{y0 + (cell_h - dh) / 2:.1f}" '
            f'width="{dw:.1f}" height="{dh:.1f}" xlink:href="{href}"/>'
            f'<text x="{x0 + cell_w / 2}" y="{y0 + cell_h + 13}" font-size="11" '
            f'text-anchor="middle">{row["file"]}</text>'
            f'<text x="{x0 + cell_w / 2}" y="{y0 + cell_h + 27}" font-size="11" fill="#555" '
            f'text-anchor="middle">{row["w"]} x {row["h"]}</text>'
        )
    svg = (
        '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
        f'width="{width}" height="{height}">'
        '<defs><pattern id="check" width="20" height="20" patternUnits="userSpaceOnUse">'
        '<rect width="20" height="20" fill="#e4e4e4"/><rect width="10" height="10" fill="#f7f7f7"/>'
        '<rect x="10" y="10" width="10" height="10" fill="#f7f7f7"/></pattern></defs>'
        f'<rect width="{width}" height="{height}" fill="url(#check)"/>'
        f'<text x="20" y="40" font-size="28" font-family="DejaVu Sans" font-weight="bold">'
        f"tinyvet pictures ({len(rows)})</text>"
        f'<g font-family="DejaVu Sans">{"".join(items)}</g></svg>'
    )
    work.mkdir(parents=True, exist_ok=True)
    svg_path = work / "contact-sheet.svg"
    svg_path.write_text(svg)
    sheet.parent.mkdir(parents=True, exist_ok=True)
    result = subprocess.run(["rsvg-convert", "-f", "png", "-o", str(sheet), str(svg_path)],
                            capture_output=True, text=True)
    if result.returncode != 0:
        fail(f"contact sheet: {result.stderr.strip()}")
    print(f"gen_assets: contact sheet {sheet}")


# ---------------------------------------------------------------------------------------------


def main() -> None:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument("--out", required=True, type=Path, help="folder the game loads from")
    ap.add_argument("--work", type=Path, help="scratch folder (default: OUT/../asset-work)")
    ap.add_argument("--jobs", type=int, default=max(2, os.cpu_count() or 2))
    ap.add_argument("--contact-sheet", type=Path, metavar="PNG", help="write the contact sheet")
    ap.add_argument("--only", choices=["pictures", "sounds", "particles"], action="append")
    args = ap.parse_args()
    out = args.out.resolve()
    work = (args.work or out.parent / "asset-work").resolve()
    for tool in ("rsvg-convert", "sox", "lame"):
        if shutil.which(tool) is None:
            fail(f"'{tool}' is not installed (tools/setup-deps.sh lists the packages)")
    out.mkdir(parents=True, exist_ok=True)
    if args.contact_sheet:
        contact_sheet(out, args.contact_sheet.resolve(), work)
        return
    only = set(args.only or ["pictures", "sounds", "particles"])
    rows = build_pictures(out, work, args.jobs) if "pictures" in only else load_pictures()
    if "particles" in only:
        build_particles(out, {r["file"] for r in rows})
    if "sounds" in only:
        build_sounds(out, work)


if __name__ == "__main__":
    main()
