#!/usr/bin/env bash
# Command-line behaviour of ondrel-render: listing, bit-exact bypass, alignment, lengths, and refused input.
# usage: render_cli_test.sh PATH/TO/ondrel-render PROJECT_VERSION
set -uo pipefail

render=$1 version=$2
source "$(dirname "$0")/test-lib.sh"
length_of() { soxi -s "$1" 2> /dev/null; }

sox -V1 -n -r 44100 -c 2 -b 32 -e floating-point "$work/in.wav" synth 1 sine 440 sine 660 gain -3
sox -V1 -n -r 48000 -c 1 -b 16 "$work/mono.wav" synth 0.5 pinknoise gain -6
sox -V1 -n -r 48000 -c 3 -b 16 "$work/three.wav" synth 0.1 sine 300
echo "not audio" > "$work/text.wav"

# Listing: a header and the 20 parameters, with their ranges, defaults and value texts.
listing=$("$render" --list-params) || fail "--list-params exited with $?"
[ "$(echo "$listing" | wc -l)" -eq 21 ] || fail "--list-params should print 21 lines"
echo "$listing" | grep -Eq '^spaceMode +Reverb Mode +0 \.\. 5 +2 +Medium$' || fail "spaceMode row"
echo "$listing" | grep -Eq '^wavesRate +Waves Rate +0\.01 \.\. 20 +0\.4 +0\.40 Hz$' || fail "wavesRate row"
"$render" --set wet=12.5 --list-params | grep -Eq '^wet +Wet +0 \.\. 100 +35 +12\.5 %$' || fail "--set before --list-params"

# Switched off, the plug-in gives the input back bit for bit, at any block size.
for block in 1 64 512 4096; do
    "$render" --set on=0 --block "$block" "$work/in.wav" "$work/off.wav" || fail "on=0 render, block $block"
    cmp -s <(samples "$work/in.wav") <(samples "$work/off.wav") || fail "on=0 is not bit-exact at block $block"
done

# The output lines up with the input, as a host's export does: an impulse comes out where it went in,
# on the shallow setting where the processed signal is an impulse response that peaks at its delay.
impulse_wav() {
    python3 -c '
import struct, sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1); out.setsampwidth(2); out.setframerate(int(sys.argv[2]))
    out.writeframes(b"".join(struct.pack("<h", 16384 if i == 1000 else 0) for i in range(4000)))
' "$@"
}
peak_position() {
    samples "$1" | python3 -c '
import struct, sys
data = sys.stdin.buffer.read()
values = struct.unpack("<%df" % (len(data) // 4), data)
print(max(range(len(values)), key=lambda i: abs(values[i])))'
}
shallow=(--set depth=0 --set resonance=0 --set lfoDepth=0 --set wavesDepth=0 --set wet=0)
for rate in 44100 192000; do
    impulse_wav "$work/impulse.wav" "$rate"
    "$render" "${shallow[@]}" "$work/impulse.wav" "$work/impulse-out.wav" || fail "impulse render at $rate Hz"
    [ "$(length_of "$work/impulse-out.wav")" -eq 4000 ] || fail "impulse render at $rate Hz changed the length"
    position=$(peak_position "$work/impulse-out.wav")
    [ "$position" = 1000 ] || fail "an impulse at sample 1000 comes out at $position at $rate Hz"
done

# The output keeps the input's rate and channel count, as 32-bit float, lengthened by the tail.
"$render" --tail 0.5 "$work/mono.wav" "$work/mono-out.wav" || fail "mono render"
[ "$(soxi -c "$work/mono-out.wav" 2> /dev/null)" = 1 ] || fail "mono output should have one channel"
[ "$(soxi -r "$work/mono-out.wav" 2> /dev/null)" = 48000 ] || fail "mono output should keep 48 kHz"
[ "$(soxi -e "$work/mono-out.wav" 2> /dev/null)" = "Floating Point PCM" ] || fail "output should be float"
[ "$(length_of "$work/mono-out.wav")" -eq $((24000 + 24000)) ] || fail "tail of 0.5 s should add 24000 samples"

# Refused input: status 2, one line on stderr, and no output file left behind.
expect_refusal() { local what=$1; shift; check_refusal "$what" "$work/refused.wav" "$render" "$@"; }
expect_refusal "missing input" "$work/none.wav" "$work/refused.wav"
expect_refusal "folder as input" "$work" "$work/refused.wav"
expect_refusal "unsupported format" "$work/text.wav" "$work/refused.wav"
expect_refusal "three channels" "$work/three.wav" "$work/refused.wav"
expect_refusal "unknown parameter" --set nope=1 "$work/in.wav" "$work/refused.wav"
expect_refusal "value above range" --set wet=101 "$work/in.wav" "$work/refused.wav"
expect_refusal "value below range" --set input=-30 "$work/in.wav" "$work/refused.wav"
expect_refusal "value not a number" --set wet=lots "$work/in.wav" "$work/refused.wav"
expect_refusal "value with a unit" --set wet=35% "$work/in.wav" "$work/refused.wav"
expect_refusal "block size 0" --block 0 "$work/in.wav" "$work/refused.wav"
expect_refusal "block size not a number" --block big "$work/in.wav" "$work/refused.wav"
expect_refusal "negative tail" --tail -1 "$work/in.wav" "$work/refused.wav"
expect_refusal "unknown option" --loud "$work/in.wav" "$work/refused.wav"
expect_refusal "missing output" "$work/in.wav"

cp "$work/in.wav" "$work/same.wav"
"$render" "$work/same.wav" "$work/same.wav" 2> /dev/null
[ $? -eq 2 ] || fail "output equal to input should be refused"
cmp -s "$work/in.wav" "$work/same.wav" || fail "refusing output = input must leave the input untouched"

"$render" --help | grep -q "usage: ondrel-render" || fail "--help"
[ "$("$render" --version)" = "ondrel-render $version" ] || fail "--version should print \"ondrel-render $version\""

finish "render CLI"
