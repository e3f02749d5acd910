#!/usr/bin/env python3
"""Removes the unnamed presets from a JUCE 7.0.5 LV2 bundle's manifest.ttl.

JUCE writes one LV2 preset per host program. The plug-in has a single program that has no name and
loads nothing, so hosts' preset menus (jalv, Ardour) would list a blank entry that does nothing. This
drops every preset whose label is empty; the program itself stays.

It fails when it finds no unnamed preset to remove, so that a JUCE whose output differs (fixed, or
written another way) stops the build instead of passing unnoticed. The build regenerates
manifest.ttl before every run, so the file it sees is always JUCE's own.

usage: drop-lv2-unnamed-presets.py PATH/TO/manifest.ttl
"""
import re
import sys


def is_unnamed_preset(block):
    return re.search(r"\ba\s+pset:Preset\b", block) and re.search(r'rdfs:label\s+""\s*;', block)


def main(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # Each subject's description ends with " ." at the end of a line.
    blocks = re.split(r"(?<=\s\.\n)", text)
    kept = [b for b in blocks if not is_unnamed_preset(b)]
    if len(kept) == len(blocks):
        sys.exit("%s: no unnamed preset found; JUCE's LV2 output has changed, check the presets "
                 "hosts list and update or retire this script" % path)
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(kept))


if __name__ == "__main__":
    main(sys.argv[1])
