#!/bin/sh
# What the what's-new page costs, on the test library, in a virtual display and
# a dummy JACK server of the script's own (nothing of the user's is touched):
#  - the time from the process start to the first painted frame, median of 5
#    starts, with the page shown at start (HINT_NUMBER 1) and without it
#    (HINT_NUMBER 5);
#  - over the same starts with the page, how long after its view was made the
#    page process answered with its window, and the page had loaded (both
#    printed by the application; the message thread waits for neither);
#  - the memory of the application and of the processes it starts (the
#    page process and WebKit's), resident (RSS) and proportional
#    (PSS), with the page shown and once it has been read;
#  - the processes a start without news runs besides the application (none);
#  - how long a quit takes (SIGINT to the end of the process) with the page
#    shown, and with its page process stopped (SIGSTOP) as a hung one would be.
# usage: bench/whats-new-figures.sh [BUILD_DIR]   (a Release build; default: build)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cornavox-whats-new-XXXXXX")
. bench/virtual-session.sh

export CORNAVOX_HOME="$WORK/home"
LIBRARY="$CORNAVOX_HOME/Cornavox/Library"
"$TOOL" make-test-library "$LIBRARY" > "$WORK/library.txt"
mkdir -p "$LIBRARY/local"
cp resources/core/pages/* "$LIBRARY/local/"

# A configuration written by this version (no first-run setup) with HINT_NUMBER $1.
configure() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<VORN_CONFIG version="3" hint_number="%s"/>\n' "$1" \
        > "$LIBRARY/vorn_config.xml"
}

# Quits the application as a user's Ctrl+C would, and checks that it ended well.
stop_app() {
    interrupt_app || { echo "the application did not quit within 15 s of SIGINT" >&2; exit 1; }
    STATUS=0; wait "$APP_PID" || STATUS=$?
    APP_PID=""
    [ "$STATUS" -eq 0 ] || { echo "the application ended with status $STATUS" >&2; cat "$WORK/app-errors.txt" >&2; exit 1; }
}

median() { sort -n "$1" | sed -n 3p; }

# "RSS PSS" in MB of the processes given.
memory() {
    for pid in "$@"; do
        awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { print r, p }' "/proc/$pid/smaps_rollup" 2>/dev/null || true
    done | awk '{ r += $1; p += $2 } END { printf "%.0f %.0f", r / 1024, p / 1024 }'
}

# The application prints these lines when its page process has answered and when the page has loaded.
PAGE_MADE='s/Page process answered \([0-9]*\) ms.*/\1/p'
PAGE_LOADED='s/Page loaded \([0-9]*\) ms after.*/\1/p'

first_frames() {
    configure "$1"
    : > "$WORK/starts"; : > "$WORK/made"; : > "$WORK/loaded"
    for _ in 1 2 3 4 5; do
        start_app
        sed -n 's/First frame painted \([0-9]*\) ms.*/\1/p' "$WORK/app.txt" >> "$WORK/starts"
        if [ "$1" -lt 5 ]; then
            for _ in $(seq 200); do grep -qs "Page loaded" "$WORK/app.txt" && break; sleep 0.05; done
            sed -n "$PAGE_MADE" "$WORK/app.txt" >> "$WORK/made"
            sed -n "$PAGE_LOADED" "$WORK/app.txt" >> "$WORK/loaded"
        fi
        stop_app
    done
    echo "HINT_NUMBER $1, start to first painted frame (ms): $(tr '\n' ' ' < "$WORK/starts")median $(median "$WORK/starts")"
    if [ "$1" -lt 5 ]; then
        [ "$(wc -l < "$WORK/made")" -eq 5 ] && [ "$(wc -l < "$WORK/loaded")" -eq 5 ] \
            || { echo "the page was not made and loaded at every start" >&2; exit 1; }
        echo "  page process answered, after the view was made (ms): $(tr '\n' ' ' < "$WORK/made")median $(median "$WORK/made")"
        echo "  page loaded, after the view was made (ms): $(tr '\n' ' ' < "$WORK/loaded")median $(median "$WORK/loaded")"
    fi
}

configure 5; start_app; stop_app # the first start of a home writes its settings
first_frames 5
first_frames 1

# Memory with the page shown, and once it has been read.
configure 1
start_app
sleep 5
OTHERS=$(descendants "$APP_PID")
echo "page shown: processes besides the application: $(echo $OTHERS | wc -w)"
set -- $(memory "$APP_PID"); echo "  application alone: RSS $1 MB, PSS $2 MB"
set -- $(memory $OTHERS); echo "  page's processes: RSS $1 MB, PSS $2 MB"
WINDOW=$(xdotool search --onlyvisible --name "^Cornavox - Tollstead$" | head -n 1)
T0=$(date +%s%N)
xdotool mousemove --window "$WINDOW" 908 610 click 1   # continue (frame 840, 560, 136, 48 under the title bar)
for _ in $(seq 500); do [ -z "$(descendants "$APP_PID")" ] && break; sleep 0.01; done
T1=$(date +%s%N)
echo "page read: its processes gone $(( (T1 - T0) / 1000000 )) ms after the click; left: $(descendants "$APP_PID" | wc -w)"
sleep 1
set -- $(memory "$APP_PID"); echo "  application alone: RSS $1 MB, PSS $2 MB"
stop_app

configure 5
start_app
sleep 3
OTHERS=$(descendants "$APP_PID")
WEBKIT=0
for pid in $OTHERS; do tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -qi webkit && WEBKIT=$((WEBKIT + 1)); done
echo "HINT_NUMBER 5: processes besides the application: $(echo $OTHERS | wc -w), of them WebKit's or the page's: $WEBKIT"
stop_app

# A quit with the page shown, as it is and with its page process stopped.
configure 1
for held in no yes; do
    start_app
    for _ in $(seq 600); do grep -qs "Page loaded" "$WORK/app.txt" && break; sleep 0.05; done
    PAGE=""
    for pid in $(descendants "$APP_PID"); do
        tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -q -- --juce-gtkwebkitfork-child && PAGE=$pid && break
    done
    [ -n "$PAGE" ] || { echo "no page process" >&2; exit 1; }
    [ "$held" = no ] || kill -STOP "$PAGE"
    T0=$(date +%s%N)
    stop_app
    T1=$(date +%s%N)
    echo "page shown, its process stopped: $held; SIGINT to the end of the application: $(( (T1 - T0) / 1000000 )) ms;" \
        "page process still running: $(running "$PAGE" && echo yes || echo no)"
done
