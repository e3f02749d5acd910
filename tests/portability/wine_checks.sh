#!/usr/bin/env bash
# Runs the Windows download (the zip `make windows-zip` makes) under Wine and holds it to the Linux
# build of the same sources:
#  - ondrel-render.exe renders the engine's reference cases and its ten-second programmes; every
#    sample must equal the Linux renderer's, or differ by no more than -120 dB of full scale, where
#    the two C libraries round a function differently (the math probe says which ones do); and it
#    reads and writes files whose names the system's ANSI code page cannot spell;
#  - a Windows host (ondrel-host-check.exe) loads the VST3, processes, saves its state and restores it
#    into a new instance, applies a factory .vstpreset, and reports the latency it sees; each time its
#    audio must equal ondrel-render.exe's, and the state it saved must sound the same on Linux;
#  - the VST3's window opens on a virtual display, and what the screen showed of it at scale 2 must
#    match the Linux VST3's window in the same state, pixel by pixel within a tolerance.
# The pictures are left in WINDOWS_BUILD/wine-checks/.
# Needs an X display for all of it: Wine's programs share one server per prefix, and the first one
# started decides for all of them whether there is a screen. `make windows-check` runs it under
# xvfb-run.
# usage: wine_checks.sh LINUX_BUILD WINDOWS_BUILD WINDOWS_ZIP
set -uo pipefail
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display; run under xvfb-run -a -s '-screen 0 2048x1280x24'"; exit 1; }

linux=$(realpath "$1") windows=$(realpath "$2") zip=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
out="$windows/wine-checks"
work=$(mktemp -d)
rm -rf "$out"
mkdir -p "$out"

# What a user unpacks: the checks below run the shipped files, in the zip's layout.
mkdir "$work/download"
(cd "$work/download" && cmake -E tar xf "$zip")
download="$work/download/$(basename "$zip" .zip)"
vst3_name="Ondrel Zivirovudo Effects.vst3"
# JUCE names the Linux build's artefact folders after its build type; the Windows build is Release.
linux_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$linux/CMakeCache.txt")
linux_vst3="$linux/OndrelZivirovudoEffects_artefacts/$linux_type/VST3/$vst3_name"
# JUCE 7.0.5's Windows VST3 hosting opens the DLL inside the bundle, not the bundle folder.
windows_vst3="$download/$vst3_name/Contents/x86_64-win/$vst3_name"
render_exe="$download/ondrel-render.exe"
host_check_exe="$windows/tests/host/ondrel-host-check_artefacts/Release/ondrel-host-check.exe"
linux_host_check="$linux/tests/host/ondrel-host-check_artefacts/$linux_type/ondrel-host-check"

# A prefix of the build's own, 64-bit, quiet, without the dialogs of Wine's Mono and Gecko installers.
export WINEPREFIX="$windows/wine-prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's server outlives the programs it ran; it is ended with the checks, and one left running by
# an earlier run, perhaps without a display, is ended first.
wineserver -k 2> /dev/null
timeout 120 wineserver -w
trap 'wineserver -k 2> /dev/null; rm -rf "$work"' EXIT

passed=0 failed=0
record() { # record STATUS: counts one check
    if [ "$1" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
win() { # the Windows path of a file here
    winepath -w "$1" 2> /dev/null
}
wine_run() { # each program takes seconds; a hung one must not hold CI for long
    timeout 120 wine "$@"
}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    # A 64-bit-only Wine cannot start the prefix's 32-bit helpers and says so; the prefix is made anyway.
    timeout 300 wine wineboot --init > "$work/wineboot.log" 2>&1
    timeout 120 wineserver -w
fi
[ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: Wine made no prefix:"; cat "$work/wineboot.log"; exit 1; }

# -- The renders -------------------------------------------------------------------------------------
# Repeatable noise (sox -R), as long as the engine's reference tests render: 12288 frames for the
# short cases, 480000 (10 s at 48 kHz) for the programmes that go round the hall's loop many times.
noise() { # noise FILE RATE CHANNELS FRAMES
    sox -R -n -r "$2" -c "$3" -b 32 -e floating-point "$1" synth "$4"s whitenoise vol 0.5
}
noise "$work/short-48k-stereo.wav" 48000 2 12288
noise "$work/short-44k-mono.wav" 44100 1 12288
noise "$work/long-48k-stereo.wav" 48000 2 480000

worst_case=(--set slope=2 --set wavesFeedback=100 --set wavesSpread=100 --set preDelay=250 --set spaceMode=5)
swept_lfo=(--set lfoShape=0 --set lfoRate=20 --set lfoDepth=100 --set resonance=100 --set depth=40
           --set input=12)
# name, input, block size, then the settings
render_cases=(
    "defaults-48k-stereo-512 short-48k-stereo 512"
    "worst-case-48k-stereo-512 short-48k-stereo 512 ${worst_case[*]}"
    "swept-lfo-48k-stereo-512 short-48k-stereo 512 ${swept_lfo[*]}"
    "defaults-44k-mono-512 short-44k-mono 512"
    "swept-lfo-44k-mono-65 short-44k-mono 65 ${swept_lfo[*]}"
    "preset-abyssal-drift short-48k-stereo 512 --preset 1"
    "preset-shallow-current short-48k-stereo 512 --preset 2"
    "preset-tidal-pull short-48k-stereo 512 --preset 6"
    "preset-surface-shimmer short-48k-stereo 512 --preset 10"
    "preset-bitter-palace short-48k-stereo 512 --preset 39"
    "long-defaults long-48k-stereo 512"
    "long-worst-case long-48k-stereo 512 ${worst_case[*]}"
    "long-preset-abyssal-drift long-48k-stereo 512 --preset 1"
    "long-preset-bitter-palace long-48k-stereo 512 --preset 39"
)
echo "== ondrel-render.exe against the Linux ondrel-render"
for render_case in "${render_cases[@]}"; do
    read -r name input block settings <<< "$render_case"
    read -r -a settings <<< "${settings:-}"
    "$linux/tools/ondrel-render" --block "$block" "${settings[@]}" "$work/$input.wav" "$work/$name-linux.wav"
    wine_run "$render_exe" --block "$block" "${settings[@]}" "$(win "$work/$input.wav")" \
        "$(win "$work/$name-windows.wav")"
    python3 "$here/compare_renders.py" -120 "$name" "$work/$name-linux.wav" "$work/$name-windows.wav"
    record $?
done

# File names that the system's ANSI code page cannot spell reach the renderer whole.
cp "$work/short-48k-stereo.wav" "$work/Wellen ü 日本.wav"
wine_run "$render_exe" "$(win "$work/Wellen ü 日本.wav")" "$(win "$work/Ausgabe ü 日本.wav")"
python3 "$here/compare_renders.py" -999 "a file named \"Wellen ü 日本.wav\"" "$work/defaults-48k-stereo-512-windows.wav" \
    "$work/Ausgabe ü 日本.wav"
record $?

echo "== The C libraries' functions, Wine's against Linux's"
"$linux/tests/portability/ondrel-math-probe" > "$work/math-linux.txt"
wine_run "$windows/tests/portability/ondrel-math-probe.exe" | tr -d '\r' > "$work/math-windows.txt"
python3 "$here/compare_math_probes.py" "$work/math-linux.txt" "$work/math-windows.txt"
record $?

# -- A Windows host ----------------------------------------------------------------------------------
echo "== The VST3 in a Windows host"
in="$work/short-48k-stereo.wav"
render_settings=(--set depth=35 --set slope=2 --set spaceMode=4 --set wet=60 --set mix=80)
host_settings=(--set "Depth=35.0 %" --set "Slope=48 dB/oct" --set "Reverb Mode=Deep" --set "Wet=60.0 %"
               --set "Mix=80.0 %")
riptide=$("$linux/tools/ondrel-render" --list-presets | grep -- " - Riptide$")
for reference in default custom riptide; do
    case $reference in
        default) settings=() ;;
        custom) settings=("${render_settings[@]}") ;;
        riptide) settings=(--preset Riptide) ;;
    esac
    wine_run "$render_exe" "${settings[@]}" "$(win "$in")" "$(win "$work/host-$reference.wav")"
done
host=(wine_run "$host_check_exe" --format VST3 --plugin "$(win "$windows_vst3")" --input "$(win "$in")")

"${host[@]}" --reference "$(win "$work/host-default.wav")"
record $?
"${host[@]}" --reference "$(win "$work/host-custom.wav")" "${host_settings[@]}" \
    --state-out "$(win "$work/session.bin")" --host-state-out "$(win "$work/host.state")"
record $?
echo "-- a new instance given the state the host kept"
"${host[@]}" --reference "$(win "$work/host-custom.wav")" --host-state-in "$(win "$work/host.state")"
record $?
echo "-- the factory preset file \"$riptide.vstpreset\""
"${host[@]}" --reference "$(win "$work/host-riptide.wav")" \
    --preset-file "$(win "$download/VST3 Presets/$riptide.vstpreset")"
record $?

# A session saved on Windows opens on Linux with the same settings.
"$linux/tools/ondrel-render" "${render_settings[@]}" "$in" "$work/custom-linux.wav"
"$linux/tools/ondrel-render" --state-in "$work/session.bin" "$in" "$work/from-windows-session.wav"
python3 "$here/compare_renders.py" -999 "the Windows host's saved state, rendered on Linux" \
    "$work/custom-linux.wav" "$work/from-windows-session.wav"
record $?

# -- The window --------------------------------------------------------------------------------------
echo "== The VST3's window under Wine against the Linux VST3's, at scale 2"
editor=(--editor-rounds 1 --scaled-rounds 1)
wine_run "$host_check_exe" --format VST3 --plugin "$(win "$windows_vst3")" "${editor[@]}" \
    --capture "$(win "$out/windows-editor@2x.png")"
record $?
timeout 120 "$linux_host_check" --format VST3 --plugin "$linux_vst3" "${editor[@]}" \
    --capture "$out/linux-editor@2x.png"
if [ -f "$out/windows-editor@2x.png" ] && [ -f "$out/linux-editor@2x.png" ]; then
    pngtopnm "$out/windows-editor@2x.png" > "$work/windows.ppm"
    pngtopnm "$out/linux-editor@2x.png" > "$work/linux.ppm"
    # Measured: 0.27 % of the pixels, nearly all on the text the window draws itself (the values, the
    # preset's name), whose glyphs Windows rasterises a little narrower. With the strips of one control
    # left out of the bundle: 0.43 % (a slider on a light panel), 0.46 % (a dark knob), 0.78 % (the
    # mix slider).
    python3 "$here/../host/compare_captures.py" 0.35 "$work/linux.ppm" "$work/windows.ppm"
    record $?
else
    echo "FAIL: no capture of the window to compare"
    record 1
fi

echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
