#!/usr/bin/env python3
"""Compares two screen captures of the same window pixel by pixel (binary PPMs of one size).

Prints the mean difference and the share of pixels that differ by more than a step of
STRONG_DIFFERENCE in any channel; exits 0 when that share is at most MAX_SHARE_PERCENT, 1 when more,
2 when unreadable or of different sizes.

usage: compare_captures.py MAX_SHARE_PERCENT A.ppm B.ppm
"""

import sys

from image_statistics import read_ppm

# Anti-aliasing and blending that round a little differently move a pixel by a few steps; a missing
# or misplaced picture, or text in another font, moves it by far more.
STRONG_DIFFERENCE = 48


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

    total = strong = 0
    for i in range(0, len(first), 3):
        largest = max(abs(first[i + c] - second[i + c]) for c in range(3))
        total += largest
        strong += largest > STRONG_DIFFERENCE
    pixels = width * height
    share = strong / pixels
    print(f"{width} x {height} pixels: mean difference {total / pixels:.2f} of 255, "
          f"{share:.3%} of the pixels differ by more than {STRONG_DIFFERENCE} (at most {max_share:.3%})")
    return 0 if share <= max_share else 1


if __name__ == "__main__":
    sys.exit(main())
