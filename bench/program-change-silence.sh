#!/bin/sh
# The silence of a program change in the window, through the application's
# audio path: a dummy JACK server of the script's own (blocks of 128 at
# 48 kHz, as the window takes on a start without saved settings), the
# program-change bench of cornavox_gui_bench playing into it, and for each of
# 100 program changes the silence between the fade-out and the
# fade-in read back from JACK, for a preset with the same instruments and one
# with other instruments; beside it, how long the load itself takes (no device,
# nothing waited for). Figures in milliseconds: min, median, max.
# usage: bench/program-change-silence.sh [BUILD_DIR]   (a Release build; default: build)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cornavox-program-change-XXXXXX")
JACK_BLOCK=128
BENCH="$BUILD_DIR/bench/cornavox_gui_bench"
[ -x "$BENCH" ] || { echo "build $BUILD_DIR first (scripts/build.sh $BUILD_DIR Release)" >&2; exit 2; }
. bench/virtual-session.sh

"$BENCH" --benchmark_filter="programChangeSilence/otherInstruments:[01]/loads:100" \
    --benchmark_counters_tabular=true
