#!/usr/bin/env bash
# Opens the built VST3's and LV2's editors through JUCE's hosting, resizes them to their largest and
# smallest sizes and closes them, ten rounds each. Needs an X display: the test runs it under xvfb-run.
# usage: host_editor.sh HOST_CHECK VST3_BUNDLE LV2_BUNDLE LV2_URI
set -uo pipefail

host_check=$1 vst3=$(realpath "$2") lv2=$(realpath "$3") uri=$4
rounds=10
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display; run under xvfb-run -a -s '-screen 0 2048x1280x24'"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# lilv also looks in ~/.lv2, where `make install` puts a copy that may be older than this build.
export HOME="$work/home"
mkdir -p "$HOME"

status=0
timeout 300 "$host_check" --format VST3 --plugin "$vst3" --editor-rounds $rounds || status=1
timeout 300 "$host_check" --format LV2 --plugin "$uri" --search "$(dirname "$lv2")" --editor-rounds $rounds ||
    status=1
exit $status
