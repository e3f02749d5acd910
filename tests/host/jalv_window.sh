#!/usr/bin/env bash
# Shows the LV2's window in jalv's GTK 3 host under a dummy JACK server, captures the plug-in's
# window from the screen to a PNG and fails when it is missing, of the wrong size, or blank.
# Given ondrel-snapshot, it then uses the preset browser in that window as a user would, through
# XTest: a click on the preset's name opens it, typing filters it and Enter loads the first match,
# which the window must then show (compared with ondrel-snapshot's picture of that preset). The
# browser, filtered, is captured to OUT_PNG with "-browser" before its extension.
# Needs an X display with 24-bit colour: the test runs it under xvfb-run.
# usage: jalv_window.sh LV2_BUNDLE LV2_URI OUT_PNG [ONDREL_SNAPSHOT]
set -uo pipefail

bundle=$(realpath "$1") uri=$2 png=$3 snapshot=${4:-}
here=$(dirname "$0")
window_title="Ondrel Zivirovudo Effects" # jalv names its window after the plug-in
LV2_PATH=$(dirname "$bundle")
export LV2_PATH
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

[ -n "${DISPLAY:-}" ] || fail "no X display; run under xvfb-run -a -s '-screen 0 2048x1280x24'"

jackd --no-realtime -d dummy -r 48000 -p 512 > /dev/null 2>&1 &
jackd_pid=$!
jack_wait --wait --timeout 20 > /dev/null 2>&1 || fail "the dummy JACK server did not start"

jalv.gtk3 --no-menu --jack-name ondrel-window "$uri" < /dev/null > "$log" 2>&1 &
jalv_pid=$!

# Prints the id and size of the plug-in's own window: the deepest one under jalv's window, once it
# is no longer one of GTK's and has a real size.
plugin_window() {
    xwininfo -tree -name "$window_title" 2> /dev/null | awk '
        /^ +0x[0-9a-f]+ / && match($0, /[^ ]/) > deepest {
            deepest = RSTART; id = $1; size = ""
            for (i = 2; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) size = $i
            sub(/\+.*/, "", size); owned_by_gtk = /jalv/
        }
        END { split(size, wh, "x"); if (id != "" && !owned_by_gtk && wh[1] > 100 && wh[2] > 100) print id, size }'
}
# A busy machine may take a while to start GTK and embed the plug-in.
window="" size=""
for _ in $(seq 120); do
    kill -0 "$jalv_pid" 2> /dev/null || fail "jalv.gtk3 exited early"
    read -r window size < <(plugin_window)
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || {
    xwininfo -root -tree
    fail "the plug-in's window did not appear within 60 s (jalv shows it through suil's X11-in-GTK3 module)"
}

# JUCE's LV2 wrapper fits the 1152 x 647 editor to its 16:9 constraint before it asks for room,
# which may move it by a pixel.
within_a_pixel() {
    local difference=$(($1 - $2))
    [ "${difference#-}" -le 1 ]
}
width=${size%x*} height=${size#*x}
if ! within_a_pixel "$width" 1152 || ! within_a_pixel "$height" 647; then
    fail "the plug-in's window is $width x $height, expected 1152 x 647"
fi

# Capture until the picture shows the plug-in's artwork: the first paint may still be on its way.
# capture [NAME]: the window as it is now, in $work/NAME.ppm (NAME defaults to "window").
capture() {
    local name=${1:-window}
    xwd -silent -id "$window" > "$work/$name.xwd" && xwdtopnm "$work/$name.xwd" 2> /dev/null > "$work/$name.ppm"
}
shows_picture=false statistics=""
for _ in $(seq 20); do
    sleep 1
    capture && pnmtopng "$work/window.ppm" 2> /dev/null > "$png" || continue
    statistics=$(python3 "$here/image_statistics.py" "$work/window.ppm") && shows_picture=true && break
done
[ -s "$png" ] || fail "could not capture the window $window"
echo "captured the plug-in's window ($width x $height) to $png: $statistics"
$shows_picture || fail "the plug-in's window looks blank: no artwork, or not painted"

# distance A B [LEFT TOP RIGHT BOTTOM]: how far apart two captures in $work are, 0 to 255, over
# the whole window or the part given as fractions of its size.
distance() { python3 "$here/image_distance.py" "$work/$1.ppm" "$work/$2.ppm" "${@:3}"; }
# further A B LIMIT: true when the captures are more than LIMIT apart.
further() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > float(sys.argv[2]) else 1)" "$(distance "$1" "$2")" "$3"; }
# Root-window pixel of a point of the 1920 x 1080 design.
at() { echo "$((left + $1 * width / 1920)),$((top + $2 * height / 1080))"; }
# act ACTION... then give the window time to paint.
act() { python3 "$here/xtest_input.py" "$@" || fail "could not send input: $*"; sleep 1.5; }

if [ -n "$snapshot" ]; then
    read -r left top < <(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}')
    capture before || fail "could not capture the window before the browser opened"
    # The preset's name, in the middle of the preset bar. A window still settling on a loaded machine
    # may let a click go by, so it is clicked again until the browser shows.
    opened=false
    for _ in $(seq 5); do
        act "click:$(at 960 131)"
        capture opened && further opened before 8 && opened=true && break
    done
    $opened || fail "a click on the preset's name opened no browser"
    act "type:trench"
    capture filtered && further filtered opened 0.5 || fail "typing into the browser changed nothing"
    pnmtopng "$work/filtered.ppm" 2> /dev/null > "${png%.png}-browser.png"
    act "key:Return"
    capture chosen || fail "could not capture the window after Enter"

    "$snapshot" --preset "Deep Trench" "$work/trench.png" && "$snapshot" "$work/default.png" ||
        fail "ondrel-snapshot could not paint the references"
    pngtopnm "$work/trench.png" > "$work/trench.ppm" && pngtopnm "$work/default.png" > "$work/default.ppm"
    pnmtopng "$work/chosen.ppm" 2> /dev/null > "${png%.png}-chosen.png"
    # The preset's name in the strip (design 820..1100 x 118..145), where a capture at the host's
    # size and the tool's picture agree to the pixel: the name shown must be the match's.
    name_field=(0.427 0.109 0.573 0.134)
    to_trench=$(distance chosen trench "${name_field[@]}") to_default=$(distance chosen default "${name_field[@]}")
    apart=$(distance trench default "${name_field[@]}")
    echo "after Enter, the preset's name is $to_trench from \"003 - Deep Trench\" and $to_default from" \
        "Default (which are $apart apart)"
    python3 -c "import sys; t, d, a = map(float, sys.argv[1:]); sys.exit(0 if t < a / 4 and d > a * 3 / 4 else 1)" \
        "$to_trench" "$to_default" "$apart" || fail "Enter did not load the first match, 003 - Deep Trench"
    echo "jalv.gtk3: the preset's name opened the browser, typing filtered it, Enter loaded the match"
fi

kill -INT "$jalv_pid"
timeout 20 tail --pid="$jalv_pid" -f /dev/null || fail "jalv.gtk3 did not stop on SIGINT"
wait "$jalv_pid" 2> /dev/null
jalv_pid=""

if grep -Eiq "error|fail|crash|segmentation|assert" "$log"; then
    fail "jalv.gtk3 reported problems"
fi
echo "jalv.gtk3 showed the plug-in's window"
