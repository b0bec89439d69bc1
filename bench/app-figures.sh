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
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cornavox-figures-XXXXXX")
JACK_BLOCK=128
. bench/virtual-session.sh

install_default_library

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
