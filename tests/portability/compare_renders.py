#!/usr/bin/env python3
"""Compares two renders sample by sample: identical, or the worst difference in dB of full scale.

usage: compare_renders.py LIMIT_DB NAME A.wav B.wav
Prints one line; exits 1 when the files differ in length or layout, or by more than LIMIT_DB.
"""
import array
import math
import struct
import sys


def read_samples(path):
    """The float samples of a 32-bit float or 16/24/32-bit integer WAV file, interleaved, and its
    channel count and rate."""
    with open(path, "rb") as wav:
        data = wav.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    position, layout, frames, sub_format = 12, None, None, None
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack_from("<I", data, position + 4)[0]
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            layout = struct.unpack_from("<HHIIHH", body)
            if len(body) >= 26:
                sub_format = struct.unpack_from("<H", body, 24)[0]
        elif chunk == b"data":
            frames = body
        position += 8 + size + (size & 1)
    if layout is None or frames is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    encoding, channels, rate, _, _, bits = layout
    if encoding == 0xFFFE:  # WAVE_FORMAT_EXTENSIBLE: the format is the sub-format GUID's first word
        encoding = sub_format
    if bits == 32 and encoding == 3:
        samples = array.array("f", frames)
        return list(samples), channels, rate
    if bits in (16, 32):
        samples = array.array("h" if bits == 16 else "i", frames)
        scale = float(1 << (bits - 1))
        return [s / scale for s in samples], channels, rate
    if bits == 24:
        count = len(frames) // 3
        return [int.from_bytes(frames[3 * i:3 * i + 3], "little", signed=True) / 8388608.0
                for i in range(count)], channels, rate
    raise ValueError(f"{path}: {bits}-bit samples of encoding {encoding} are not read here")


def main():
    limit_db, name, first, second = float(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    a, channels_a, rate_a = read_samples(first)
    b, channels_b, rate_b = read_samples(second)
    if (len(a), channels_a, rate_a) != (len(b), channels_b, rate_b):
        print(f"{name}: FAIL: {len(a)} samples, {channels_a} channels at {rate_a} Hz against "
              f"{len(b)}, {channels_b} at {rate_b}")
        return 1
    differing = sum(1 for x, y in zip(a, b) if x != y)
    if differing == 0:
        print(f"{name}: identical ({len(a)} samples)")
        return 0
    worst = max(abs(x - y) for x, y in zip(a, b))
    worst_db = 20.0 * math.log10(worst)
    verdict = "within" if worst_db <= limit_db else "FAIL: beyond"
    print(f"{name}: {differing} of {len(a)} samples differ, worst by {worst:.3g} ({worst_db:.1f} dBFS), "
          f"{verdict} {limit_db:g} dB")
    return 0 if worst_db <= limit_db else 1


if __name__ == "__main__":
    sys.exit(main())
