#!/usr/bin/env bash
# The artwork generator draws the same bytes on every run: a fresh run matches the set the build
# drew, file for file, and rejects bad arguments without writing anything.
# usage: artwork_determinism_test.sh PATH/TO/ondrel-artwork FONT_FILE BUILT_RESOURCES
set -uo pipefail

generator=$1
font=$2
built=$3
source "$(dirname "$0")/test-lib.sh"

"$generator" "$work/again" "$font" || fail "the generator exited with $?"
diff -r -q "$built" "$work/again" || fail "a second run differs from the built set"

"$generator" "$work/nofont" "$work/missing.ttf" 2> /dev/null
[ $? -eq 2 ] || fail "a missing font should exit with status 2"
[ -e "$work/nofont" ] && fail "a run without its font should write nothing"

finish artwork
