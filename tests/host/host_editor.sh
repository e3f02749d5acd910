#!/usr/bin/env bash
# Opens the built VST3's and LV2's editors through JUCE's hosting, resizes them to their largest and
# smallest sizes and closes them, ten rounds each; then twice each at scale 2, as on a HiDPI screen,
# leaving what the screen showed of the VST3's in CAPTURE_FOLDER/vst3-editor@2x.png. The LV2's is not
# read back: JUCE 7.0.5's LV2 hosting leaves the plug-in's X window inside a 1 x 1 window of its own
# on a bare X server, at every scale, so the screen shows none of it (lv2_jalv_window captures the
# LV2's window in jalv instead).
# Needs an X display: the test runs it under xvfb-run.
# usage: host_editor.sh HOST_CHECK VST3_BUNDLE LV2_BUNDLE LV2_URI CAPTURE_FOLDER
set -uo pipefail

host_check=$1 vst3=$(realpath "$2") lv2=$(realpath "$3") uri=$4 captures=$(realpath "$5")
rounds=10 scaled_rounds=2
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display; run under xvfb-run -a -s '-screen 0 4096x2400x24'"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# lilv also looks in ~/.lv2, where `make install` puts a copy that may be older than this build.
export HOME="$work/home"
mkdir -p "$HOME"

status=0
timeout 300 "$host_check" --format VST3 --plugin "$vst3" --editor-rounds $rounds \
    --scaled-rounds $scaled_rounds --capture "$captures/vst3-editor@2x.png" || status=1
timeout 300 "$host_check" --format LV2 --plugin "$uri" --search "$(dirname "$lv2")" --editor-rounds $rounds \
    --scaled-rounds $scaled_rounds || status=1
exit $status
