#!/usr/bin/env python3
"""Sets two systems' math probe results side by side (ondrel-math-probe's output on each): per
function, identical, or at how many arguments and by how many units in the last place they differ.

usage: compare_math_probes.py A.txt B.txt
Exits 0 when both probed the same functions at the same arguments, 2 when they did not.
"""
import sys


def read_probe(path):
    with open(path) as probe:
        return {fields[0]: [int(value, 16) for value in fields[1:]]
                for fields in (line.split() for line in probe) if fields}


def ordered(bits, width):
    """The IEEE bit pattern as an integer that counts representable numbers in order."""
    sign = 1 << (width - 1)
    return -(bits & (sign - 1)) if bits & sign else bits


def main():
    first, second = read_probe(sys.argv[1]), read_probe(sys.argv[2])
    if first.keys() != second.keys() or any(len(first[name]) != len(second[name]) for name in first):
        print("the probes cover different functions or arguments")
        return 2
    for name, results in first.items():
        width = 32 if name.endswith("f") else 64
        differences = [abs(ordered(a, width) - ordered(b, width))
                       for a, b in zip(results, second[name]) if a != b]
        if differences:
            print(f"{name}: differs at {len(differences)} of {len(results)} arguments, "
                  f"by at most {max(differences)} ulp")
        else:
            print(f"{name}: identical at {len(results)} arguments")
    return 0


if __name__ == "__main__":
    sys.exit(main())
