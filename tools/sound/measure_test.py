#!/usr/bin/env python3
"""The loudness measure the sounds are set by (make_sounds.measure), on tones of known loudness.

A 997 Hz sine of amplitude A reads 20 log10(A) - 3.01 LUFS (the calibration of EBU R128). The
game plays every file at the level this measure set, so what it reads is what the mix is.

    python3 tools/sound/measure_test.py      (needs ffmpeg)
"""

import math
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import make_sounds  # noqa: E402

RATE = make_sounds.RATE
AMPLITUDE = 0.1
TONE_LUFS = 20 * math.log10(AMPLITUDE) - 3.01


def tone(seconds: float) -> list[float]:
    return [AMPLITUDE * math.sin(2 * math.pi * 997 * i / RATE) for i in range(int(seconds * RATE))]


def silence(seconds: float) -> list[float]:
    return [0.0] * int(seconds * RATE)


@unittest.skipUnless(shutil.which("ffmpeg"), "ffmpeg is not installed")
class Measure(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="tinyvet-measure-")
        self.tmp = make_sounds.Scratch(Path(self.folder.name))

    def tearDown(self):
        self.folder.cleanup()

    def level(self, samples, kind):
        return make_sounds.measure(self.tmp, samples, kind).level(kind)

    def test_the_silence_after_a_short_effect_does_not_count(self):
        # 0.3 s of tone fills three quarters of the 400 ms window, whatever silence follows.
        short = TONE_LUFS + 10 * math.log10(0.3 / 0.4)
        cases = [
            ("0.3 s of tone, then 1 s of silence", tone(0.3) + silence(1.0), short),
            ("the same tone, then 5 s of silence", tone(0.3) + silence(5.0), short),
            ("the same tone alone", tone(0.3), short),
            ("0.5 s of tone, then 1 s of silence", tone(0.5) + silence(1.0), TONE_LUFS),
            ("silence first, then 0.5 s of tone", silence(1.0) + tone(0.5), TONE_LUFS),
        ]
        for name, samples, want in cases:
            with self.subTest(name):
                self.assertAlmostEqual(self.level(samples, "once"), want, delta=0.15)

    def test_a_loop_reads_its_steady_level_and_the_music_leaves_its_silences_out(self):
        self.assertAlmostEqual(self.level(tone(1.0), "loop"), TONE_LUFS, delta=0.15)
        # Half as loud for half of each round: the loudest 3 s still hold some of the quiet part.
        uneven = tone(2.0) + [v * 0.5 for v in tone(2.0)]
        self.assertLess(self.level(uneven, "loop"), TONE_LUFS - 0.5)
        # A tune with a rest of silence: the silent blocks fall under the absolute gate.
        self.assertAlmostEqual(self.level(tone(8.0) + silence(2.0), "music"), TONE_LUFS,
                               delta=0.3)

    def test_the_true_peak_is_read_from_the_file(self):
        loud = make_sounds.measure(self.tmp, [v * 5 for v in tone(0.5)], "once")
        self.assertAlmostEqual(loud.true_peak, 20 * math.log10(5 * AMPLITUDE), delta=0.3)
        self.assertAlmostEqual(loud.peak, 20 * math.log10(5 * AMPLITUDE), delta=0.1)


if __name__ == "__main__":
    unittest.main()
