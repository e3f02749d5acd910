# Shared by the command-line test scripts: a scratch folder removed on exit, failure counting and
# raw sample comparison. Source it after `set -uo pipefail`.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The samples of an audio file as raw 32-bit floats, for bit-exact comparisons with cmp.
samples() { sox -V1 "$1" -t f32 -; }

# Runs a command line that must be refused: exit status 2, one line on stderr, and neither the
# output file nor a temporary one left in the scratch folder.
# usage: check_refusal WHAT OUTPUT_FILE COMMAND [ARGS...]
check_refusal() {
    local what=$1 output=$2; shift 2
    rm -f "$output"
    "$@" 2> "$work/stderr"
    local status=$?
    [ "$status" -eq 2 ] || fail "$what: exit status $status, expected 2"
    [ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "$what: expected one line on stderr, got: $(cat "$work/stderr")"
    [ ! -e "$output" ] || fail "$what: an output file was written"
    [ -z "$(find "$work" -name '*.tmp' -o -name 'refused*' | head -n 1)" ] || fail "$what: a temporary file remained"
}

# Reports the outcome and exits with status 1 when any check failed.
finish() {
    [ "$failures" -eq 0 ] && echo "all $1 checks passed"
    exit $((failures > 0))
}
