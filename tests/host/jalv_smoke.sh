#!/usr/bin/env bash
# Runs the LV2 bundle in the real host jalv under a dummy JACK server for a few seconds, with a
# signal connected, and fails on anything that looks like an error.
# usage: jalv_smoke.sh LV2_BUNDLE LV2_URI
set -uo pipefail

bundle=$(realpath "$1") uri=$2
export LV2_PATH=$(dirname "$bundle")
export JACK_DEFAULT_SERVER="ondrel-smoke-$$"
export JACK_NO_AUDIO_RESERVATION=1
work=$(mktemp -d)
log="$work/jalv.log"
jackd_pid="" jalv_pid="" metro_pid=""

cleanup() {
    exec 3>&- 2> /dev/null
    for pid in $metro_pid $jalv_pid; do kill "$pid" 2> /dev/null && wait "$pid" 2> /dev/null; done
    [ -n "$jackd_pid" ] && kill "$jackd_pid" 2> /dev/null && wait "$jackd_pid" 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

lv2ls | grep -qx "$uri" || { echo "FAIL: lv2ls does not list $uri"; exit 1; }

jackd --no-realtime -d dummy -r 48000 -p 512 > /dev/null 2>&1 &
jackd_pid=$!
jack_wait --wait --timeout 10 > /dev/null 2>&1 || { echo "FAIL: the dummy JACK server did not start"; exit 1; }

# jalv reads commands from stdin: a FIFO held open keeps it from seeing the end of its input.
mkfifo "$work/commands"
jalv -n ondrel-smoke "$uri" < "$work/commands" > "$log" 2>&1 &
jalv_pid=$!
exec 3> "$work/commands"

for _ in $(seq 50); do
    jack_lsp 2> /dev/null | grep -q "^ondrel-smoke:" && break
    sleep 0.1
done
ports=$(jack_lsp 2> /dev/null | grep "^ondrel-smoke:")
[ -n "$ports" ] || { echo "FAIL: jalv did not register its ports"; cat "$log"; exit 1; }

# Feed it a running signal from a metronome client for a few seconds.
jack_metro --bpm 240 --name ondrel-metro > /dev/null 2>&1 &
metro_pid=$!
sleep 0.5
for input in $(echo "$ports" | grep audio_in); do
    jack_connect ondrel-metro:240_bpm "$input" || { echo "FAIL: cannot connect $input"; exit 1; }
done
sleep 3

kill -0 "$jalv_pid" 2> /dev/null || { echo "FAIL: jalv exited early"; cat "$log"; exit 1; }
kill -INT "$jalv_pid"
timeout 10 tail --pid="$jalv_pid" -f /dev/null || { echo "FAIL: jalv did not stop on SIGINT"; exit 1; }
jalv_pid=""

if grep -Eiq "error|fail|warn|crash|segmentation|assert|unknown" "$log"; then
    echo "FAIL: jalv reported problems:"
    cat "$log"
    exit 1
fi
echo "jalv ran the plug-in without error. Ports:"
echo "$ports"
