#!/usr/bin/python3
"""The page's mix, heard from the browser's private sound server and held to the window's figures.

    page_mix_test.py --page build/web --native build/default/tinyvet --out DIR
                     [--engine firefox|webkit|chromium] mix|stall|hidden

Each browser under test plays into a PulseAudio null sink of its own (tools/web/drivers/sound.py).
This case records that sink's monitor with parec while the page plays Level 1 by touch from the
session plan (tools/sessions/level1.json, as the level1 case does), then, on the page loaded
again, goes into Level 1 and turns the sound off with the music button. The capture is read the
way tools/measure/mix_capture.py reads the window's, against the game's own `audio: frame N:`
lines (?verbose=1), placed in time by the page's step count sampled at every animation frame:

  - no sample at full scale;
  - the scrub loop 7 to 11 dB over the music, heard in every quarter second while the sponge
    works and gone within 100 ms of its stop (the browser's own delay is found and taken off);
  - exact zeros from 0.3 s after the sound is turned off, and after the page has gone.

The stall case holds the page's thread, where the game's mixer runs, for 50 ms in five animation
frames while the title music plays: the sound goes on through each, with no dry render quantum
in the page's AudioWorklet (its own count) and no stretch of digital silence in the capture
longer than the music's own before the stalls. It prints the worklet's queue (what it holds
ahead of what plays) and the browser's delay after it. WebKitGTK's own output goes silent across
some stalls whatever feeds it (3 to 41 ms through the worklet with its queue never dry, 3 to 33
ms through the old ScriptProcessorNode), so there the capture's silence is printed, not judged.

The hidden case leaves the page's tab for another while the title music plays: the game's
frames stop, and the mixer gives the worklet nothing more, which plays silence (the music
held where it was); back on the page, the mixer goes on and the music plays. Where the
engine's protocol cannot hide a page (only Chromium's can here) it is skipped.

Skipped (exit 77) where the engine cannot start, where no sound server can run, or where the
engine plays into none (its sound never starts).
"""

import os
import sys
import time

import browser_test
from browser_test import (DOG_PICTURE, FRAME, MUSIC_BUTTON, PLAY_BUTTON, SESSIONS,
                          SETTINGS_BUTTON, Skipped, page_layout, phone, play_session,
                          wait_for_later_files, wait_settled, wait_steps)
from drivers import Failure
from drivers.sound import SoundServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "measure"))
import mix_capture  # noqa: E402

SINK = "nowhere.monitor"  # the sound server's null sink (drivers/sound.py)

# Samples [wall time in ms since the epoch, tinyvet.steps] at every animation frame, so a line
# of the game's log, which names its step, can be placed in time.
CLOCK = ("(() => { window.tinyvetClock = []; (function tick() {"
         " tinyvetClock.push([performance.timeOrigin + performance.now(), tinyvet.steps]);"
         " requestAnimationFrame(tick); })(); return true; })()")


def monotonic_offset():
    """What to add to a wall time (s since the epoch) to get time.monotonic()'s clock."""
    return time.monotonic() - time.time()


def page_events(browser):
    """The page's audio lines as mix_capture.audio_events gives the window's: (monotonic time,
    frame, what), each line placed at the first animation frame that had run its step."""
    clock = browser.js("tinyvetClock")
    lines = browser.js("tinyvet.out")
    offset = monotonic_offset()
    events, at = [], 0
    for text in lines:
        m = mix_capture.LINE.search(text)
        if not m:
            continue
        frame = int(m.group(1))
        while at < len(clock) - 1 and clock[at][1] < frame:
            at += 1
        if clock and clock[at][1] >= frame:
            events.append((clock[at][0] / 1000.0 + offset, frame, m.group(2)))
    return events


def start_page(browser, base):
    browser.navigate(base + f"/tinyvet.html?size={FRAME[0]}x{FRAME[1]}&verbose=1")
    browser.wait_for("the first frame", "tinyvet.firstFrameMs", timeout=90)
    wait_settled(browser, "main menu")
    wait_for_later_files(browser)
    browser.js(CLOCK)
    return page_layout(browser)


def leave_page(browser):
    """The page goes; the time it went (monotonic)."""
    browser.navigate("about:blank")
    gone = time.monotonic()
    time.sleep(1.5)  # what the sound chain still holds, and a second of silence after it
    return gone


def sound_ran(browser, report):
    try:
        browser.wait_for("the sound to start", "tinyvet.audio === 'running'", timeout=10)
    except Failure:
        raise Skipped(f"{browser.name} plays the page's sound into no device here (it stays"
                      f" {browser.js('tinyvet.audio')!r})")
    report.append("sound: ran, started by the first touch")


def recording(args):
    """parec on the browser's sound server's null sink, once it records (Skipped where it cannot)."""
    if args.sound is None:
        raise Skipped(f"no private sound server ({SoundServer.reason})")
    env = dict(os.environ, **args.sound.environment)
    recorder = mix_capture.Recorder(env, device=SINK)
    deadline = time.monotonic() + 10
    while recorder.first is None and recorder.proc.poll() is None and time.monotonic() < deadline:
        time.sleep(0.01)
    if recorder.first is None:
        recorder.stop()
        raise Skipped("parec records nothing from the sound server's null sink")
    return recorder


def test_mix(browser, base, args, report):
    import json
    with open(os.path.join(SESSIONS, "level1.json")) as f:
        plan = json.load(f)
    recorder = recording(args)
    try:
        phone(browser, args.ratio)

        # Level 1 played by touch.
        layout = start_page(browser, base)
        played_from = len(recorder.data) // 4
        play_session(browser, layout, plan, after_first=lambda: sound_ran(browser, report))
        browser.wait_for("Level 1's level-complete popup", "tinyvet.view === 'level 1 complete'",
                         timeout=30)
        wait_steps(browser, 90, "the popup's fanfare")
        level_events = page_events(browser)
        level_gone = leave_page(browser)
        level_to = len(recorder.data) // 4

        # The page again: into Level 1 and the sound turned off.
        layout = start_page(browser, base)
        off_from = len(recorder.data) // 4
        browser.tap(layout.page_point((600, 600)))  # the background: the sound starts
        sound_ran(browser, report)
        browser.tap(layout.page_point(PLAY_BUTTON))
        wait_settled(browser, "level select", steps_after=42)
        browser.tap(layout.page_point(DOG_PICTURE))
        wait_settled(browser, "level 1", steps_after=120)
        browser.tap(layout.page_point(SETTINGS_BUTTON))
        wait_settled(browser, "level 1", steps_after=40)
        browser.tap(layout.page_point(MUSIC_BUTTON))
        browser.wait_for("the music paused", "tinyvet.music === 'paused'", 5)
        wait_steps(browser, 180, "three seconds with the sound off")
        off_events = page_events(browser)
        off_gone = leave_page(browser)
    finally:
        samples = recorder.stop()
    origin = recorder.first

    def part(start, end):
        """The capture from frame `start` to `end`, with its origin."""
        return mix_capture.Capture(samples[start * 2:end * 2], origin + start / mix_capture.RATE)

    failures = []
    played = part(played_from, level_to)
    model = mix_capture.MusicModel(os.path.join(args.page, "assets", "news_intro.mp3"))
    level = mix_capture.read_play(played, level_events, level_gone, False, model)
    gaps = ", ".join(f"{f} {g:+.1f} dB" for f, g in level["gaps"].items()) or "-"
    music = f"{level['music_db']:.1f} dB" if level["music_db"] is not None else "-"
    judged = sum(1 for l in level["loops"] if l.get("judged") == "gone")
    delay = f"{level['delay'] * 1000:.0f} ms" if level["delay"] is not None else "-"
    report.append(f"level 1 by touch: {len(played.samples) / 2 / mix_capture.RATE:.1f} s captured,"
                  f" {level['clipped']} clipped samples, music {music}, loops over it {gaps};"
                  f" {len(level['loops'])} loops, {judged} judged gone within 100 ms; delay {delay};"
                  f" peak after the page went {level['after_quit_peak']}")
    failures += mix_capture.check(level)
    if level["music_db"] is None or "Mask.mp3" not in level["gaps"]:
        failures.append("the capture holds no stretch of the music alone and of the scrub loop"
                        " to compare")

    off = part(off_from, len(samples) // 2)
    muted = [t for t, _, what in off_events if what.startswith("effects volume 0.00")]
    if not muted:
        failures.append("the music button did not turn the sound off (no 'effects volume 0.00')")
    else:
        quiet = off.peak(muted[0] + 0.3, off_gone)
        silent_after = off.peak(off_gone + 0.3, off.origin + len(off.samples) / 2 / mix_capture.RATE)
        sounding = off.power(off.origin, muted[0])
        report.append(f"sound off: {off_gone - muted[0] - 0.3:.1f} s judged, peak {quiet};"
                      f" {off.clipped()} clipped samples; before it"
                      f" {mix_capture.db(sounding) if sounding else -120:.1f} dB")
        if off.clipped():
            failures.append(f"{off.clipped()} samples at full scale before the sound went off")
        if not sounding or mix_capture.db(sounding) < -60:
            failures.append("nothing was heard before the sound was turned off")
        if quiet > 0 or silent_after > 0:
            failures.append(f"with the sound off the page still sounds (peak {quiet}, after the"
                            f" page went {silent_after})")
    return failures


# Engines whose own output, after the page's audio, stops while the page's thread is held.
OUTPUT_STALLS = ("webkit",)
# How long the stalled frames hold the page's thread, and how many there are.
STALL_MS = 50
STALLS = 5
# Holds the page's thread in STALLS animation frames, 400 ms apart; tinyvetStalls gets each
# one's [start, end] in wall time (ms since the epoch).
STALL = ("(() => { window.tinyvetStalls = []; var left = %d; (function stall() {"
         " requestAnimationFrame(function () { var from = performance.now();"
         " while (performance.now() - from < %d) {}"
         " tinyvetStalls.push([performance.timeOrigin + from, performance.timeOrigin + performance.now()]);"
         " if (--left > 0) setTimeout(stall, 400); }); })(); return true; })()" % (STALLS, STALL_MS))


def longest_silence(capture, start, end):
    """The longest run of frames in [start, end) (monotonic s) with both channels exactly 0, in ms."""
    a = max(0, int((start - capture.origin) * mix_capture.RATE))
    b = min(len(capture.samples) // 2, int((end - capture.origin) * mix_capture.RATE))
    longest = run = 0
    samples = capture.samples
    for frame in range(a, b):
        if samples[2 * frame] == 0 and samples[2 * frame + 1] == 0:
            run += 1
            longest = max(longest, run)
        else:
            run = 0
    return longest * 1000.0 / mix_capture.RATE


def test_stall(browser, base, args, report):
    failures = []
    recorder = recording(args)
    try:
        phone(browser, args.ratio)
        layout = start_page(browser, base)
        browser.tap(layout.page_point((600, 600)))  # the sky: the sound starts with the music
        sound_ran(browser, report)
        sound = browser.wait_for("the sound's way out chosen",
                                 "tinyvet.sound().path !== 'starting' && tinyvet.sound()", 30)
        if sound["path"] != "worklet":
            failures.append(f"the sound plays through a {sound['path']}, not an AudioWorklet")
        wait_steps(browser, 120, "two seconds of the title music")
        queue = [browser.js("tinyvet.sound().queuedMs") for _ in range(20)]
        before = browser.js("tinyvet.sound()")
        calm_from = time.monotonic()
        wait_steps(browser, 120, "two more seconds, the music's own silences")
        calm_to = time.monotonic()
        browser.js(STALL)
        stalls = browser.wait_for("the stalled frames",
                                  f"tinyvetStalls.length === {STALLS} && tinyvetStalls", 30)
        wait_steps(browser, 30, "the sound after the last stall")
        after = browser.js("tinyvet.sound()")
        leave_page(browser)
    finally:
        samples = recorder.stop()
    capture = mix_capture.Capture(samples, recorder.first)
    offset = monotonic_offset()
    held = [(end - start) for start, end in stalls]
    first, last = stalls[0][0] / 1000.0 + offset, stalls[-1][1] / 1000.0 + offset
    # What the stalls could silence plays later by the queue and the browser's delay: up to 0.5 s.
    stalled = longest_silence(capture, first, last + 0.5)
    calm = longest_silence(capture, calm_from, calm_to)
    dry = (after["underruns"] - before["underruns"]) if sound["path"] == "worklet" else None
    queue.sort()
    report.append(f"sound through a {sound['path']}: queue {queue[0]:.0f} to {queue[-1]:.0f} ms"
                  f" (kept at {sound['depthMs']:.0f} ms), the browser's delay after it"
                  f" {sound['outputMs']:.0f} ms")
    report.append(f"{len(stalls)} frames held {min(held):.0f} to {max(held):.0f} ms: dry render"
                  f" quanta {dry if dry is not None else '-'}; longest digital silence"
                  f" {stalled:.1f} ms across the stalls, {calm:.1f} ms in the music before them")
    if dry:
        failures.append(f"the worklet ran dry for {dry} render quanta across the stalled frames")
    if browser.name in OUTPUT_STALLS:
        report.append(f"NOT CHECKED: the capture's silence in {browser.name}, whose own output"
                      " stops across some stalls of the page's thread whatever feeds it")
    elif stalled > max(calm, 1.0) + 0.5:
        failures.append(f"a gap of {stalled:.1f} ms of silence across the stalled frames (the"
                        f" music's own before them: {calm:.1f} ms)")
    return failures


def test_hidden(browser, base, args, report):
    browser.need("hide", "the case leaves the page's tab for another")
    failures = []
    phone(browser, args.ratio)
    layout = start_page(browser, base)
    browser.tap(layout.page_point((600, 600)))  # the sky: the sound starts with the music
    sound_ran(browser, report)
    browser.wait_for("the sound on its worklet", "tinyvet.sound().path === 'worklet'", 30)
    wait_steps(browser, 60, "a second of the title music")
    browser.hide()
    browser.wait_for("the page hidden", "document.visibilityState === 'hidden'", 10)
    held = browser.js("[tinyvet.sound(), tinyvet.steps]")
    # Three seconds of render quanta with nothing left to play: the mixer gave no more (a
    # browser may hold a hidden page's timers back for a second before it lets an audible one go).
    try:
        browser.wait_for("the worklet playing silence while the page is hidden",
                         f"tinyvet.sound().underruns > {held[0]['underruns'] + 1000}", 20)
    except Failure as e:
        failures.append(f"the sound went on while the page was hidden: {e}")
    hidden = browser.js("[tinyvet.sound(), tinyvet.steps]")
    browser.show()
    browser.wait_for("the page shown", "document.visibilityState === 'visible'", 10)
    browser.wait_for("the mixer going on", f"tinyvet.sound().sentMs > {hidden[0]['sentMs'] + 500}",
                     15)
    after = browser.js("[tinyvet.sound(), tinyvet.music, tinyvet.steps]")
    mixed = hidden[0]["sentMs"] - held[0]["sentMs"]
    report.append(f"hidden: {hidden[0]['playedMs'] - held[0]['playedMs']:.0f} ms played,"
                  f" {mixed:.0f} ms mixed, the game's steps {held[1]} to {hidden[1]}; shown"
                  f" again: the music {after[1]}, steps {after[2]}")
    if mixed > 150:
        failures.append(f"the mixer made {mixed:.0f} ms of sound while the page was hidden")
    if after[1] != "playing":
        failures.append(f"back on the page the music is {after[1]}, not playing")
    return failures


if __name__ == "__main__":
    sys.exit(browser_test.main({"mix": test_mix, "stall": test_stall, "hidden": test_hidden}))
