# Shared by the command-line test scripts: a scratch folder removed on exit, failure counting and
# raw sample comparison. Source it after `set -uo pipefail`.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The samples of an audio file as raw 32-bit floats, for bit-exact comparisons with cmp.
samples() { sox -V1 "$1" -t f32 -; }

# Reports the outcome and exits with status 1 when any check failed.
finish() {
    [ "$failures" -eq 0 ] && echo "all $1 checks passed"
    exit $((failures > 0))
}
