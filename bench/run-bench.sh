#!/usr/bin/env bash
# Measures the peer plug-ins first (and our own LV2 build against them in the same host), then the
# plug-in itself with the peers' results for the ratios, then the fixed stages in detail, then the
# window. Usage: bench/run-bench.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: run-bench.sh BUILD_DIR}

peers=$(mktemp)
trap 'rm -f "$peers"' EXIT

# Our LV2 comes from this build only, never from an installed copy in ~/.lv2.
lv2_build="$build/OndrelZivirovudoEffects_artefacts/Release/LV2"
echo "Measuring the peer plug-ins (LV2, hosted through JUCE)..."
LV2_PATH="$lv2_build:/usr/local/lib/lv2:/usr/lib/lv2" \
    "$build/bench/ondrel_peer_bench_artefacts/Release/ondrel_peer_bench" > "$peers" ||
    echo "peer measurement failed; the table shows no ratios" >&2
echo

"$build/bench/ondrel_bench" --peers "$peers"
echo
echo "Fixed stages in detail (Google Benchmark):"
"$build/bench/ondrel_stage_bench" --benchmark_min_time=0.5
echo
echo "The window (software renderer, fastest CPU time of the message thread):"
"$build/bench/ondrel_gui_bench"
