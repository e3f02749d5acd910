#!/usr/bin/env bash
# Shows the LV2's window in jalv's GTK 3 host under a dummy JACK server, captures the plug-in's
# window from the screen to a PNG and fails when it is missing, of the wrong size, or blank.
# Needs an X display with 24-bit colour: the test runs it under xvfb-run.
# usage: jalv_window.sh LV2_BUNDLE LV2_URI OUT_PNG
set -uo pipefail

bundle=$(realpath "$1") uri=$2 png=$3
window_size=1152x647
export LV2_PATH=$(dirname "$bundle")
export JACK_DEFAULT_SERVER="ondrel-window-$$"
export JACK_NO_AUDIO_RESERVATION=1
export NO_AT_BRIDGE=1 # there is no accessibility bus on a virtual display
work=$(mktemp -d)
log="$work/jalv.log"
jackd_pid="" jalv_pid=""

cleanup() {
    for pid in $jalv_pid $jackd_pid; do
        kill "$pid" 2> /dev/null || continue
        timeout 10 tail --pid="$pid" -f /dev/null || kill -KILL "$pid" 2> /dev/null
        wait "$pid" 2> /dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -s "$log" ] && { echo "jalv's output:"; cat "$log"; }
    exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no X display; run under xvfb-run -a -s '-screen 0 1920x1200x24'"

jackd --no-realtime -d dummy -r 48000 -p 512 > /dev/null 2>&1 &
jackd_pid=$!
jack_wait --wait --timeout 20 > /dev/null 2>&1 || fail "the dummy JACK server did not start"

jalv.gtk3 --no-menu --jack-name ondrel-window "$uri" < /dev/null > "$log" 2>&1 &
jalv_pid=$!

# The plug-in's own window is the deepest one of its size in the tree under jalv's window. A busy
# machine may take a while to start GTK and map it.
plugin_window() {
    xwininfo -root -tree 2> /dev/null | awk -v size="$window_size" '$0 ~ " " size "\\+" { id = $1 } END { print id }'
}
window=""
for _ in $(seq 120); do
    kill -0 "$jalv_pid" 2> /dev/null || fail "jalv.gtk3 exited early"
    window=$(plugin_window)
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { xwininfo -root -tree; fail "no $window_size window appeared within 60 s"; }

# Capture until the picture shows the plug-in's artwork: the first paint may still be on its way.
capture() {
    xwd -silent -id "$window" > "$work/window.xwd" &&
        xwdtopnm "$work/window.xwd" 2> /dev/null > "$work/window.ppm" &&
        pnmtopng "$work/window.ppm" 2> /dev/null > "$png"
}
shows_picture=false statistics=""
for _ in $(seq 20); do
    sleep 1
    capture || continue
    statistics=$(python3 "$(dirname "$0")/image_statistics.py" "$work/window.ppm") && shows_picture=true && break
done
[ -s "$png" ] || fail "could not capture the window $window"
echo "captured the plug-in's window to $png: $statistics"
$shows_picture || fail "the plug-in's window looks blank: no artwork, or not painted"

kill -INT "$jalv_pid"
timeout 20 tail --pid="$jalv_pid" -f /dev/null || fail "jalv.gtk3 did not stop on SIGINT"
wait "$jalv_pid" 2> /dev/null
jalv_pid=""

if grep -Eiq "error|fail|crash|segmentation|assert" "$log"; then
    fail "jalv.gtk3 reported problems"
fi
echo "jalv.gtk3 showed the plug-in's window"
