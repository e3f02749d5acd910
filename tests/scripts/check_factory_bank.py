#!/usr/bin/env python3
"""Checks the committed factory preset bank against the format and content it must have.

Usage: check_factory_bank.py RESOURCES_DIR GENERATOR_SCRIPT
"""

import importlib.util
import json
import re
import subprocess
import sys
import tempfile
import unittest
from collections import Counter
from pathlib import Path

RESOURCES = None
GENERATOR = None

EXPECTED_NAMES = None  # the bank's name table, taken from the generator that owns it

# Positions whose names other parts of the product rely on.
ANCHOR_NAMES = {1: "Abyssal Drift", 5: "Ondrel's Lair", 12: "Riptide", 215: "Serene Cradle",
                250: "Endless Maelstrom"}

# (id, decimals, low, high) in attribute order.
PARAMETERS = [
    ("on", False, 1, 1), ("input", True, 0, 0), ("mix", True, 80, 100), ("output", True, 0, 0),
    ("wavesMode", False, 0, 3), ("wavesRate", True, 0.05, 2.99), ("wavesDepth", True, 20, 85),
    ("wavesFeedback", True, 0, 80), ("wavesSpread", True, 30, 90), ("depth", True, 30, 92),
    ("resonance", True, 15, 55), ("slope", False, 0, 2), ("lfoShape", False, 0, 4),
    ("lfoRate", True, 0.03, 1.97), ("lfoDepth", True, 20, 70), ("spaceMode", False, 0, 5),
    ("preDelay", True, 0, 100), ("damp", True, 30, 80), ("tone", True, -60, 50), ("wet", True, 25, 70),
]

HAND_VOICED_ROWS = {
    1: "1, 0.00, 100.00, 0.00, 0, 0.15, 45.00, 25.00, 60.00, 80.00, 30.00, 2, 0, 0.10, 55.00, 4, 40.00, "
       "75.00, -30.00, 55.00",
    5: "1, 0.00, 100.00, 0.00, 0, 0.40, 65.00, 70.00, 55.00, 75.00, 50.00, 2, 4, 0.30, 65.00, 4, 50.00, "
       "70.00, -40.00, 55.00",
    12: "1, 0.00, 100.00, 0.00, 2, 2.50, 80.00, 50.00, 70.00, 50.00, 45.00, 1, 2, 0.60, 70.00, 2, 20.00, "
        "55.00, 0.00, 45.00",
    250: "1, 0.00, 90.00, 0.00, 1, 0.16, 32.00, 30.00, 71.00, 92.00, 43.00, 1, 0, 0.06, 36.00, 2, 10.00, "
         "52.00, -31.00, 61.00",
}

PRESET_PATTERN = re.compile(
    "<\\?xml version='1\\.0' encoding='UTF-8'\\?>\r\n<PARAMETERS"
    + "".join(' %s="(%s)"' % (pid, r"-?\d+\.\d\d" if decimals else r"\d+")
              for pid, decimals, _, _ in PARAMETERS)
    + " />\r\n")


def expected_file_name(position, name):
    return "%03d_%s.ondl" % (position, re.sub(r"[^A-Za-z0-9 ]", "", name).replace(" ", "_"))


def read_index(resources):
    return (resources / "presets.json").read_bytes()


def read_preset_texts(resources):
    folder = resources / "presets"
    return [(folder / expected_file_name(p, n)).read_bytes() for p, n in enumerate(EXPECTED_NAMES, start=1)]


def preset_values(data):
    match = PRESET_PATTERN.fullmatch(data.decode("utf-8"))
    return list(match.groups()) if match else None


class IndexFile(unittest.TestCase):
    def setUp(self):
        self.data = read_index(RESOURCES)

    def test_size_and_layout(self):
        self.assertEqual(len(self.data), 24467)
        text = self.data.decode("utf-8")
        self.assertNotIn("\r", text)
        self.assertTrue(text.startswith("[\n  {\n    \"index\": 0,"))
        self.assertTrue(text.endswith("\n]"))
        self.assertEqual(text, json.dumps(json.loads(text), indent=2, ensure_ascii=False))

    def test_names_keep_their_positions(self):
        self.assertEqual(len(EXPECTED_NAMES), 250)
        self.assertEqual(len(set(EXPECTED_NAMES)), 250)
        for position, name in ANCHOR_NAMES.items():
            self.assertEqual(EXPECTED_NAMES[position - 1], name)

    def test_entries_list_the_bank_in_order(self):
        entries = json.loads(self.data)
        self.assertEqual(len(entries), 250)
        for position, (entry, name) in enumerate(zip(entries, EXPECTED_NAMES), start=1):
            self.assertEqual(list(entry.keys()), ["index", "name", "filename"])
            self.assertEqual(entry, {"index": position - 1, "name": name,
                                     "filename": expected_file_name(position, name)})

    def test_file_name_rule_examples(self):
        entries = json.loads(self.data)
        self.assertEqual(entries[4]["filename"], "005_Ondrels_Lair.ondl")
        self.assertEqual(entries[0]["filename"], "001_Abyssal_Drift.ondl")
        self.assertEqual(entries[249]["filename"], "250_Endless_Maelstrom.ondl")


class PresetFiles(unittest.TestCase):
    def setUp(self):
        self.texts = read_preset_texts(RESOURCES)
        self.values = [preset_values(t) or [] for t in self.texts]

    def test_folder_holds_exactly_the_bank(self):
        on_disk = sorted(p.name for p in (RESOURCES / "presets").iterdir())
        self.assertEqual(on_disk, [expected_file_name(p, n) for p, n in enumerate(EXPECTED_NAMES, 1)])

    def test_every_file_has_the_exact_layout(self):
        for position, values in enumerate(self.values, start=1):
            self.assertIsNotNone(values, "preset %d does not match the preset layout" % position)

    def test_values_stay_within_bounds(self):
        for position, values in enumerate(self.values, start=1):
            for (pid, _, low, high), text in zip(PARAMETERS, values):
                self.assertTrue(low <= float(text) <= high, "preset %d: %s=%s" % (position, pid, text))

    def test_mix_uses_the_four_levels_and_is_full_in_146(self):
        mixes = Counter(values[2] for values in self.values)
        self.assertLessEqual(set(mixes), {"80.00", "85.00", "90.00", "100.00"})
        self.assertEqual(mixes["100.00"], 146)

    def test_sine_lfo_in_151(self):
        self.assertEqual(Counter(values[12] for values in self.values)["0"], 151)

    def test_hand_voiced_rows(self):
        for position, row in HAND_VOICED_ROWS.items():
            self.assertEqual(", ".join(self.values[position - 1]), row, "preset %d" % position)

    def test_sizes_and_the_single_largest_file(self):
        sizes = [len(t) for t in self.texts]
        self.assertEqual([p for p, s in enumerate(sizes, 1) if not 348 <= s <= 353], [])
        self.assertEqual([p for p, s in enumerate(sizes, 1) if s == 353], [215])
        self.assertEqual(sizes[4], 352)


class Generator(unittest.TestCase):
    def test_regenerating_reproduces_the_committed_bytes(self):
        with tempfile.TemporaryDirectory() as scratch:
            out = Path(scratch)
            subprocess.run([sys.executable, str(GENERATOR), "--out", str(out)], check=True)
            self.assertEqual(read_index(out), read_index(RESOURCES))
            self.assertEqual(read_preset_texts(out), read_preset_texts(RESOURCES))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    RESOURCES, GENERATOR = Path(sys.argv[1]), Path(sys.argv[2])
    location = importlib.util.spec_from_file_location("generate_factory_presets", GENERATOR)
    generator = importlib.util.module_from_spec(location)
    location.loader.exec_module(generator)
    EXPECTED_NAMES = generator.NAMES
    unittest.main(argv=sys.argv[:1])
