#!/usr/bin/env python3
"""Compares two screen captures of the same window pixel by pixel (binary PPMs of one size).

Prints the mean difference and the share of pixels that differ visibly (by more than
VISIBLE_DIFFERENCE in any channel); exits 0 when that share is at most MAX_SHARE_PERCENT, 1 when
more, 2 when a capture is unreadable or the two differ in size.

usage: compare_captures.py MAX_SHARE_PERCENT A.ppm B.ppm
"""

import sys

from image_statistics import read_ppm

# Low enough to count a dark control missing from a dark ground, whose pixels differ from the
# ground's by little more than this.
VISIBLE_DIFFERENCE = 8


def differences(first, second):
    """The largest channel difference of each pixel, row by row."""
    return [max(abs(first[i] - second[i]), abs(first[i + 1] - second[i + 1]), abs(first[i + 2] - second[i + 2]))
            for i in range(0, len(first), 3)]


def main():
    max_share = float(sys.argv[1]) / 100.0
    try:
        width, height, first = read_ppm(sys.argv[2])
        other_width, other_height, second = read_ppm(sys.argv[3])
    except (OSError, ValueError, IndexError) as error:
        print(f"unreadable capture: {error}")
        return 2
    if (width, height) != (other_width, other_height):
        print(f"the captures differ in size: {width} x {height} against {other_width} x {other_height}")
        return 2

    difference = differences(first, second)
    pixels = width * height
    share = sum(1 for d in difference if d > VISIBLE_DIFFERENCE) / pixels
    print(f"{width} x {height} pixels: mean difference {sum(difference) / pixels:.2f} of 255, "
          f"{share:.3%} of the pixels differ by more than {VISIBLE_DIFFERENCE} (at most {max_share:.3%})")
    return 0 if share <= max_share else 1


if __name__ == "__main__":
    sys.exit(main())
