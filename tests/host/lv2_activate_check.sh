#!/usr/bin/env bash
# Runs the built LV2 through deactivate and activate on one instance, as hosts do: the old sound must
# not come back, and after Ardour's latency probe (one 1024-sample block, then deactivate and
# activate) the plug-in must play exactly what ondrel-render renders. An instance without a window must
# not have opened X. Then a preset loaded in the plug-in's window must tell the host that the state
# changed (needs an X display).
# usage: lv2_activate_check.sh ACTIVATE_CHECK RENDER DEMO_SOUND LV2_BUNDLE LV2_URI
set -euo pipefail

check=$1 render=$2 demo_sound=$3 bundle=$(realpath "$4") uri=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$demo_sound" "$work/demo.wav"
# 32-bit float stereo, so that the plug-in and the renderer read the very same samples.
sox -V1 "$work/demo.wav" -e floating-point -b 32 -c 2 "$work/in.wav"
sox -V1 "$work/in.wav" -t f32 "$work/in.f32"
"$render" --block 512 "$work/in.wav" "$work/reference.wav"

status=0
"$check" "$bundle" "$uri" "$(soxi -r "$work/in.wav")" "$work/in.f32" "$work/lv2.f32" || status=1
# The float samples straight from the WAV's data chunk: sox would round them to 25 bits.
wav_samples() {
    python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
position = 12
while position + 8 <= len(data):
    tag, size = struct.unpack_from("<4sI", data, position)
    if tag == b"data":
        sys.stdout.buffer.write(data[position + 8:position + 8 + size])
        break
    position += 8 + size + (size & 1)
' "$1"
}
if cmp -s <(wav_samples "$work/reference.wav") "$work/lv2.f32"; then
    echo "LV2 after a latency probe and re-activation: the same as ondrel-render, bit for bit"
else
    echo "LV2 after a latency probe and re-activation: FAIL: differs from ondrel-render"
    status=1
fi
exit $status
