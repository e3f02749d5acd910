#!/usr/bin/env bash
# Runs each fuzz target in turn for a bounded time, starting from the committed seed corpus.
# New inputs go to BUILD_DIR/corpus, findings to BUILD_DIR/artifacts; the seeds stay untouched.
# usage: run-fuzzers.sh BUILD_DIR SECONDS_PER_TARGET
set -euo pipefail

build=$1
seconds=$2
seeds=$(cd "$(dirname "$0")" && pwd)/corpus

# name and longest input: a real state or preset is under 2 KiB, so 16 KiB leaves room to grow
# past the element and attribute limits; a MIDI session program needs far less; a picture of a few
# hundred pixels a few hundred bytes.
targets=("state 16384" "midi 4096" "preset 16384" "picture 4096")

for target in "${targets[@]}"; do
    read -r name max_len <<< "$target"
    corpus=$build/corpus/$name
    artifacts=$build/artifacts/$name/
    mkdir -p "$corpus" "$artifacts"
    # A state's text is a preset's XML: both fuzzers share the preset dictionary.
    dictionary=()
    case $name in state | preset) dictionary=(-dict="$seeds/../preset.dict") ;; esac
    echo "== fuzzing $name for $seconds s"
    "$build/tests/fuzz/ondrel_fuzz_$name" "$corpus" "$seeds/$name" "${dictionary[@]}" \
        -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=1024 \
        -artifact_prefix="$artifacts" -print_final_stats=1 2> "$build/fuzz-$name.log" ||
        { tail -n 60 "$build/fuzz-$name.log"; echo "fuzzer $name found a problem; see $artifacts"; exit 1; }
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$build/fuzz-$name.log"
    echo "corpus: $(find "$corpus" -type f | wc -l) inputs"
done
