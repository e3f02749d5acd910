#!/usr/bin/env bash
# Reads the built LV2 bundle as hosts do (lv2info): it must offer the 250 factory presets, labelled as
# the plug-in's taskbar labels them ("001 - Abyssal Drift"), and no preset without a label, which
# hosts would list as a blank entry that does nothing.
# usage: lv2_preset_list.sh LV2_BUNDLE LV2_URI ONDREL_RENDER
set -euo pipefail

bundle=$(realpath "$1") uri=$2 render=$3
# Only this bundle: an installed copy elsewhere may be older than this build.
export LV2_PATH=$(dirname "$bundle")

info=$(lv2info "$uri" 2>&1)
# lv2info lists each preset's label on a line of its own under "Presets:".
labels=$(awk '/^\tPresets:/ { inPresets = 1; sub(/^\tPresets: */, ""); if ($0 != "") print; next }
              inPresets && /^\t         / { sub(/^[ \t]*/, ""); print; next }
              { inPresets = 0 }' <<< "$info" | sort)
if grep -q "has no rdfs:label" <<< "$info" || grep -qx "" <<< "$labels"; then
    echo "FAIL: lv2info lists a preset without a label:"
    echo "$info"
    exit 1
fi
expected=$("$render" --list-presets | sort)
if [ "$labels" != "$expected" ]; then
    echo "FAIL: the LV2 presets differ from the factory bank:"
    diff <(echo "$expected") <(echo "$labels") | head -20
    exit 1
fi
echo "lv2info lists the $(wc -l <<< "$labels") factory presets with the bank's labels, and no other"
