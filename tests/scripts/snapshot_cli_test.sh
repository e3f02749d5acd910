#!/usr/bin/env bash
# Command-line behaviour of ondrel-snapshot: picture sizes, settings shown, and refused input.
# usage: snapshot_cli_test.sh PATH/TO/ondrel-snapshot PROJECT_VERSION
set -uo pipefail

snapshot=$1 version=$2
source "$(dirname "$0")/test-lib.sh"

# The window creates the user preset folder in the documents folder; keep it out of the real one.
export HOME="$work/home"
mkdir -p "$HOME"

# "WIDTH HEIGHT" of a PNG file, from its header.
png_size() {
    python3 -c 'import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n"
print(*struct.unpack(">II", data[16:24]))' "$1"
}

# The window as it opens, and as resized by the user at 16:9 within its limits.
"$snapshot" "$work/open.png" || fail "default snapshot exited with $?"
[ "$(png_size "$work/open.png")" = "1152 647" ] || fail "the window opens at 1152 x 647, got $(png_size "$work/open.png")"
for case in "768 432" "1920 1079" "1000 562"; do
    set -- $case
    "$snapshot" --width "$1" "$work/w$1.png" || fail "--width $1 exited with $?"
    [ "$(png_size "$work/w$1.png")" = "$1 $2" ] || fail "--width $1 should give $1 x $2, got $(png_size "$work/w$1.png")"
done

# On a HiDPI screen: the same window, in physical pixels.
for case in "2 1152 2304 1294" "2 1920 3840 2158" "1.5 1000 1500 843"; do
    set -- $case
    "$snapshot" --scale "$1" --width "$2" "$work/s$1-$2.png" || fail "--scale $1 --width $2 exited with $?"
    [ "$(png_size "$work/s$1-$2.png")" = "$3 $4" ] ||
        fail "--scale $1 --width $2 should give $3 x $4, got $(png_size "$work/s$1-$2.png")"
done

# Settings change the picture; the same settings give the same picture.
"$snapshot" --set depth=0 --set wet=0 "$work/a.png" || fail "--set exited with $?"
"$snapshot" --set depth=100 --set wet=100 "$work/b.png" || fail "--set exited with $?"
"$snapshot" --set depth=0 --set wet=0 "$work/a2.png" || fail "--set exited with $?"
cmp -s "$work/a.png" "$work/a2.png" || fail "the same settings gave different pictures"
! cmp -s "$work/a.png" "$work/b.png" || fail "different settings gave the same picture"
"$snapshot" --preset Riptide --glow 0.8 "$work/preset.png" || fail "--preset with --glow exited with $?"

# The A/B switch pressed: the strip shows B playing and an undo to take.
"$snapshot" --switch-ab "$work/switched.png" || fail "--switch-ab exited with $?"
! cmp -s "$work/open.png" "$work/switched.png" || fail "--switch-ab shows no change in the strip"

# The MIDI learn overlay, in each of its three states, covers the window.
for state in 1 2 3; do
    "$snapshot" --learn "$state" "$work/learn$state.png" || fail "--learn $state exited with $?"
    ! cmp -s "$work/open.png" "$work/learn$state.png" || fail "--learn $state shows no overlay"
done
! cmp -s "$work/learn1.png" "$work/learn3.png" || fail "the overlay looks the same waiting and mapped"

# The preset browser, with and without a query; a query is never taken for the picture's name.
"$snapshot" --browser "$work/browser.png" || fail "--browser exited with $?"
! cmp -s "$work/open.png" "$work/browser.png" || fail "--browser shows no browser"
"$snapshot" --browser trench "$work/trench.png" || fail "--browser trench exited with $?"
! cmp -s "$work/browser.png" "$work/trench.png" || fail "--browser trench shows the list unfiltered"
"$snapshot" --browser --width 768 "$work/small.png" || fail "--browser before an option exited with $?"

# Refused input: status 2, one line on stderr, and no picture left behind.
expect_refusal() { local what=$1; shift; check_refusal "$what" "$work/refused.png" "$snapshot" "$@"; }
expect_refusal "width below the limit" --width 767 "$work/refused.png"
expect_refusal "width above the limit" --width 1921 "$work/refused.png"
expect_refusal "width not whole" --width 1000.5 "$work/refused.png"
expect_refusal "scale below 1" --scale 0.5 "$work/refused.png"
expect_refusal "scale above 4" --scale 5 "$work/refused.png"
expect_refusal "scale not a number" --scale big "$work/refused.png"
expect_refusal "glow above 1" --glow 1.5 "$work/refused.png"
expect_refusal "glow not a number" --glow bright "$work/refused.png"
expect_refusal "unknown parameter" --set nope=1 "$work/refused.png"
expect_refusal "value above range" --set wet=101 "$work/refused.png"
expect_refusal "learn state 0" --learn 0 "$work/refused.png"
expect_refusal "learn state 4" --learn 4 "$work/refused.png"
expect_refusal "unknown preset" --preset "No Such Preset" "$work/refused.png"
expect_refusal "missing state file" --state-in "$work/none.state" "$work/refused.png"
expect_refusal "unknown option" --bright "$work/refused.png"
expect_refusal "missing output" --width 1000
expect_refusal "two outputs" "$work/refused.png" "$work/other.png"
expect_refusal "unwritable folder" "$work/no/such/folder/refused.png"

[ "$("$snapshot" --version)" = "ondrel-snapshot $version" ] || fail "--version should print \"ondrel-snapshot $version\""

finish "snapshot"
