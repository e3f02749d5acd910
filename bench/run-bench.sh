#!/usr/bin/env bash
# Measures the peer plug-ins first (and our own LV2 build against them in the same host), then the
# plug-in itself with the peers' results for the ratios, then the fixed stages in detail, then the
# window. Usage: bench/run-bench.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: run-bench.sh BUILD_DIR}

peers=$(mktemp)
empty_home=$(mktemp -d)
trap 'rm -rf "$peers" "$empty_home"' EXIT

# Our LV2 comes from this build only, never from an installed copy in ~/.lv2: JUCE's LV2 hosting
# always searches ~/.lv2, so the peer bench runs with an empty home folder.
lv2_build=$(realpath "$build/OndrelZivirovudoEffects_artefacts/Release/LV2")
echo "Measuring the peer plug-ins (LV2, hosted through JUCE)..."
HOME="$empty_home" "$build/bench/ondrel_peer_bench_artefacts/Release/ondrel_peer_bench" "$lv2_build" > "$peers" ||
    echo "peer measurement failed; the table shows no ratios" >&2
echo

"$build/bench/ondrel_bench" --peers "$peers"
echo
echo "Fixed stages in detail (Google Benchmark):"
"$build/bench/ondrel_stage_bench" --benchmark_min_time=0.5
echo
echo "The window (software renderer, fastest CPU time of the message thread):"
"$build/bench/ondrel_gui_bench"
