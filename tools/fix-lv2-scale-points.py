#!/usr/bin/env python3
"""Corrects the enumeration scale points in a JUCE 7.0.5 LV2 bundle's dsp.ttl.

JUCE 7.0.5 writes the scale points of choice parameters as normalised values (0, 0.5, 1) while the
ports themselves carry plain values (0, 1, 2). Hosts then label a port value with the wrong item:
choosing "48 dB/oct" in a host's menu would send 1 and select "24 dB/oct". This rewrites every
scale point value to lv2:minimum + (lv2:maximum - lv2:minimum) * value.

It fails when it finds no normalised scale points to correct, so that a JUCE whose output differs
(fixed, or written another way) stops the build instead of passing unnoticed. The build regenerates
dsp.ttl before every run, so the file it sees is always JUCE's own.

usage: fix-lv2-scale-points.py PATH/TO/dsp.ttl
"""
import re
import sys


def fix_block(block):
    """Returns the block with plain scale point values, and whether it changed anything."""
    minimum = re.search(r"lv2:minimum\s+(-?[\d.]+)", block)
    maximum = re.search(r"lv2:maximum\s+(-?[\d.]+)", block)
    if "lv2:scalePoint" not in block or not minimum or not maximum:
        return block, False
    low, high = float(minimum.group(1)), float(maximum.group(1))
    values = [float(v) for v in re.findall(r"rdf:value\s+(-?[\d.e+-]+)", block)]
    # Only a range wider than 0..1 shows the fault; there both readings of a value would agree.
    if not values or max(values) > 1.0 or (low, high) == (0.0, 1.0):
        return block, False

    def plain(match):
        value = low + (high - low) * float(match.group(1))
        return "rdf:value %g" % round(value, 6)

    return re.sub(r"rdf:value\s+(-?[\d.e+-]+)", plain, block), True


def main(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # Each subject's description ends with " ." on its own line.
    blocks = [fix_block(b) for b in re.split(r"(?<=\s\.\n)", text)]
    corrected = sum(1 for _, changed in blocks if changed)
    if corrected == 0:
        sys.exit("%s: no choice port with normalised scale points found; JUCE's LV2 output has "
                 "changed, check the choice labels and update or retire this script" % path)
    with open(path, "w", encoding="utf-8") as f:
        f.write("".join(b for b, _ in blocks))


if __name__ == "__main__":
    main(sys.argv[1])
