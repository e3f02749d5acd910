#!/usr/bin/env python3
"""Checks the preset options of ondrel-render from the outside, as a user runs them.

Usage: check_render_presets.py PATH_TO_ONDREL_RENDER
"""

import math
import struct
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

RENDER = None


def run(*args, cwd=None, timeout=None):
    return subprocess.run([str(RENDER), *args], capture_output=True, text=True, cwd=cwd, timeout=timeout)


def write_float_wav(path, samples, rate=48000):
    """A mono 32-bit float WAV file."""
    data = struct.pack("<%df" % len(samples), *samples)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 3, 1, rate,
                         rate * 4, 4, 32, b"data", len(data))
    path.write_bytes(header + data)


def read_float_wav(path):
    """The samples of the 32-bit float WAV files ondrel-render writes."""
    raw = path.read_bytes()
    position = 12
    while position + 8 <= len(raw):
        chunk, size = struct.unpack_from("<4sI", raw, position)
        if chunk == b"data":
            return struct.unpack_from("<%df" % (size // 4), raw, position + 8)
        position += 8 + size + (size & 1)
    raise AssertionError("no data chunk in %s" % path)


def parameters_after(*args):
    result = run(*args, "--list-params")
    assert result.returncode == 0, result.stderr
    return result.stdout


class ListPresets(unittest.TestCase):
    def test_lists_the_bank_in_order(self):
        result = run("--list-presets")
        self.assertEqual(result.returncode, 0)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 250)
        self.assertEqual(lines[0], "001 - Abyssal Drift")
        self.assertEqual(lines[4], "005 - Ondrel's Lair")
        self.assertEqual(lines[-1], "250 - Endless Maelstrom")


class FactoryPresets(unittest.TestCase):
    def test_name_forms_and_number_pick_the_same_preset(self):
        riptide = parameters_after("--preset", "Riptide")
        self.assertNotEqual(riptide, parameters_after())
        self.assertIn("2.50 Hz", riptide)
        for form in ("riptide", "RIPTIDE", "12", "012", "012 - Riptide"):
            self.assertEqual(parameters_after("--preset", form), riptide, form)

    def test_settings_apply_after_the_preset_whatever_the_order(self):
        for args in (["--preset", "5", "--set", "wet=10"], ["--set", "wet=10", "--preset", "5"]):
            listing = parameters_after(*args)
            self.assertRegex(listing, r"\nwet +Wet .* 10\.0 %\n", args)
            self.assertRegex(listing, r"\nlfoShape +LFO Shape .* Random\n", args)


class Errors(unittest.TestCase):
    def test_unknown_presets_and_foreign_files_fail_with_status_2(self):
        with tempfile.TemporaryDirectory() as scratch:
            folder = Path(scratch)
            (folder / "other.ondl").write_text('<PRESET wet="12"/>')
            (folder / "unknown-ids.ondl").write_text('<PARAMETERS><PARAM id="gain" value="1"/></PARAMETERS>')
            (folder / "text.ondl").write_text("wet = 12")
            (folder / "right-content.xml").write_text('<PARAMETERS wet="12"/>')
            cases = [
                ["--preset", "No Such Preset"], ["--preset", "0"], ["--preset", "251"],
                ["--preset", "99999999999999999999"], ["--preset", "Ripti"],
                ["--preset-file", str(folder / "missing.ondl")], ["--preset-file", str(folder)],
                ["--preset-file", str(folder / "other.ondl")], ["--preset-file", str(folder / "unknown-ids.ondl")],
                ["--preset-file", str(folder / "text.ondl")], ["--preset-file", str(folder / "right-content.xml")],
                ["--preset", "1", "--preset-file", str(folder / "other.ondl")],
                ["--save-preset", str(folder / "text.ondl" / "inside.ondl")],
            ]
            for args in cases:
                result = run(*args, "--list-params")
                self.assertEqual(result.returncode, 2, args)
                self.assertEqual(result.stdout, "", args)
                self.assertEqual(len(result.stderr.splitlines()), 1, args)


class HostileFiles(unittest.TestCase):
    def test_a_file_the_parser_cannot_survive_is_refused_at_once(self):
        with tempfile.TemporaryDirectory() as scratch:
            hostile = Path(scratch) / "pi.ondl"
            hostile.write_text('<PARAMETERS><?pi x?>text<PARAM id="mix" value="50"/></PARAMETERS>')
            result = run("--preset-file", str(hostile), "--list-params", timeout=10)
            self.assertEqual(result.returncode, 2)
            self.assertEqual(result.stdout, "")
            lines = result.stderr.splitlines()
            self.assertEqual(len(lines), 1, lines)
            self.assertIn(str(hostile), lines[0])
            self.assertIn("processing instruction", lines[0])

    def test_values_that_are_not_numbers_leave_their_parameters_and_the_sound_finite(self):
        with tempfile.TemporaryDirectory() as scratch:
            folder = Path(scratch)
            (folder / "nan.ondl").write_text('<PARAMETERS mix="nan" tone="inf" wet="12"/>')
            write_float_wav(folder / "in.wav", [math.sin(i * 0.05) * 0.5 for i in range(48000)])
            result = run("--preset-file", str(folder / "nan.ondl"), str(folder / "in.wav"),
                         str(folder / "out.wav"), timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            samples = read_float_wav(folder / "out.wav")
            self.assertTrue(samples)
            self.assertTrue(all(math.isfinite(x) for x in samples))
            self.assertEqual(parameters_after("--preset-file", str(folder / "nan.ondl")),
                             parameters_after("--set", "wet=12"))


class UserPresetFiles(unittest.TestCase):
    def test_saved_preset_loads_back_the_same_settings(self):
        with tempfile.TemporaryDirectory() as scratch:
            saved = run("--preset", "Riptide", "--set", "wet=12", "--save-preset", "Edit.take2", cwd=scratch)
            self.assertEqual(saved.returncode, 0, saved.stderr)
            written = Path(scratch) / "Edit.take2.ondl"
            self.assertTrue(written.is_file())
            self.assertNotIn("MIDI_MAPPINGS", written.read_text())
            self.assertEqual(parameters_after("--preset-file", str(written)),
                             parameters_after("--preset", "Riptide", "--set", "wet=12"))

    def test_factory_preset_copied_to_disk_loads(self):
        factory = Path(__file__).resolve().parents[2] / "resources" / "presets" / "005_Ondrels_Lair.ondl"
        with tempfile.TemporaryDirectory() as scratch:
            copy = Path(scratch) / "Lair.ondl"
            copy.write_bytes(factory.read_bytes())
            self.assertEqual(parameters_after("--preset-file", str(copy)), parameters_after("--preset", "5"))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    RENDER = Path(sys.argv[1]).resolve()
    unittest.main(argv=sys.argv[:1])
