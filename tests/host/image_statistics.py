#!/usr/bin/env python3
"""Tells whether a screen capture (binary PPM) shows a picture rather than an empty window.

Prints the number of distinct colours and the share of the most common one; exits 0 when the image
has many colours and no single colour covers most of it, 1 when it looks blank, 2 when unreadable.

usage: image_statistics.py CAPTURE.ppm
"""

import collections
import sys

# An empty or black window has a handful of colours (a frame, some anti-aliased text); the
# plug-in's artwork has gradients, light and shadows all over.
MIN_DISTINCT_COLOURS = 256
MAX_SHARE_OF_ONE_COLOUR = 0.5


def read_tokens(data, count):
    """Returns `count` whitespace-separated header fields and the offset just after the last one."""
    fields, position = [], 0
    while len(fields) < count:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    return fields, position + 1


def read_ppm(path):
    with open(path, "rb") as file:
        data = file.read()
    (magic, width, height, maxval), offset = read_tokens(data, 4)
    if magic != b"P6" or int(maxval) > 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(width), int(height)
    pixels = data[offset:offset + width * height * 3]
    if len(pixels) != width * height * 3:
        raise ValueError("truncated")
    return width, height, pixels


def main():
    try:
        width, height, pixels = read_ppm(sys.argv[1])
    except (OSError, ValueError, IndexError) as error:
        print(f"unreadable capture: {error}")
        return 2

    counts = collections.Counter(pixels[i:i + 3] for i in range(0, len(pixels), 3))
    colour, count = counts.most_common(1)[0]
    share = count / (width * height)
    print(f"{width} x {height} pixels, {len(counts)} distinct colours, the most common "
          f"#{colour.hex()} on {share:.1%} of them")
    return 0 if len(counts) >= MIN_DISTINCT_COLOURS and share <= MAX_SHARE_OF_ONE_COLOUR else 1


if __name__ == "__main__":
    sys.exit(main())
