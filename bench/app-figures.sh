#!/bin/sh
# Figures of the application itself, on the default library, in a virtual
# display and a dummy JACK server of the script's own (no screen or sound card
# needed; nothing of the user's is touched):
#  - the time from the process start to the first painted frame (the line the
#    application prints), median of 5 starts;
#  - the message thread's CPU time over 30 s idle on the home screen, then
#    while the drones play for 30 s, with the header's meter showing them.
# usage: bench/app-figures.sh [BUILD_DIR]   (a Release build; default: build)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
APP="$BUILD_DIR/app/Cornavox"
TOOL="$BUILD_DIR/offline/cornavox-offline"
[ -x "$APP" ] && [ -x "$TOOL" ] || { echo "build $BUILD_DIR first (scripts/build.sh $BUILD_DIR Release)" >&2; exit 2; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/cornavox-figures-XXXXXX")
SERVER="cornavox-figures-$$"
XVFB_PID="" JACK_PID="" APP_PID=""
cleanup() {
    for pid in $APP_PID $JACK_PID $XVFB_PID; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

export CORNAVOX_HOME="$WORK/home"
"$TOOL" install-default-library "$CORNAVOX_HOME/Cornavox/Library" > "$WORK/install.txt"
# As after a first run whose news were read: no first-run page covers the window.
printf '<?xml version="1.0" encoding="UTF-8"?>\n<VORN_CONFIG version="3" hint_number="5"/>\n' \
    > "$CORNAVOX_HOME/Cornavox/Library/vorn_config.xml"

# A display: Xvfb picks a free number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$WORK/display" 2> "$WORK/xvfb.txt" &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$WORK/display")"

jackd --no-realtime --name "$SERVER" -d dummy -r 48000 -p 128 > "$WORK/jack.txt" 2>&1 &
JACK_PID=$!
export JACK_DEFAULT_SERVER="$SERVER"
jack_wait --wait --timeout 20 > /dev/null

# Starts the application and waits for its first frame; sets APP_PID.
start_app() {
    rm -f "$WORK/app.txt" # a line left by the run before would count as this one's
    "$APP" > "$WORK/app.txt" 2> "$WORK/app-errors.txt" &
    APP_PID=$!
    for _ in $(seq 600); do
        grep -qs "First frame painted" "$WORK/app.txt" && return 0
        sleep 0.05
    done
    echo "no first frame:" >&2; cat "$WORK/app.txt" "$WORK/app-errors.txt" >&2; exit 1
}

stop_app() {
    kill -TERM "$APP_PID"
    wait "$APP_PID"
    APP_PID=""
}

# Median of 5 starts (the first start of a home writes its settings; it is a sixth, not counted).
start_app; stop_app
: > "$WORK/starts"; : > "$WORK/cpu-starts"
for _ in 1 2 3 4 5; do
    start_app
    sed -n 's/First frame painted \([0-9]*\) ms.*/\1/p' "$WORK/app.txt" >> "$WORK/starts"
    sed -n 's/.*(\([0-9]*\) ms of CPU).*/\1/p' "$WORK/app.txt" >> "$WORK/cpu-starts"
    stop_app
done
echo "start to first painted frame (ms): $(tr '\n' ' ' < "$WORK/starts")"
echo "median: $(sort -n "$WORK/starts" | sed -n 3p) ms (CPU time used by then, median: $(sort -n "$WORK/cpu-starts" | sed -n 3p) ms)"

# CPU over 30 s, as a percentage of one core: the message thread's (the
# main thread's), then the whole process's (audio thread included).
TICKS=$(getconf CLK_TCK)
thread_ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/task/$APP_PID/stat"; }
process_ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"; }
percent() { echo "$1 $2 $TICKS" | awk '{ printf "%.2f", ($2 - $1) / $3 / 30 * 100 }'; }
measure_30s() {
    T0=$(thread_ticks); P0=$(process_ticks)
    sleep 30
    T1=$(thread_ticks); P1=$(process_ticks)
    echo "message thread CPU $1 30 s: $(percent "$T0" "$T1") % of a core" \
         "(whole process, audio thread included: $(percent "$P0" "$P1") %)"
}

# Idle on the home screen, then the drones: the harmony screen's menu button
# shows the header, then its drone button.
start_app
sleep 2
measure_30s "idle on the home screen"
WINDOW=$(xdotool search --onlyvisible --name "^Cornavox - Tollstead$" | head -n 1)
xdotool mousemove --window "$WINDOW" 269 52 click 1    # harmony menu button (frame 221, 10, 97, 32)
sleep 0.5
xdotool mousemove --window "$WINDOW" 714 104 click 1   # DRONE_ON text button (frame 678, 58, 72, 40)
sleep 2
measure_30s "while the drones play"
stop_app
