#!/usr/bin/env bash
# Host state blobs in ondrel-render: --state-out then --state-in reproduces the settings and the
# sound, MIDI mappings travel through unchanged, and a refused blob is a warning, not an error.
# usage: render_state_test.sh PATH/TO/ondrel-render
set -uo pipefail

render=$1
source "$(dirname "$0")/test-lib.sh"

# Writes a blob as JUCE's copyXmlToBinary does: magic, text length, UTF-8 text, zero byte.
write_blob() {
    python3 - "$1" "$2" << 'EOF'
import struct, sys
text = sys.argv[2].encode("utf-8")
open(sys.argv[1], "wb").write(struct.pack("<II", 0x21324356, len(text)) + text + b"\0")
EOF
}

sox -V1 -n -r 44100 -c 2 -b 32 -e floating-point "$work/in.wav" synth 1 sine 440 sine 660 gain -3

settings=(--set wet=12.5 --set depth=40 --set spaceMode=5 --set input=-3.25 --set on=1)

# Without INPUT and OUTPUT only the state is written.
"$render" "${settings[@]}" --state-out "$work/s.bin" || fail "--state-out without a render exited with $?"
[ -s "$work/s.bin" ] || fail "--state-out wrote no state"
[ "$(head -c 4 "$work/s.bin")" = "VC2!" ] || fail "state should start with the magic VC2!"

# The restored state lists and sounds exactly like the settings it was saved from.
cmp -s <("$render" "${settings[@]}" --list-params) <("$render" --state-in "$work/s.bin" --list-params) ||
    fail "--state-in does not reproduce the saved settings"
"$render" "${settings[@]}" "$work/in.wav" "$work/direct.wav" || fail "render with --set"
"$render" --state-in "$work/s.bin" --state-out "$work/again.bin" "$work/in.wav" "$work/restored.wav" ||
    fail "render with --state-in"
cmp -s <(samples "$work/direct.wav") <(samples "$work/restored.wav") || fail "restored state renders differently"
cmp -s "$work/s.bin" "$work/again.bin" || fail "a restored and saved state should be the same blob"

# Presets and --set apply on top of the restored state.
"$render" --state-in "$work/s.bin" --set wet=80 --list-params | grep -Eq '^wet +Wet +0 \.\. 100 +35 +80\.0 %$' ||
    fail "--set after --state-in"

# MIDI mappings stored by a host come back out as they went in.
mapped='<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS presetIndex="4"><PARAM id="wet" value="20.0"/><MIDI_MAPPINGS><MAP cc="74" ch="1" param="depth"/><MAP cc="7" ch="16" param="wet"/></MIDI_MAPPINGS></PARAMETERS>'
write_blob "$work/mapped.bin" "$mapped"
"$render" --state-in "$work/mapped.bin" --state-out "$work/mapped-out.bin" || fail "mapped state round trip"
grep -aq '<PARAMETERS presetIndex="4">' "$work/mapped-out.bin" || fail "presetIndex lost"
grep -aq '<MIDI_MAPPINGS><MAP cc="74" ch="1" param="depth"/><MAP cc="7" ch="16" param="wet"/></MIDI_MAPPINGS></PARAMETERS>' \
    "$work/mapped-out.bin" || fail "MIDI mappings lost"

# A refused blob: one warning, exit status 0, the render goes on with the current settings.
expect_warning() {
    local what=$1 blob=$2
    rm -f "$work/warned.wav"
    "$render" --state-in "$blob" --set wet=20 --set on=0 "$work/in.wav" "$work/warned.wav" 2> "$work/stderr"
    local status=$?
    [ "$status" -eq 0 ] || fail "$what: exit status $status, expected 0"
    [ "$(wc -l < "$work/stderr")" -eq 1 ] && grep -q "warning" "$work/stderr" ||
        fail "$what: expected one warning on stderr, got: $(cat "$work/stderr")"
    cmp -s <(samples "$work/in.wav") <(samples "$work/warned.wav") || fail "$what: render did not go on"
    "$render" --state-in "$blob" --list-params 2> /dev/null | grep -Eq '^wet +Wet +0 \.\. 100 +35 +35\.0 %$' ||
        fail "$what: values changed"
}
echo "not a state" > "$work/text.bin"
: > "$work/empty.bin"
write_blob "$work/preset.bin" '<PRESET><PARAM id="wet" value="20.0"/></PRESET>'
expect_warning "text file" "$work/text.bin"
expect_warning "empty file" "$work/empty.bin"
expect_warning "other root tag" "$work/preset.bin"

# A state file that cannot be read is an error; a failed render writes no state.
"$render" --state-in "$work/none.bin" --list-params > /dev/null 2>&1
[ $? -eq 2 ] || fail "missing state file should be refused with status 2"
"$render" --state-out "$work/not-written.bin" "$work/none.wav" "$work/out.wav" 2> /dev/null
[ ! -e "$work/not-written.bin" ] || fail "a failed render should not write the state"

finish "render state"
