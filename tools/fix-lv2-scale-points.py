#!/usr/bin/env python3
"""Corrects the enumeration scale points in a JUCE 7.0.5 LV2 bundle's dsp.ttl.

JUCE 7.0.5 writes the scale points of choice parameters as normalised values (0, 0.5, 1) while the
ports themselves carry plain values (0, 1, 2). Hosts then label a port value with the wrong item:
choosing "48 dB/oct" in a host's menu would send 1 and select "24 dB/oct". This rewrites every
scale point value to lv2:minimum + (lv2:maximum - lv2:minimum) * value. Running it twice is harmless:
a block with a value above 1 is already plain, and on a 0..1 range both readings agree.

usage: fix-lv2-scale-points.py PATH/TO/dsp.ttl
"""
import re
import sys


def fix_block(block):
    minimum = re.search(r"lv2:minimum\s+(-?[\d.]+)", block)
    maximum = re.search(r"lv2:maximum\s+(-?[\d.]+)", block)
    if "lv2:scalePoint" not in block or not minimum or not maximum:
        return block
    low, high = float(minimum.group(1)), float(maximum.group(1))
    values = [float(v) for v in re.findall(r"rdf:value\s+(-?[\d.e+-]+)", block)]
    if not values or max(values) > 1.0:
        return block

    def plain(match):
        value = low + (high - low) * float(match.group(1))
        return "rdf:value %g" % round(value, 6)

    return re.sub(r"rdf:value\s+(-?[\d.e+-]+)", plain, block)


def main(path):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # Each subject's description ends with " ." on its own line.
    blocks = re.split(r"(?<=\s\.\n)", text)
    fixed = "".join(fix_block(b) for b in blocks)
    if fixed != text:
        with open(path, "w", encoding="utf-8") as f:
            f.write(fixed)


if __name__ == "__main__":
    main(sys.argv[1])
