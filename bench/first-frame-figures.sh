#!/bin/sh
# The time from the process start to the first painted frame (the line the
# application prints), median of STARTS starts after one not counted, in a
# virtual display of the script's own, on the test library with the news read
# (no first-run page). No audio server: the start without a device to open,
# so that the figure is the window's alone (bench/app-figures.sh measures it
# with a JACK server). Nothing of the user's is touched.
# usage: bench/first-frame-figures.sh [BUILD_DIR] [STARTS]   (a Release build; default: build 5)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
STARTS=${2:-5}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cornavox-first-frame-XXXXXX")
NO_AUDIO_SERVER=1
. bench/virtual-session.sh

export CORNAVOX_HOME="$WORK/home"
"$TOOL" make-test-library "$CORNAVOX_HOME/Cornavox/Library" > "$WORK/library.txt"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<VORN_CONFIG version="3" hint_number="5"/>\n' \
    > "$CORNAVOX_HOME/Cornavox/Library/vorn_config.xml"

: > "$WORK/starts"
for RUN in $(seq 0 "$STARTS"); do
    start_app
    [ "$RUN" -eq 0 ] || sed -n 's/First frame painted \([0-9]*\) ms.*/\1/p' "$WORK/app.txt" >> "$WORK/starts"
    interrupt_app || { echo "the application did not quit on SIGINT" >&2; exit 1; }
    APP_PID=""
done
echo "start to first painted frame (ms): $(tr '\n' ' ' < "$WORK/starts")"
echo "median: $(sort -n "$WORK/starts" | sed -n "$(((STARTS + 1) / 2))p") ms"
