#!/usr/bin/env bash
# The include-graph check on this project, then on a small house of its own: it passes while the
# floors stack one way and fails on an include that reaches upward or on floors that use each other.
# usage: include_graph_test.sh PROJECT_ROOT
set -uo pipefail

root=$1
check="$(dirname "$0")/check_include_graph.py"
source "$(dirname "$0")/test-lib.sh"

python3 "$check" "$root" || fail "this project's floors do not stack one way"

house=$work/house
# What the check prints about a house it must refuse, or nothing when it passes the house.
refusal() { python3 "$check" "$1" > "$work/out" || cat "$work/out"; }

mkdir -p "$house/plugin" "$house/state" "$house/ui"
printf 'ondrel_add_floor(state)\nondrel_add_floor(ui USES ondrel_state OndrelBinaryData)\n' > "$house/CMakeLists.txt"
printf '#pragma once\n' > "$house/state/Ground.h"
printf '#include "Ground.h"\n#include "BinaryData.h"\n' > "$house/ui/Room.h"
printf '#include "Room.h"\n' > "$house/plugin/Top.cpp"
python3 "$check" "$house" > /dev/null || fail "a house that stacks one way was refused"

printf '#include "Room.h"\n' > "$house/state/Ground.cpp"
refusal "$house" | grep -q "state/Ground.cpp includes Room.h from ui/" ||
    fail "an include from the ground floor up to a room was not caught"
rm "$house/state/Ground.cpp"

printf '#include "Top.h"\n' > "$house/ui/Room.cpp"
printf '#pragma once\n' > "$house/plugin/Top.h"
refusal "$house" | grep -q "ui/Room.cpp includes Top.h from plugin/" ||
    fail "an include of the top floor from a room was not caught"
rm "$house/ui/Room.cpp"

printf 'ondrel_add_floor(state USES ondrel_ui)\nondrel_add_floor(ui USES ondrel_state)\n' > "$house/CMakeLists.txt"
refusal "$house" | grep -q "round a loop" || fail "floors that use each other were not caught"

finish "include graph"
