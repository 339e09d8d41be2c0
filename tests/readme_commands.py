#!/usr/bin/env python3
"""Runs every command in the README's code blocks that can run here, exactly as written.

  tests/readme_commands.py [REPO]          (ctest runs it on the default build)

Each command has one row in the table below: how it is run and what it must print or exit
with. A command in the README with no row, or a row whose command is no longer in the README,
fails the test, so a new or changed command cannot go unchecked. Commands run from the top of
the checkout through bash, so `~`, `$(nproc)` and `&&` mean what they mean to a reader; `~` is
a scratch home folder. Window commands run on SDL's dummy video driver until they have shown
the game for two seconds, then get SIGTERM (the way the desktop asks a program to close) and
must exit 0. What a command writes into the checkout (shots, dog.rec) is removed afterwards.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# kind: "run" (to its end), "window" (SIGTERM once shown), "probe" (a safe stand-in command),
# "skip" (with the reason). stdout: a regular expression the whole output must match.
ALL_LEVELS = "".join("level %d complete\n" % n for n in range(1, 6))
ROWS = [
    ("./play", dict(kind="window", stdout="")),
    ("./run-tests", dict(kind="skip", why="the whole suite, this test included")),
    ("./play --size 1080x1920", dict(kind="window", stdout="")),
    ("./play --headless --autoplay", dict(kind="run", stdout=re.escape(ALL_LEVELS))),
    ("./play --headless --autoplay=1 --screenshots shots",
     dict(kind="run", stdout="level 1 complete\n", writes=["shots/level1_complete.png"])),
    ("./play --seed 7", dict(kind="window", stdout="")),
    ("./play --kiosk", dict(kind="window", stdout="")),
    ("./play --web", dict(kind="skip", why="serves the web page until stopped; ./run-tests builds "
                                           "the page and plays it in a browser")),
    # A session recorded in the window, then played back three ways.
    ("./play --record dog.rec", dict(kind="window", stdout="", writes=["dog.rec"])),
    ("./play --headless --replay dog.rec", dict(kind="run", stdout="")),
    ("./play --replay dog.rec", dict(kind="run", stdout="", window=True)),
    ("./play --headless --replay dog.rec --screenshots shots",
     dict(kind="run", stdout="", writes=["shots/screen-01.png"])),
    ("tools/sessions/record.py tools/sessions/level2.json tests/replays/level2.rec",
     dict(kind="probe", probe="tools/sessions/record.py --help", stdout=r"(?s)usage: .*--display.*",
          why="it rewrites a committed recording over a minute of Xvfb and xdotool")),
    ("tools/measure/mix_capture.py build/default/tinyvet --autoplay 3 --verbose",
     dict(kind="probe", probe="tools/measure/mix_capture.py --help",
          stdout=r"(?s)usage: .*--autoplay.*--keep.*",
          why="it plays a level for half a minute on a private sound server; the sound-device "
              "tests run it")),
    ("tools/refresh-references.sh",
     dict(kind="skip", why="it rewrites the reference screenshots in the checkout")),
    ("cmake --install build/default --prefix ~/.local",
     dict(kind="run", stdout="(?s).*Installing: .*/\\.local/bin/tinyvet\n.*",
          home=[".local/bin/tinyvet", ".local/share/tinyvet/assets/MainScreen_bg.png",
                ".local/share/man/man6/tinyvet.6.gz"])),
    ("(cd build/default && cpack -G DEB)",
     dict(kind="run", stdout=r"(?s).*package: .*/build/default/tinyvet_[0-9.]+_amd64\.deb "
                             r"generated\.\n")),
    ("apt-get build-dep ./",
     dict(kind="skip", why="installs packages as root; ./play and ./run-tests install the same")),
    ("dpkg-buildpackage -us -uc",
     dict(kind="skip", why="a whole package build, written beside the checkout; ./run-tests "
                           "builds it in build/source-package with tools/source-package.sh")),
    ("tools/source-package.sh",
     dict(kind="skip", why="two whole package builds and the autopkgtest; ./run-tests runs it")),
    ('cmake --preset default && cmake --build --preset default -j"$(nproc)" && '
     'ctest --preset default', dict(kind="skip", why="the build and the suite this test is in")),
    ('cmake --preset sanitize && cmake --build --preset sanitize -j"$(nproc)" && '
     'ctest --preset sanitize', dict(kind="skip", why="a whole build and suite; ./run-tests")),
    ('cmake --preset sanitize-clang && cmake --build --preset sanitize-clang -j"$(nproc)" && '
     'ctest --preset sanitize-clang', dict(kind="skip", why="a whole build and suite; ./run-tests")),
    ('cmake --preset fuzz && cmake --build --preset fuzz -j"$(nproc)" && ctest --preset fuzz',
     dict(kind="skip", why="a whole build and suite; ./run-tests")),
    ("TINYVET_MONKEY_EVENTS=1000000 TINYVET_MONKEY_SEEDS=1,2,3,4 "
     "build/sanitize-clang/tests/monkey_test",
     dict(kind="skip", why="the long run, some minutes a seed; ./run-tests plays 50,000 events")),
    ('cmake --preset fuzz && cmake --build --preset fuzz -j"$(nproc)"',
     dict(kind="skip", why="the fuzz build; ./run-tests makes it")),
    ("tests/fuzz/run-fuzzer build/fuzz/tests/fuzz/particle_config_fuzz build/fuzz/assets "
     "'*.plist' build/fuzz/fuzz-corpus/particles 3600",
     dict(kind="probe", needs="build/fuzz/tests/fuzz/particle_config_fuzz",
          probe="tests/fuzz/run-fuzzer build/fuzz/tests/fuzz/particle_config_fuzz "
                "build/fuzz/assets '*.plist' build/fuzz/fuzz-corpus/particles 2",
          stdout="", why="an hour; run for two seconds instead")),
    ("tests/fuzz/run-fuzzer build/fuzz/tests/fuzz/png_size_fuzz build/fuzz/assets '*.png' "
     "build/fuzz/fuzz-corpus/png 3600",
     dict(kind="probe", needs="build/fuzz/tests/fuzz/png_size_fuzz",
          probe="tests/fuzz/run-fuzzer build/fuzz/tests/fuzz/png_size_fuzz build/fuzz/assets "
                "'*.png' build/fuzz/fuzz-corpus/png 2",
          stdout="", why="an hour; run for two seconds instead")),
]


def readme_commands(path):
    """The commands of every code block, one per line, without their trailing comments."""
    commands, block = [], False
    for line in open(path, encoding="utf-8"):
        if line.startswith("```"):
            block = not block
            continue
        if not block:
            continue
        command = re.sub(r"(^|\s+)#.*$", "", line.rstrip("\n")).strip()
        if command:
            commands.append(command)
    return commands


def is_program_shown(pid):
    """True once the process is the game itself (./play has exec'd it after the build)."""
    try:
        return os.readlink("/proc/%d/exe" % pid).endswith("/tinyvet")
    except OSError:
        return False


def run_window(command, env, repo):
    game = subprocess.Popen(["bash", "-c", command], cwd=repo, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, start_new_session=True)
    deadline = time.monotonic() + 600
    while not is_program_shown(game.pid) and game.poll() is None:
        if time.monotonic() > deadline:
            break
        time.sleep(0.1)
    if game.poll() is None:
        time.sleep(2.0)
        os.killpg(game.pid, signal.SIGTERM)
    out, err = game.communicate(timeout=60)
    return game.returncode, out, err


def main():
    repo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    written = set(readme_commands(os.path.join(repo, "README.md")))
    table = {command for command, _ in ROWS}
    faults = ["README command with no row in tests/readme_commands.py: " + c
              for c in sorted(written - table)]
    faults += ["row for a command the README no longer has: " + c for c in sorted(table - written)]

    home = tempfile.mkdtemp(prefix="tinyvet-readme-home-")
    left_behind = set()
    try:
        for command, row in ROWS:
            if command not in written:
                continue
            kind = row["kind"]
            if kind == "skip" or (kind == "probe" and not os.path.exists(
                    os.path.join(repo, row.get("needs", "")))):
                print("skip: %s (%s)" % (command, row["why"] if kind == "skip" else
                                         "needs " + row["needs"]))
                continue
            for path in row.get("writes", []):
                top = path.split("/")[0]
                if not os.path.exists(os.path.join(repo, top)):
                    left_behind.add(top)
            env = dict(os.environ, HOME=home, SDL_AUDIODRIVER="dummy")
            env.pop("TINYVET_ASSET_DIR", None)
            if kind == "window" or row.get("window"):
                env["SDL_VIDEODRIVER"] = "dummy"
            run = row.get("probe", command)
            started = time.monotonic()
            if kind == "window":
                status, out, err = run_window(run, env, repo)
            else:
                done = subprocess.run(["bash", "-c", run], cwd=repo, env=env,
                                      capture_output=True, text=True, timeout=900)
                status, out, err = done.returncode, done.stdout, done.stderr
            took = time.monotonic() - started
            fault = None
            if status != 0:
                fault = "exit %d" % status
            elif not re.fullmatch(row["stdout"], out):
                fault = "stdout does not match %r" % row["stdout"]
            for path in row.get("writes", []):
                if not fault and not os.path.exists(os.path.join(repo, path)):
                    fault = "no %s" % path
            for path in row.get("home", []):
                if not fault and not os.path.exists(os.path.join(home, path)):
                    fault = "no ~/%s" % path
            print("%s: %s (%.1f s)%s" % ("FAIL" if fault else "ok", run, took,
                                         " " + fault if fault else ""))
            if fault:
                faults.append("%s: %s\n--- stdout\n%s--- stderr\n%s" % (run, fault, out,
                                                                        err[-4000:]))
    finally:
        shutil.rmtree(home, ignore_errors=True)
        for top in left_behind:
            path = os.path.join(repo, top)
            if os.path.isdir(path):
                shutil.rmtree(path, ignore_errors=True)
            elif os.path.exists(path):
                os.remove(path)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
