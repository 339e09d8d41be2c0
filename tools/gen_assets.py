#!/usr/bin/env python3
"""Builds every picture, sound and particle file the game loads, from the sources in tools/.

Pictures: tools/art/pictures.tsv has one row per PNG (file, width, height, template, values).
Each template in tools/art/templates/ is an SVG fragment drawn on a width x height canvas; it
may use {{expression}} (Python, over the row's values, the canvas size and the palette colours)
and {{> part}} to pull in a shared drawing from tools/art/parts/ ({{> $name}} takes the part's
name from a row value). The generator wraps each fragment in an <svg> root and renders it with
rsvg-convert, several at a time, at its size and again at twice its size into OUT/2x/ (the set
drawn on frames much taller than the design). A picture whose SVG text did not change is not
rendered again. Each rendered picture is then written out smaller (write_out below): as a
palette PNG (pngquant) where that changes it by less than one level on average and at most
MOST_OFF levels anywhere, else as it was drawn, then losslessly recompressed (zopflipng); the
results are kept by their input's hash in ${XDG_CACHE_HOME:-~/.cache}/tinyvet/pictures, so
every build folder on the machine makes each one once.

Sounds: made by tools/sound/make_sounds.py, see its notes.
Particles: tools/art/particles.tsv gives every key of
every particle description file; their small pictures are rows of pictures.tsv too.

Usage: gen_assets.py --out DIR [--work DIR] [--jobs N]
       gen_assets.py --out DIR --contact-sheet FILE.png
"""

from __future__ import annotations

import argparse
import base64
import concurrent.futures
import hashlib
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
ART = TOOLS / "art"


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
                   "tilt": 0, "seed": 0, "upper": 0, "layer": 0, "happy": 0, "extra": "",
                   "pad": 0, "dx": 0, "dy": 0, "floory": 0}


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
    error = f"rsvg-convert failed: {result.stderr.strip()}" if result.returncode != 0 else ""
    try:
        error = error or write_out(Path(png_path))
    except Exception as e:  # a picture half done is drawn again by the next build
        error = f"could not be written out: {e}"
    if error:
        Path(svg_path).unlink(missing_ok=True)  # so the next build tries this picture again
        return f"{name}: {error}"
    return ""


# ---- the write-out: each picture as few bytes as it takes to look the same -----------------

# The tools and their settings; a change here writes every picture out again.
WRITE_OUT = "pngquant --speed 3 --nofs --strip; zopflipng --iterations=1 --filters=0"
MEAN_OFF = 1.0  # a palette picture differs from the drawing by less than this on average...
MOST_OFF = 48   # ...and by at most this anywhere (levels of 255, colour times opacity, and opacity)
WRITE_OUT_TOOLS = ("pngquant", "zopflipng")


def picture_cache() -> Path:
    base = os.environ.get("XDG_CACHE_HOME") or str(Path.home() / ".cache")
    return Path(base) / "tinyvet" / "pictures"


def difference(drawn: Path, written: Path) -> tuple[float, int]:
    """How far `written` is from `drawn`: the mean and the largest difference per channel of
    the premultiplied pixels (colour that cannot be seen under opacity 0 does not count)."""
    try:
        from PIL import Image, ImageChops, ImageStat
    except ImportError:
        raise RuntimeError("Python's PIL is missing (Debian package python3-pil,"
                           " tools/setup-deps.sh)") from None
    a, b = (Image.open(p).convert("RGBA").convert("RGBa") for p in (drawn, written))
    diff = ImageChops.difference(a, b)
    return sum(ImageStat.Stat(diff).mean) / 4, max(high for _, high in diff.getextrema())


def write_out(png: Path) -> str:
    """Rewrites the rendered `png` as a smaller file that looks the same; "" or the error."""
    drawn = png.read_bytes()
    key = hashlib.sha256(WRITE_OUT.encode() + b"\0" + drawn).hexdigest()
    cached = picture_cache() / key[:2] / key
    if cached.is_file():
        png.write_bytes(cached.read_bytes())
        return ""
    with tempfile.TemporaryDirectory(prefix="tinyvet-picture-") as scratch:
        palette, packed = Path(scratch) / "palette.png", Path(scratch) / "packed.png"
        quant = subprocess.run(["pngquant", "--speed", "3", "--nofs", "--strip", "--output",
                                str(palette), "--", str(png)], capture_output=True, text=True)
        best = png
        if quant.returncode == 0 and palette.is_file():
            mean, most = difference(png, palette)
            if mean < MEAN_OFF and most <= MOST_OFF:
                best = palette
        elif quant.returncode not in (98, 99):  # 98, 99: no smaller palette file would do
            return f"pngquant failed: {quant.stderr.strip()}"
        zopfli = subprocess.run(["zopflipng", "-y", "--iterations=1", "--filters=0", str(best),
                                 str(packed)], capture_output=True, text=True)
        if zopfli.returncode != 0:
            return f"zopflipng failed: {zopfli.stdout.strip()} {zopfli.stderr.strip()}"
        if packed.stat().st_size < best.stat().st_size:
            best = packed
        data = best.read_bytes()
    png.write_bytes(data)
    try:
        cached.parent.mkdir(parents=True, exist_ok=True)
        with tempfile.NamedTemporaryFile(dir=cached.parent, delete=False) as f:
            f.write(data)
        os.replace(f.name, cached)  # whole or not at all, whoever else writes it at once
    except OSError:
        pass  # no cache: the next build writes it out again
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
        svg += f"<!-- written out by {hashlib.sha256(WRITE_OUT.encode()).hexdigest()[:12]} -->\n"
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


def build_sounds(out: Path, work: Path) -> None:
    """The eight sounds come from tools/sound/ (scores, synth settings, loudness targets)."""
    sys.path.insert(0, str(TOOLS / "sound"))
    sys.dont_write_bytecode = True  # no __pycache__ among the sources the build watches
    import make_sounds

    make_sounds.build(out, work)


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
    for tool in ("rsvg-convert", "sox", "lame") + WRITE_OUT_TOOLS:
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
