#!/usr/bin/python3
"""Packs the web page's files (the web build runs it; see cmake/Web.cmake).

    pack_page.py data --assets DIR --first LIST --out FOLDER --packager FILE_PACKAGER [--terser T]
    pack_page.py offline --page FOLDER --icon-svg SVG --worker app/web/sw.js [--terser T]

data     splits the asset folder in three: the first screen's files (LIST, one name a line; the
         link preloads FOLDER/web-data/first as tinyvet.data), the later screens' pictures with
         the sounds (tinyvet-rest.data and its loader tinyvet-rest.js), and the 2x picture set
         (tinyvet-2x.data, tinyvet-2x.js). The page fetches the last two after its first frame.
         The loaders are minified.
offline  after the link: renders the icons from the program's icon (192 and 512 for the
         manifest, 180 for iOS, 32 for the favicon), writes manifest.webmanifest and the service
         worker sw.js, and stamps the build's version (a hash of every file the page uses) into
         tinyvet.html and sw.js. The page's scripts (tinyvet.js, with the page's own JS linked
         in, the sound's worklet, the script inline in tinyvet.html, and sw.js) are minified
         first. Run again on a changed folder, it gives a new version.

The scripts are minified by terser (Debian package terser): comments and spaces go, code is
folded and local names are shortened; top-level names, which the scripts share with each other
and with the page (Module, tinyvet), stay as they are. The same input gives the same bytes.
"""

import argparse
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import uuid
from pathlib import Path

FIRST = "first"
REST = "rest"
DOUBLE = "double"
DOUBLE_DIR = "2x"

# What the service worker keeps from the first visit on, besides the page itself. The 2x set is
# kept too where the page fetched it (only screens that show it).
PAGE_FILES = ["tinyvet.js", "tinyvet.wasm", "tinyvet.data", "tinyvet-rest.js", "tinyvet-rest.data",
              "sound_worklet.js"]
DOUBLE_FILES = ["tinyvet-2x.js", "tinyvet-2x.data"]
PLAIN_FILES = ["manifest.webmanifest", "icon-192.png", "icon-512.png", "apple-touch-icon.png",
               "favicon.png", "favicon.ico"]
ICONS = {"icon-192.png": 192, "icon-512.png": 512, "apple-touch-icon.png": 180, "favicon.png": 32}

# Black: the page's background, the splash screen and the bands beside a frame that does not
# fill the screen (the game's letterbox is black) are all one colour.
BACKGROUND = "#000000"

# The build's place in the page's script: /*build*/'dev' in app/web/shell.html, and the minifier
# keeps that comment (its string may come back in double quotes).
BUILD_IN_HTML = re.compile(r"""/\*build\*/(?:'[^']*'|"[^"]*")""")
# The page's own script, inline in tinyvet.html (the link's <script> tags all have attributes).
INLINE_SCRIPT = re.compile(r"(<script>)(.*?)(</script>)", re.S)
# The loaders the data step made (minified there); every other script of the page is written
# anew by each link (tinyvet.js) and is minified here.
LOADERS = ["tinyvet-rest.js", "tinyvet-2x.js"]
SCRIPT_IN_HTML = re.compile(r'src="tinyvet\.js[^"]*"')


def fail(message):
    print(f"pack_page: {message}", file=sys.stderr)
    sys.exit(1)


def link_or_copy(source, target):
    target.parent.mkdir(parents=True, exist_ok=True)
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def split(assets, first_names, work):
    """Fills work/first, work/rest and work/double; returns how many files each holds."""
    shutil.rmtree(work, ignore_errors=True)
    missing = [name for name in first_names if not (assets / name).is_file()]
    if missing:
        fail("the first screen's files are not in the asset folder: " + ", ".join(missing))
    counts = {FIRST: 0, REST: 0, DOUBLE: 0}
    for path in sorted(assets.rglob("*")):
        if not path.is_file():
            continue
        relative = path.relative_to(assets)
        if relative.parts[0] == DOUBLE_DIR:
            part, inside = DOUBLE, Path(*relative.parts[1:])
        elif relative.name == "tinyvet_icon.png":
            continue  # the program's icon; the game never loads it
        else:
            part, inside = (FIRST if str(relative) in first_names else REST), relative
        link_or_copy(path, work / part / inside)
        counts[part] += 1
    return counts


# As the packager writes it, and as the minifier leaves it (the key without its quotes).
PACKAGE_UUID = re.compile(r'((?:"package_uuid"|\bpackage_uuid): ?")[0-9a-f-]{36}(")')


def steady_uuid(loader, data):
    """The packager names a package by a random UUID (read only by a preload cache the page does
    not use); one made from the package's own bytes lets two builds give the same loader."""
    name = uuid.UUID(hex=hashlib.sha256(data.read_bytes()).hexdigest()[:32], version=4)
    text, count = PACKAGE_UUID.subn(rf"\g<1>{name}\g<2>", loader.read_text())
    if count != 1:
        fail(f"{loader.name}: {count} package names where one was expected")
    loader.write_text(text)


def minify(terser, path, keep_comments="false"):
    """Rewrites the script at PATH minified, in place; of its comments only those matching
    `keep_comments` (terser's --comments: false, or /a regex/) stay."""
    tool = shutil.which(terser)
    if not tool:
        fail(f"{terser} is missing: the page's scripts are minified by it (Debian package terser)")
    # Debian's terser finds its own modules (commander, source-map) in /usr/share/nodejs.
    env = dict(os.environ, NODE_PATH=os.pathsep.join(
        p for p in (os.environ.get("NODE_PATH"), "/usr/share/nodejs") if p))
    smaller = path.with_name(path.name + ".min")
    result = subprocess.run([tool, str(path), "--compress", "--mangle", "--comments", keep_comments,
                             "--output", str(smaller)], env=env, capture_output=True, text=True)
    if result.returncode != 0 or not smaller.is_file():
        fail(f"{terser} could not minify {path.name}: {result.stderr.strip()[-2000:]}")
    smaller.replace(path)


def minify_inline(terser, html, scratch):
    """The page's inline script minified, keeping the build's place."""
    found = INLINE_SCRIPT.search(html)
    if not found:
        fail("tinyvet.html has no inline script")
    scratch.write_text(found.group(2))
    try:
        minify(terser, scratch, keep_comments="/^build$/")
        script = scratch.read_text().strip()
    finally:
        scratch.unlink(missing_ok=True)
    return html[:found.start(2)] + script + html[found.end(2):]


def package(packager, folder, mount, out, name, terser):
    """A package the page loads after it started: OUT/NAME.data and its loader OUT/NAME.js. The
    files are named one by one, in the order of their names: given the folder, the packager would
    take them in the order the file system lists them, which differs from one disk to another."""
    files = []
    for path in sorted(p for p in folder.rglob("*") if p.is_file()):
        files.append(f"{path}@{mount}/{path.relative_to(folder).as_posix()}")
    subprocess.run([sys.executable, packager, f"{name}.data", "--preload", *files,
                    f"--js-output={name}.js", "--no-node"], check=True, cwd=out)
    steady_uuid(out / f"{name}.js", out / f"{name}.data")
    minify(terser, out / f"{name}.js")


def data(args):
    first_names = [line.strip() for line in Path(args.first).read_text().splitlines()
                   if line.strip() and not line.startswith("#")]
    out = Path(args.out)
    work = out / "web-data"
    counts = split(Path(args.assets), set(first_names), work)
    package(args.packager, work / REST, "/assets", out, "tinyvet-rest", args.terser)
    package(args.packager, work / DOUBLE, "/assets/2x", out, "tinyvet-2x", args.terser)
    (work / "stamp").write_text(json.dumps(counts) + "\n")
    print(f"pack_page: {counts[FIRST]} files for the first screen, {counts[REST]} later,"
          f" {counts[DOUBLE]} in the 2x set")


def render_icons(svg, page):
    for name, size in ICONS.items():
        subprocess.run(["rsvg-convert", "-f", "png", "-w", str(size), "-h", str(size),
                        "-o", str(page / name), str(svg)], check=True)
    # favicon.ico: the 32 pixel PNG in an icon container, for browsers that ask for it anyway.
    png = (page / "favicon.png").read_bytes()
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 0, 0, 1, 32, len(png), 6 + 16)
    (page / "favicon.ico").write_bytes(header + entry + png)


def manifest():
    return {
        "name": "Tiny Vet",
        "short_name": "Tiny Vet",
        "description": "Five sick animals to treat, by touch.",
        "start_url": "tinyvet.html",
        "scope": "./",
        "display": "fullscreen",
        "display_override": ["fullscreen", "standalone"],
        "orientation": "portrait",
        "background_color": BACKGROUND,
        "theme_color": BACKGROUND,
        "icons": [
            {"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
        ],
    }


def version_of(page, html):
    """A hash of everything the page uses, the page's own text without its version."""
    digest = hashlib.sha256(BUILD_IN_HTML.sub("", SCRIPT_IN_HTML.sub("", html)).encode())
    for name in PAGE_FILES + DOUBLE_FILES + PLAIN_FILES:
        digest.update(name.encode() + b"\0" + (page / name).read_bytes())
    return digest.hexdigest()[:16]


def offline(args):
    page = Path(args.page)
    steady_uuid(page / "tinyvet.js", page / "tinyvet.data")  # the link's own package
    for name in PAGE_FILES + DOUBLE_FILES:
        if name.endswith(".js") and name not in LOADERS:
            minify(args.terser, page / name)
    render_icons(args.icon_svg, page)
    (page / "manifest.webmanifest").write_text(json.dumps(manifest(), indent=2) + "\n")
    html_path = page / "tinyvet.html"
    html = minify_inline(args.terser, html_path.read_text(), page / "tinyvet-inline.js")
    if not BUILD_IN_HTML.search(html) or not SCRIPT_IN_HTML.search(html):
        fail("tinyvet.html has no place for the build's version")
    build = version_of(page, html)
    html = BUILD_IN_HTML.sub(f"/*build*/'{build}'", html)
    html = SCRIPT_IN_HTML.sub(f'src="tinyvet.js?build={build}"', html)
    html_path.write_text(html)
    template = Path(args.worker).read_text()
    files = ["tinyvet.html"] + [f"{name}?build={build}" for name in PAGE_FILES] + PLAIN_FILES
    worker = (template.replace("@BUILD@", build)
              .replace("@FILES@", json.dumps(files))
              .replace("@DOUBLE_FILES@", json.dumps([f"{n}?build={build}" for n in DOUBLE_FILES])))
    (page / "sw.js").write_text(worker)
    minify(args.terser, page / "sw.js")
    print(f"pack_page: build {build}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    d = commands.add_parser("data")
    d.add_argument("--assets", required=True)
    d.add_argument("--first", required=True)
    d.add_argument("--out", required=True)
    d.add_argument("--packager", required=True)
    o = commands.add_parser("offline")
    o.add_argument("--page", required=True)
    o.add_argument("--icon-svg", required=True)
    o.add_argument("--worker", required=True, help="the service worker, with its blanks")
    for command in (d, o):
        command.add_argument("--terser", default="terser", help="the minifier (default: on PATH)")
    args = parser.parse_args()
    {"data": data, "offline": offline}[args.command](args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
