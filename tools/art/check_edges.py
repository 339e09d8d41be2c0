#!/usr/bin/env python3
"""Lists the pictures whose drawing is cut flat by their own canvas.

A picture is cut on a side when its opaque pixels (alpha above 32) run along that side, without a
break, for more than a tenth of the side's length. Full-screen pictures (768 x 1024, the
backgrounds and the dimmer) are meant to fill their canvas and are skipped, and so are the sides
listed in tools/art/edge_joins.tsv, where the drawing joins another picture that covers the join.
The assets test (AssetPixels.NoPictureIsCutByItsCanvas) applies the same rule to the build.

Usage: check_edges.py BUILT_ASSET_DIR [PICTURE.png ...]
Checks every picture of tools/art/pictures.tsv (or only the pictures named) in BUILT_ASSET_DIR
and BUILT_ASSET_DIR/2x/, prints one line per cut side ("2x/L4_magnet.png top: 64 of 220 px")
and exits 1 if there is any.
"""

from __future__ import annotations

import concurrent.futures
import struct
import sys
import zlib
from pathlib import Path

ART = Path(__file__).resolve().parent
OPAQUE = 32
SIDES = ("top", "bottom", "left", "right")
FULL_SCREEN = (768, 1024)


def load_joins() -> set[tuple[str, str]]:
    joins = set()
    for raw in (ART / "edge_joins.tsv").read_text().splitlines():
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        cols = [c.strip() for c in raw.split("\t")]
        if len(cols) < 3 or cols[1] not in SIDES or not cols[2]:
            sys.exit(f"edge_joins.tsv: '{raw}' is not picture, side, what covers it")
        joins.add((cols[0], cols[1]))
    return joins


def _paeth(a: int, b: int, c: int) -> int:
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_alpha(path: Path) -> tuple[int, int, list[bytes]]:
    """The picture's size and its rows of alpha values (8-bit PNGs, not interlaced)."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height, colour, depth = 8, [], 0, 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if colour in (0, 2):  # grey or RGB without alpha: every pixel is opaque
                return width, height, [bytes([255]) * width] * height
            if depth != 8 or colour not in (4, 6) or interlace:
                raise ValueError(f"unsupported PNG (depth {depth}, colour type {colour})")
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    bpp = 4 if colour == 6 else 2
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                up_left = prev[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + _paeth(left, prev[i], up_left)) & 255
        rows.append(bytes(line[bpp - 1::bpp]))
        prev = line
    return width, height, rows


def longest_run(values) -> int:
    best = run = 0
    for a in values:
        run = run + 1 if a > OPAQUE else 0
        best = max(best, run)
    return best


def cut_sides(path: Path) -> list[tuple[str, int, int]]:
    """(side, longest opaque run, side length) for every side the drawing is cut on."""
    width, height, rows = read_alpha(path)
    if (width, height) in (FULL_SCREEN, (2 * FULL_SCREEN[0], 2 * FULL_SCREEN[1])):
        return []
    edges = {
        "top": (rows[0], width),
        "bottom": (rows[-1], width),
        "left": ([r[0] for r in rows], height),
        "right": ([r[-1] for r in rows], height),
    }
    cuts = []
    for side in SIDES:
        values, length = edges[side]
        run = longest_run(values)
        if run * 10 > length:
            cuts.append((side, run, length))
    return cuts


def table_pictures() -> list[str]:
    """Every picture of tools/art/pictures.tsv, the ones the game loads."""
    names = []
    for raw in (ART / "pictures.tsv").read_text().splitlines():
        if raw.strip() and not raw.lstrip().startswith("#"):
            names.append(raw.split("\t")[0].strip())
    return names


def check_one(path: Path) -> tuple[str, list]:
    if not path.exists():
        return "missing", []
    try:
        return "", cut_sides(path)
    except (ValueError, zlib.error, struct.error) as err:
        return f"unreadable ({err})", []


def main() -> int:
    if len(sys.argv) < 2:
        print(__doc__.strip().split("\n\n")[-1], file=sys.stderr)
        return 2
    folder = Path(sys.argv[1])
    joins = load_joins()
    names = sys.argv[2:] or table_pictures()
    jobs = [(sub + name, folder / sub / name) for sub in ("", "2x/") for name in names]
    with concurrent.futures.ProcessPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(check_one, [path for _, path in jobs]))
    found = 0
    for (shown, _), (error, cuts) in zip(jobs, results):
        if error:
            print(f"{shown}: {error}")
            found += 1
        for side, run, length in cuts:
            if (Path(shown).name, side) not in joins:
                print(f"{shown} {side}: {run} of {length} px")
                found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
