#!/bin/sh
# How reliably Ctrl+C quits an application that has just started: STARTS
# starts, each on a home of its own (the test library and the what's-new
# pages), each sent SIGINT 0 to 600 ms after its first painted frame (another
# delay each time), in a virtual display and a dummy JACK server of the
# script's own (nothing of the user's is touched). A start that has not ended
# 15 s after the signal counts as hung and is killed; one that ends with a
# status other than 0 counts as failed. Each run's page processes must be gone
# once it has ended.
#  HINT_NUMBER: left out, a first start (the setup pages, the what's-new page
#  pending behind them); given, a configured start with that HINT_NUMBER (1:
#  the what's-new page shown and loading at start, 5: no page).
# usage: bench/sigint-stress.sh [BUILD_DIR] [STARTS] [HINT_NUMBER]   (default: build 20)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
STARTS=${2:-20}
HINT=${3:-}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cornavox-sigint-XXXXXX")
. bench/virtual-session.sh

"$TOOL" make-test-library "$WORK/library" > "$WORK/library.txt"
mkdir -p "$WORK/library/local"
cp resources/core/pages/* "$WORK/library/local/"

QUIT=0 HUNG=0 FAILED=0 LEFT=0
for RUN in $(seq "$STARTS"); do
    export CORNAVOX_HOME="$WORK/home-$RUN"
    mkdir -p "$CORNAVOX_HOME/Cornavox"
    cp -r "$WORK/library" "$CORNAVOX_HOME/Cornavox/Library"
    if [ -n "$HINT" ]; then
        printf '<?xml version="1.0" encoding="UTF-8"?>\n<VORN_CONFIG version="3" hint_number="%s"/>\n' "$HINT" \
            > "$CORNAVOX_HOME/Cornavox/Library/vorn_config.xml"
    fi
    launch_app || true
    DELAY=$(( (RUN * 37) % 600 ))
    sleep "$(printf '0.%03d' "$DELAY")"
    PAGES=$(descendants "$APP_PID")
    if ! interrupt_app; then
        HUNG=$((HUNG + 1))
        echo "start $RUN, SIGINT ${DELAY} ms after the first frame: still running 15 s later"
        kill -KILL "$APP_PID"
    fi
    STATUS=0; wait "$APP_PID" || STATUS=$?
    APP_PID=""
    if [ "$STATUS" -eq 0 ]; then
        QUIT=$((QUIT + 1))
    elif [ "$STATUS" -ne 137 ]; then
        FAILED=$((FAILED + 1))
        echo "start $RUN, SIGINT ${DELAY} ms after the first frame: ended with status $STATUS"
    fi
    for pid in $PAGES; do
        for _ in $(seq 100); do running "$pid" || break; sleep 0.05; done
        if running "$pid"; then
            LEFT=$((LEFT + 1)); kill -KILL "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$CORNAVOX_HOME"
done
echo "quit $QUIT of $STARTS (hung $HUNG, failed $FAILED; page processes left behind: $LEFT)"
[ "$QUIT" -eq "$STARTS" ] && [ "$LEFT" -eq 0 ]
