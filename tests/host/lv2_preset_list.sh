#!/usr/bin/env bash
# Reads the built LV2 bundle as hosts do (lv2info) and fails when it offers a preset without a label:
# hosts list such a preset as a blank entry that does nothing.
# usage: lv2_preset_list.sh LV2_BUNDLE LV2_URI
set -euo pipefail

bundle=$(realpath "$1") uri=$2
# Only this bundle: an installed copy elsewhere may be older than this build.
export LV2_PATH=$(dirname "$bundle")

info=$(lv2info "$uri" 2>&1)
# lv2info lists each preset's label on a line of its own under "Presets:".
unnamed=$(awk '/^\tPresets:/ { inPresets = 1; next }
               inPresets && /^\t         / { if ($0 ~ /^[ \t]*$/) count++; next }
               { inPresets = 0 }
               /has no rdfs:label/ { count++ }
               END { print count + 0 }' <<< "$info")
if [ "$unnamed" -ne 0 ]; then
    echo "FAIL: lv2info lists $unnamed preset(s) without a label:"
    echo "$info"
    exit 1
fi
echo "lv2info lists no preset without a label"
