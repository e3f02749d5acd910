#!/usr/bin/env bash
# Measures the peer plug-ins first, then the plug-in itself with the peers' results for the ratios,
# then the fixed stages in detail, then the window. Usage: bench/run-bench.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: run-bench.sh BUILD_DIR}

peers=$(mktemp)
trap 'rm -f "$peers"' EXIT

echo "Measuring the peer plug-ins (LV2, hosted through JUCE)..."
"$build/bench/ondrel_peer_bench_artefacts/Release/ondrel_peer_bench" > "$peers" ||
    echo "peer measurement failed; the table shows no ratios" >&2
echo

"$build/bench/ondrel_bench" --peers "$peers"
echo
echo "Fixed stages in detail (Google Benchmark):"
"$build/bench/ondrel_stage_bench" --benchmark_min_time=0.5
echo
echo "The window (software renderer, median wall-clock times):"
"$build/bench/ondrel_gui_bench"
