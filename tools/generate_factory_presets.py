#!/usr/bin/env python3
"""Writes the factory preset bank: resources/presets.json and resources/presets/NNN_Name.ondl.

Every preset is voiced from the words of its name. Each word carries a few
character traits (how dark, how large, how restless ...); the traits of a
name are summed, and each parameter is a simple function of those traits plus
a small seeded variation, so that two presets sharing a word sound related but
not identical. A handful of presets are voiced by hand and kept exactly.

The output is deterministic: running the script again rewrites the same bytes.

Usage: tools/generate_factory_presets.py [--out RESOURCES_DIR]
"""

import argparse
import hashlib
import json
import math
import re
from pathlib import Path

NAMES = [
    "Abyssal Drift", "Shallow Current", "Deep Trench", "Sunken Cathedral", "Ondrel's Lair",
    "Tidal Pull", "Under Ice", "Whale Song", "Murky Depths", "Surface Shimmer", "Slow Sinking",
    "Riptide", "Nautical Chamber", "Boundless Bloom", "Nautical Vigil", "Cresting Grotto",
    "Primal Tomb", "Yawning Trench", "Sacred Garden", "Gentle Requiem", "Drowned Chamber",
    "Sacred Trench", "Ebbing Fathom", "Pearl Song", "Floating Throne", "Slow Column",
    "Liquid Sound", "Moonlit Current", "Rippling Hollow", "Sunken Pull", "Cold Slumber",
    "Vast Descent", "Icy Column", "Submerged Sound", "Rippling Breath", "Rippling Veil",
    "Phantom Reef", "Floating Cathedral", "Bitter Palace", "Hollow Sanctuary", "Abyssal Chasm",
    "Weeping Maelstrom", "Drowned Fathom", "Nautical Wave", "Slow Chime", "Submerged Palace",
    "Emerald Lagoon", "Sunken Lullaby", "Abyssal Wake", "Ebbing Wake", "Turbulent Dream",
    "Tidal Mist", "Nocturnal Fathom", "Glacial Cathedral", "Shrouded Reef", "Lost Gulf",
    "Stormy Garden", "Pearl Ridge", "Starless Descent", "Sunken Lagoon", "Turbulent Halls",
    "Starless Cradle", "Glacial Chant", "Phantom Tomb", "Cavernous Grotto", "Distant Lair",
    "Restless Nautilus", "Shallow Column", "Distant Fathom", "Bitter Vortex", "Misty Palace",
    "Weeping Veil", "Shallow Crypt", "Molten Bloom", "Midnight Descent", "Cresting Pulse",
    "Somber Surge", "Shallow Void", "Crystal Breath", "Fathomless Maelstrom", "Serene Trench",
    "Yawning Surge", "Bottomless Throne", "Primal Breath", "Nautical Shoals", "Nautical Temple",
    "Midnight Cathedral", "Shallow Chant", "Echoing Mist", "Hidden Shoals", "Echoing Cavern",
    "Shallow Lagoon", "Vast Song", "Pearl Bloom", "Midnight Cradle", "Wandering Slumber",
    "Echoing Column", "Sapphire Strait", "Buried Grotto", "Distant Veil", "Ancient Undertow",
    "Turbulent Drift", "Deep Cathedral", "Sapphire Undertow", "Buried Maelstrom", "Echoing Echo",
    "Oceanic Void", "Tidal Lair", "Secret Sound", "Boundless Crypt", "Turbulent Lagoon",
    "Shallow Basin", "Emerald Throne", "Windless Palace", "Echoing Sanctuary", "Nocturnal Strait",
    "Hollow Bell", "Echoing Current", "Buried Nautilus", "Windless Temple", "Wandering Fathom",
    "Yawning Nadir", "Drowned Hymn", "Nautical Cradle", "Serene Ridge", "Starless Lullaby",
    "Murky Whirlpool", "Vast Grotto", "Crystal Vortex", "Twilight Swell", "Endless Strait",
    "Oceanic Whisper", "Murky Swell", "Phantom Passage", "Yawning Cavern", "Primal Pulse",
    "Fathomless Sound", "Bottomless Grotto", "Sapphire Grotto", "Velvet Slumber",
    "Nocturnal Wave", "Molten Gulf", "Whispering Halls", "Phantom Bloom", "Submerged Abyss",
    "Restless Gulf", "Whispering Maelstrom", "Shrouded Nautilus", "Ebbing Wave", "Nautical Pulse",
    "Turbulent Swell", "Cavernous Plume", "Yawning Sanctuary", "Bitter Chamber",
    "Twilight Passage", "Twilight Surge", "Hollow Surge", "Turbulent Basin", "Bitter Echo",
    "Secret Passage", "Liquid Veil", "Shallow Pulse", "Ghostly Drift", "Ancient Pull",
    "Silent Passage", "Whispering Undertow", "Cresting Chamber", "Sapphire Pull", "Twilight Song",
    "Boundless Void", "Dark Trench", "Cold Hymn", "Bottomless Drift", "Velvet Breath",
    "Windless Abyss", "Moonlit Expanse", "Lost Void", "Vast Lagoon", "Ghostly Cathedral",
    "Serene Sanctuary", "Dark Bell", "Moonlit Maelstrom", "Secret Dirge", "Slow Bell",
    "Drifting Surge", "Wandering Current", "Oceanic Whirlpool", "Drifting Trench", "Murky Bell",
    "Oceanic Breath", "Yawning Vigil", "Rippling Strait", "Coral Echo", "Slow Hymn",
    "Turbulent Bloom", "Drowned Lagoon", "Floating Ridge", "Echoing Wave", "Sacred Column",
    "Molten Lair", "Serene Current", "Bottomless Wave", "Glacial Breath", "Glacial Bell",
    "Wandering Basin", "Phantom Depths", "Moonlit Dirge", "Misty Hymn", "Nocturnal Descent",
    "Velvet Halls", "Nautical Strait", "Stormy Nadir", "Lost Column", "Distant Dirge",
    "Serene Cradle", "Shrouded Requiem", "Ebbing Descent", "Tidal Cathedral", "Icy Lair",
    "Misty Undertow", "Frozen Sanctuary", "Gentle Breath", "Shrouded Column", "Echoing Maelstrom",
    "Slow Chant", "Dark Chamber", "Boundless Chamber", "Cold Vortex", "Weeping Undertow",
    "Ebbing Vortex", "Emerald Swell", "Windless Crypt", "Sunken Palace", "Drifting Bell",
    "Flowing Trench", "Restless Lullaby", "Slow Void", "Glacial Strait", "Frozen Plume",
    "Whispering Vortex", "Murky Vortex", "Drowned Drift", "Restless Current", "Somber Slumber",
    "Oceanic Dirge", "Turbulent Pulse", "Twilight Pull", "Shrouded Maelstrom", "Shrouded Lagoon",
    "Endless Maelstrom",
]

# Attribute order of a preset file; True marks values written with two decimals.
PARAMETERS = [
    ("on", False), ("input", True), ("mix", True), ("output", True),
    ("wavesMode", False), ("wavesRate", True), ("wavesDepth", True), ("wavesFeedback", True),
    ("wavesSpread", True), ("depth", True), ("resonance", True), ("slope", False),
    ("lfoShape", False), ("lfoRate", True), ("lfoDepth", True), ("spaceMode", False),
    ("preDelay", True), ("damp", True), ("tone", True), ("wet", True),
]
PARAMETER_IDS = [pid for pid, _ in PARAMETERS]

SINE, TRIANGLE, SAW, SQUARE, RANDOM = range(5)

# Hand-voiced presets by 1-based position, values in attribute order. The
# Serene Cradle carries the bank's longest pre-delay: a slow rocking sound
# placed far back in a very long space.
HAND_VOICED = {
    1: [1, 0, 100, 0, 0, 0.15, 45, 25, 60, 80, 30, 2, 0, 0.10, 55, 4, 40, 75, -30, 55],
    5: [1, 0, 100, 0, 0, 0.40, 65, 70, 55, 75, 50, 2, 4, 0.30, 65, 4, 50, 70, -40, 55],
    12: [1, 0, 100, 0, 2, 2.50, 80, 50, 70, 50, 45, 1, 2, 0.60, 70, 2, 20, 55, 0, 45],
    215: [1, 0, 100, 0, 2, 0.12, 38, 14, 66, 70, 24, 1, 0, 0.07, 58, 5, 100, 64, -18, 60],
    250: [1, 0, 90, 0, 1, 0.16, 32, 30, 71, 92, 43, 1, 0, 0.06, 36, 2, 10, 52, -31, 61],
}

# How many presets of the bank run fully wet, and how many sweep with a sine.
FULLY_WET_COUNT = 146
SINE_LFO_COUNT = 151

# Generated presets stay below the hand-voiced pre-delay maximum, which keeps
# the Serene Cradle the one preset whose values all take their widest text.
GENERATED_PRE_DELAY_MAX = 95

# From a waves feedback of about 52.6 % the resonator rings on by itself after the music stops.
# Generated presets stay at or below 48 %, where its ring falls by 60 dB within about a second even at
# the deepest tuning: well inside the shortest hall's tail. (Ondrel's Lair, voiced by hand, drones on
# purpose.)
GENERATED_FEEDBACK_MAX = 48

# Character traits, each summed over the words of a name and limited to -1 .. 1:
#   dark     low cutoff, steep slope, dull tone, heavy damping (negative: bright)
#   size     long reverb mode, pre-delay, more wet signal (negative: close, small)
#   motion   fast and strong waves and LFO (negative: still)
#   ring     resonant, tonal, bell-like
#   restless irregular movement: a random or square LFO
#   haze     blurred and damped, further away
#   sway     deep, slow LFO and waves swing
#   width    wide stereo spread (negative: narrow)
WORD_TRAITS = {
    # Adjectives
    "Abyssal": dict(dark=1.0, size=0.7, motion=-0.3, haze=0.3),
    "Ancient": dict(dark=0.4, size=0.5, motion=-0.4, ring=0.2),
    "Bitter": dict(dark=-0.2, size=-0.3, motion=0.3, ring=0.6, restless=0.3),
    "Bottomless": dict(dark=0.9, size=0.8, motion=-0.2),
    "Boundless": dict(dark=0.1, size=1.0, width=1.0),
    "Buried": dict(dark=0.8, size=-0.3, motion=-0.3, haze=0.6),
    "Cavernous": dict(dark=0.4, size=0.8, ring=0.3),
    "Cold": dict(dark=-0.3, motion=-0.4, ring=0.3, haze=-0.4),
    "Cresting": dict(dark=-0.5, motion=0.6, sway=0.4),
    "Crystal": dict(dark=-0.8, ring=0.8, haze=-0.6),
    "Dark": dict(dark=0.9, haze=0.3),
    "Deep": dict(dark=1.0, size=0.7),
    "Distant": dict(dark=0.3, size=0.6, haze=0.5),
    "Drifting": dict(motion=-0.2, sway=0.6, restless=0.2),
    "Drowned": dict(dark=0.8, size=0.2, haze=0.6),
    "Ebbing": dict(dark=0.1, motion=0.2, sway=0.7),
    "Echoing": dict(size=0.8, ring=0.4),
    "Emerald": dict(dark=-0.3, ring=0.3, haze=-0.2),
    "Endless": dict(size=1.0, motion=-0.1, width=0.6),
    "Fathomless": dict(dark=1.0, size=0.9),
    "Floating": dict(dark=-0.5, size=0.2, motion=-0.3, sway=0.5),
    "Flowing": dict(motion=0.4, sway=0.4),
    "Frozen": dict(dark=-0.3, motion=-0.9, ring=0.4, haze=-0.4),
    "Gentle": dict(dark=-0.2, motion=-0.6, ring=-0.3, sway=0.3),
    "Ghostly": dict(size=0.6, motion=-0.2, haze=0.7, restless=0.3),
    "Glacial": dict(dark=-0.2, size=0.5, motion=-0.8, ring=0.4),
    "Hidden": dict(dark=0.5, size=-0.3, haze=0.5),
    "Hollow": dict(size=0.3, ring=0.6, haze=-0.2),
    "Icy": dict(dark=-0.6, motion=-0.5, ring=0.5),
    "Liquid": dict(dark=-0.1, motion=0.3, sway=0.5),
    "Lost": dict(size=0.6, haze=0.6, restless=0.2),
    "Midnight": dict(dark=0.8),
    "Misty": dict(dark=0.2, haze=0.9),
    "Molten": dict(dark=0.3, motion=0.3, ring=0.4),
    "Moonlit": dict(dark=0.2, motion=-0.4, ring=0.3, haze=-0.2),
    "Murky": dict(dark=0.7, haze=1.0),
    "Nautical": dict(motion=0.3, sway=0.3),
    "Nocturnal": dict(dark=0.7, motion=-0.2),
    "Oceanic": dict(size=0.8, motion=0.3, width=0.6),
    "Ondrel's": dict(dark=0.7, restless=1.0),
    "Phantom": dict(size=0.4, haze=0.6, restless=0.6),
    "Primal": dict(dark=0.5, motion=0.5, ring=0.2),
    "Restless": dict(motion=0.6, restless=1.0),
    "Rippling": dict(dark=-0.4, motion=0.5, sway=0.3),
    "Sacred": dict(size=0.8, motion=-0.4, ring=0.5),
    "Sapphire": dict(dark=-0.4, ring=0.5),
    "Secret": dict(dark=0.4, size=-0.4, haze=0.4),
    "Serene": dict(size=0.4, motion=-0.8, haze=-0.2),
    "Shallow": dict(dark=-1.0, size=-0.6),
    "Shrouded": dict(dark=0.5, haze=0.9),
    "Silent": dict(motion=-0.9, haze=0.5),
    "Slow": dict(motion=-1.0),
    "Somber": dict(dark=0.6, motion=-0.5),
    "Starless": dict(dark=0.9, size=0.5),
    "Stormy": dict(motion=1.0, restless=1.0),
    "Submerged": dict(dark=0.6, haze=0.4),
    "Sunken": dict(dark=0.7, size=0.2),
    "Surface": dict(dark=-1.0, size=-0.5, motion=0.2),
    "Tidal": dict(motion=0.6, sway=0.6),
    "Turbulent": dict(motion=1.0, restless=1.0),
    "Twilight": dict(dark=0.4, haze=0.3),
    "Under": dict(dark=0.6, haze=0.5),
    "Vast": dict(size=1.0, width=0.8),
    "Velvet": dict(dark=0.4, motion=-0.5, ring=-0.3, haze=0.3),
    "Wandering": dict(motion=0.2, sway=0.4, restless=0.7),
    "Weeping": dict(dark=0.3, motion=0.1, ring=0.3, sway=0.4),
    "Whale": dict(dark=0.5, size=0.7, motion=-0.3, ring=0.6),
    "Whispering": dict(dark=-0.1, motion=-0.3, ring=-0.4, haze=0.7),
    "Windless": dict(motion=-1.0),
    "Yawning": dict(dark=0.5, size=0.9, motion=-0.3),
    "Coral": dict(dark=-0.5, motion=0.1, ring=0.2),
    "Pearl": dict(dark=-0.6, ring=0.5, haze=-0.4),
    # Nouns
    "Abyss": dict(dark=1.0, size=0.7),
    "Basin": dict(size=0.2, motion=-0.3),
    "Bell": dict(size=0.3, ring=1.0),
    "Bloom": dict(dark=-0.3, size=0.4, motion=0.1, width=0.5),
    "Breath": dict(motion=-0.1, sway=0.8),
    "Cathedral": dict(size=1.0, ring=0.3),
    "Cavern": dict(dark=0.3, size=0.8, ring=0.3),
    "Chamber": dict(size=-0.2, ring=0.4),
    "Chant": dict(size=0.5, motion=-0.3, ring=0.8),
    "Chasm": dict(dark=0.8, size=0.8),
    "Chime": dict(dark=-0.6, ring=1.0),
    "Column": dict(size=0.2, ring=0.5, width=-0.6),
    "Cradle": dict(size=-0.2, motion=-0.5, sway=0.7),
    "Crypt": dict(dark=0.6, size=-0.2, ring=0.4, width=-0.3),
    "Current": dict(motion=0.6, sway=0.3),
    "Depths": dict(dark=1.0, size=0.4),
    "Descent": dict(dark=0.7, motion=0.2, sway=0.5),
    "Dirge": dict(dark=0.6, motion=-0.6, ring=0.4),
    "Dream": dict(motion=-0.3, haze=0.7, sway=0.6, restless=0.3),
    "Drift": dict(motion=-0.2, sway=0.6),
    "Echo": dict(size=0.6, ring=0.2),
    "Expanse": dict(size=1.0, width=1.0),
    "Fathom": dict(dark=0.6, size=0.4),
    "Garden": dict(dark=-0.4, motion=0.1, sway=0.3),
    "Grotto": dict(dark=0.2, size=0.3, ring=0.5),
    "Gulf": dict(size=0.7, motion=0.3, width=0.5),
    "Halls": dict(size=1.0, ring=0.2),
    "Hymn": dict(size=0.6, motion=-0.5, ring=0.8),
    "Ice": dict(dark=-0.5, motion=-0.6, ring=0.5),
    "Lagoon": dict(dark=-0.5, motion=-0.2),
    "Lair": dict(dark=0.6, size=-0.1, restless=0.3),
    "Lullaby": dict(dark=0.2, motion=-0.8, sway=0.6),
    "Maelstrom": dict(motion=1.0, restless=0.5),
    "Mist": dict(haze=1.0),
    "Nadir": dict(dark=1.0),
    "Nautilus": dict(size=0.1, ring=0.6),
    "Palace": dict(size=0.8, ring=0.2),
    "Passage": dict(motion=0.2, sway=0.5, width=-0.4),
    "Plume": dict(motion=0.4, haze=0.4),
    "Pull": dict(motion=0.5, sway=0.7),
    "Pulse": dict(motion=0.6, restless=0.6),
    "Reef": dict(dark=-0.3, motion=0.2, ring=0.3),
    "Requiem": dict(dark=0.6, size=0.8, motion=-0.6, ring=0.3),
    "Ridge": dict(dark=-0.2, ring=0.2),
    "Riptide": dict(dark=-0.3, motion=1.0, restless=0.4),
    "Sanctuary": dict(size=0.7, motion=-0.5),
    "Shimmer": dict(dark=-1.0, size=-0.3, motion=0.3, ring=0.6),
    "Shoals": dict(dark=-0.8, size=-0.5, motion=0.3),
    "Sinking": dict(dark=0.6, motion=-0.4, sway=0.6),
    "Slumber": dict(motion=-0.8, haze=0.5, sway=0.4),
    "Song": dict(ring=0.7, sway=0.4),
    "Sound": dict(ring=0.3),
    "Strait": dict(size=-0.3, motion=0.4, width=-0.8),
    "Surge": dict(motion=0.9, restless=0.3),
    "Swell": dict(motion=0.5, sway=0.8),
    "Temple": dict(size=0.8, ring=0.3),
    "Throne": dict(dark=0.3, size=0.6, ring=0.2),
    "Tomb": dict(dark=0.7, size=-0.2, motion=-0.7, haze=0.4),
    "Trench": dict(dark=1.0, size=0.7),
    "Undertow": dict(dark=0.5, motion=0.6, sway=0.6),
    "Veil": dict(haze=0.8),
    "Vigil": dict(size=0.3, motion=-0.7, ring=0.3),
    "Void": dict(dark=0.6, size=1.0, motion=-0.4, haze=0.3),
    "Vortex": dict(motion=0.9, ring=0.3, restless=0.4),
    "Wake": dict(motion=0.4, sway=0.3),
    "Wave": dict(motion=0.5, sway=0.6),
    "Whirlpool": dict(motion=1.0, ring=0.3, restless=0.4),
    "Whisper": dict(dark=-0.2, ring=-0.4, haze=0.8),
}

# LFO shape a word asks for once its preset is among the moving ones: the
# restless words stutter (random) or chop (square), pulling words drag with a
# saw, swaying words rock with a triangle. An earlier word of the name wins.
WORD_SHAPES = {
    "Turbulent": RANDOM, "Restless": RANDOM, "Ondrel's": RANDOM, "Phantom": RANDOM,
    "Wandering": RANDOM, "Maelstrom": RANDOM, "Dream": RANDOM,
    "Stormy": SQUARE, "Pulse": SQUARE, "Bitter": SQUARE, "Chime": SQUARE, "Bell": SQUARE,
    "Pull": SAW, "Undertow": SAW, "Current": SAW, "Descent": SAW, "Sinking": SAW, "Surge": SAW,
    "Riptide": SAW, "Vortex": SAW, "Whirlpool": SAW, "Plume": SAW,
    "Swell": TRIANGLE, "Wave": TRIANGLE, "Tidal": TRIANGLE, "Breath": TRIANGLE,
    "Cradle": TRIANGLE, "Lullaby": TRIANGLE, "Drift": TRIANGLE, "Ebbing": TRIANGLE,
    "Rippling": TRIANGLE, "Floating": TRIANGLE,
}

TRAITS = ("dark", "size", "motion", "ring", "restless", "haze", "sway", "width")

SEED = "ondrel-factory-bank-1"


def clamp(value, low, high):
    return max(low, min(high, value))


def jitter(position, key):
    """Seeded variation in -1 .. 1, fixed for a preset position and a purpose."""
    digest = hashlib.sha256(f"{SEED}:{position}:{key}".encode()).digest()
    return int.from_bytes(digest[:8], "big") / float(1 << 64) * 2.0 - 1.0


def traits_of(name):
    totals = dict.fromkeys(TRAITS, 0.0)
    for word in name.split():
        for trait, amount in WORD_TRAITS[word].items():
            totals[trait] += amount
    return {trait: clamp(total, -1.0, 1.0) for trait, total in totals.items()}


def percent(value, low, high):
    return float(clamp(round(value), low, high))


def hertz(value, low, high):
    return clamp(round(value, 2), low, high)


def choice(value, last):
    return int(clamp(round(value), 0, last))


def swing_rate(base_hz, motion):
    """A rate that climbs steeply with motion but slows down more gently, so the
    stillest presets keep a perceptible swing instead of all freezing at one floor."""
    return base_hz * math.exp((1.9 if motion > 0 else 1.3) * motion)


def voice(position, name):
    """Parameter values of a generated preset, before the bank-wide mix and LFO choices."""
    t = traits_of(name)
    j = lambda key: jitter(position, key)
    dark, size, motion, ring = t["dark"], t["size"], t["motion"], t["ring"]
    haze, sway = t["haze"], t["sway"]
    width = clamp(t["width"] + 0.4 * size, -1.0, 1.0)
    return {
        "on": 1,
        "input": 0.0,
        "mix": 100.0,
        "output": 0.0,
        "wavesMode": choice(1.5 - 1.6 * dark + 0.4 * j("wavesMode"), 3),
        "wavesRate": hertz(swing_rate(0.35, motion) * (1.0 + 0.15 * j("wavesRate")), 0.05, 2.99),
        "wavesDepth": percent(48 + 22 * motion + 8 * sway + 6 * j("wavesDepth"), 20, 85),
        "wavesFeedback": percent(26 + 30 * motion + 20 * ring + 6 * j("wavesFeedback"), 0, GENERATED_FEEDBACK_MAX),
        "wavesSpread": percent(58 + 20 * width + 8 * motion + 5 * j("wavesSpread"), 30, 90),
        "depth": percent(62 + 26 * dark + 6 * haze + 4 * j("depth"), 30, 92),
        "resonance": percent(30 + 20 * ring + 5 * motion + 4 * j("resonance"), 15, 55),
        "slope": choice(1 + 1.2 * dark + 0.3 * j("slope"), 2),
        "lfoShape": SINE,
        "lfoRate": hertz(swing_rate(0.2, motion) * (1.0 + 0.5 * t["restless"] + 0.15 * j("lfoRate")),
                         0.03, 1.97),
        "lfoDepth": percent(42 + 15 * sway + 10 * motion + 5 * j("lfoDepth"), 20, 70),
        "spaceMode": choice(2.4 + 2.5 * size + 0.5 * dark + 0.3 * j("spaceMode"), 5),
        "preDelay": percent(28 + 40 * size + 10 * haze + 5 * j("preDelay"), 0, GENERATED_PRE_DELAY_MAX),
        "damp": percent(52 + 15 * dark + 12 * haze - 8 * ring + 4 * j("damp"), 30, 80),
        "tone": percent(-5 - 35 * dark - 15 * haze + 10 * ring + 5 * j("tone"), -60, 50),
        "wet": percent(42 + 15 * size + 8 * haze + 5 * j("wet"), 25, 70),
    }


def wetness(position, name):
    """Ranks how fully submerged a preset should sound; the least get some dry signal."""
    t = traits_of(name)
    return t["dark"] + 0.4 * t["size"] + 0.4 * t["haze"] + 0.1 * jitter(position, "mix")


def agitation(position, name):
    """Ranks how strongly a preset's LFO should depart from a plain sine sweep."""
    t = traits_of(name)
    return 2.0 * t["restless"] + max(t["motion"], 0.0) + 0.5 * t["sway"] + 0.1 * jitter(position, "lfo")


def moving_shape(name, traits):
    for word in name.split():
        if word in WORD_SHAPES:
            return WORD_SHAPES[word]
    return TRIANGLE if traits["sway"] >= traits["motion"] else SAW


def assign_mix(presets, generated):
    """Gives the least submerged generated presets 80, 85 or 90 % mix, in thirds."""
    fixed_dry = sum(1 for p, values in presets.items() if p in HAND_VOICED and values["mix"] < 100)
    dry_count = len(NAMES) - FULLY_WET_COUNT - fixed_dry
    driest = sorted(generated, key=lambda p: wetness(p, NAMES[p - 1]))[:dry_count]
    for rank, position in enumerate(driest):
        presets[position]["mix"] = (80.0, 85.0, 90.0)[rank * 3 // dry_count]


def assign_lfo_shapes(presets, generated):
    fixed_moving = sum(1 for p, values in presets.items() if p in HAND_VOICED and values["lfoShape"] != SINE)
    moving_count = len(NAMES) - SINE_LFO_COUNT - fixed_moving
    ranked = sorted(generated, key=lambda p: -agitation(p, NAMES[p - 1]))
    for position in ranked[:moving_count]:
        name = NAMES[position - 1]
        presets[position]["lfoShape"] = moving_shape(name, traits_of(name))


def build_bank():
    presets = {}
    for position, name in enumerate(NAMES, start=1):
        if position in HAND_VOICED:
            presets[position] = dict(zip(PARAMETER_IDS, HAND_VOICED[position]))
        else:
            presets[position] = voice(position, name)
    generated = [p for p in presets if p not in HAND_VOICED]
    assign_mix(presets, generated)
    assign_lfo_shapes(presets, generated)
    return [presets[p] for p in range(1, len(NAMES) + 1)]


def file_name(position, name):
    return "%03d_%s.ondl" % (position, re.sub(r"[^A-Za-z0-9 ]", "", name).replace(" ", "_"))


def preset_text(values):
    attributes = "".join(
        ' %s="%s"' % (pid, "%.2f" % values[pid] if decimals else "%d" % values[pid])
        for pid, decimals in PARAMETERS)
    return "<?xml version='1.0' encoding='UTF-8'?>\r\n<PARAMETERS%s />\r\n" % attributes


def index_text():
    entries = [{"index": i, "name": name, "filename": file_name(i + 1, name)} for i, name in enumerate(NAMES)]
    return json.dumps(entries, indent=2, ensure_ascii=False)


def write_bank(resources):
    preset_dir = resources / "presets"
    preset_dir.mkdir(parents=True, exist_ok=True)
    for stale in preset_dir.glob("*.ondl"):
        stale.unlink()
    for position, (name, values) in enumerate(zip(NAMES, build_bank()), start=1):
        (preset_dir / file_name(position, name)).write_bytes(preset_text(values).encode("utf-8"))
    (resources / "presets.json").write_bytes(index_text().encode("utf-8"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=Path(__file__).resolve().parent.parent / "resources",
                        help="resources folder to write into (default: the repository's)")
    write_bank(parser.parse_args().out)


if __name__ == "__main__":
    main()
