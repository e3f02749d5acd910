#!/usr/bin/env python3
"""Prints how far apart two screen captures (binary PPM) are: the mean difference of their colour
channels, 0 to 255, over the area both cover (a host may give the window a pixel more or less), or
over a part of it given as fractions of that area's width and height.

usage: image_distance.py A.ppm B.ppm [LEFT TOP RIGHT BOTTOM]
"""

import sys

from image_statistics import read_ppm


def main():
    try:
        (wa, ha, a), (wb, hb, b) = read_ppm(sys.argv[1]), read_ppm(sys.argv[2])
    except (OSError, ValueError, IndexError) as error:
        print(f"unreadable capture: {error}")
        return 2
    width, height = min(wa, wb), min(ha, hb)
    left, top, right, bottom = (float(v) for v in sys.argv[3:7]) if len(sys.argv) >= 7 else (0, 0, 1, 1)
    columns = range(int(left * width), int(right * width))
    rows = range(int(top * height), int(bottom * height))
    total = 0
    for y in rows:
        row_a = a[(y * wa + columns.start) * 3:(y * wa + columns.stop) * 3]
        row_b = b[(y * wb + columns.start) * 3:(y * wb + columns.stop) * 3]
        total += sum(abs(p - q) for p, q in zip(row_a, row_b))
    print(f"{total / (len(columns) * len(rows) * 3):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
