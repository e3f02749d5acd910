#!/usr/bin/env bash
# Loads the built VST3 and LV2 through JUCE's hosting and compares their audio with ondrel-render's,
# at the default settings, at a set of non-default ones and (LV2) with a factory preset applied from
# the host's preset list; then restores the state a VST3 host saved into a new instance, and renders
# it, and requires the host's audio again from both.
# usage: host_check.sh HOST_CHECK RENDER DEMO_SOUND VST3_BUNDLE LV2_BUNDLE LV2_URI VST3_PRESET_FOLDER
set -euo pipefail

host_check=$1 render=$2 demo_sound=$3 vst3=$(realpath "$4") lv2=$(realpath "$5") uri=$6 vst3_presets=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$demo_sound" "$work/in.wav"

# The same settings, as parameter IDs and values for the renderer and as names and texts for hosts.
render_settings=(--set depth=35 --set slope=2 --set spaceMode=4 --set preDelay=20 --set tone=-30
                 --set wet=60 --set input=3 --set mix=80 --set wavesFeedback=70)
host_settings=(--set "Depth=35.0 %" --set "Slope=48 dB/oct" --set "Reverb Mode=Deep" --set "Pre-Delay=20 ms"
               --set "Tone=-30.0 %" --set "Wet=60.0 %" --set "Input=3.00 dB" --set "Mix=80.0 %"
               --set "Waves Feedback=70.0 %")

"$render" --block 512 "$work/in.wav" "$work/default.wav"
"$render" --block 512 "${render_settings[@]}" "$work/in.wav" "$work/custom.wav"

# lilv also looks in ~/.lv2, where `make install` puts a copy that may be older than this build.
export HOME="$work/home"
mkdir -p "$HOME"

status=0
"$host_check" --format VST3 --plugin "$vst3" --input "$work/in.wav" --reference "$work/default.wav" || status=1
"$host_check" --format VST3 --plugin "$vst3" --input "$work/in.wav" --reference "$work/custom.wav" \
    "${host_settings[@]}" --state-out "$work/VST3-session.bin" --host-state-out "$work/VST3-host.state" || status=1
# A fresh instance given the state the host kept, as on reopening a session, sounds the same.
"$host_check" --format VST3 --plugin "$vst3" --input "$work/in.wav" --reference "$work/custom.wav" \
    --host-state-in "$work/VST3-host.state" || status=1

lv2_plugin=(--format LV2 --plugin "$uri" --search "$(dirname "$lv2")")
"$host_check" "${lv2_plugin[@]}" --input "$work/in.wav" --reference "$work/default.wav" || status=1
"$host_check" "${lv2_plugin[@]}" --input "$work/in.wav" --reference "$work/custom.wav" "${host_settings[@]}" || status=1

# A factory preset chosen from the host's preset menu (LV2) or preset files (VST3) sounds as the
# renderer's --preset does.
"$render" --block 512 --preset Riptide "$work/in.wav" "$work/riptide.wav"
riptide=$("$render" --list-presets | grep -- " - Riptide$")
"$host_check" "${lv2_plugin[@]}" --input "$work/in.wav" --reference "$work/riptide.wav" --host-preset "$riptide" ||
    status=1
"$host_check" --format VST3 --plugin "$vst3" --input "$work/in.wav" --reference "$work/riptide.wav" \
    --preset-file "$vst3_presets/$riptide.vstpreset" || status=1

"$render" --block 512 --state-in "$work/VST3-session.bin" "$work/in.wav" "$work/from-session.wav" || status=1
if cmp -s <(sox -V1 "$work/custom.wav" -t f32 -) <(sox -V1 "$work/from-session.wav" -t f32 -); then
    echo "VST3 session state: renders the same as in the host"
else
    echo "VST3 session state: FAIL: rendering the host's saved state differs from the host's audio"
    status=1
fi
exit $status
