#!/bin/bash
# The time a cold build takes: configures a fresh BUILD_DIR from SOURCE_DIR
# (its own scripts/build.sh, with the given cmake options) and builds
# everything there, pinned with taskset to CPUS and without ccache, then
# prints the wall time and the processor time of the build (user + system of
# every compiler and linker it ran), in seconds. Builds started side by side on
# separate processors meet the same load, so only their ratios mean anything
# on a busy machine.
# usage: bench/build-figures.sh SOURCE_DIR BUILD_DIR CPUS BUILD_TYPE [cmake options...]
#   e.g. bench/build-figures.sh . build-pch 0,1 RelWithDebInfo -DCORNAVOX_SANITIZE=ON -DCORNAVOX_BUILD_BENCH=OFF
set -euo pipefail
[ $# -ge 4 ] || { sed -n 's/^# usage: //p' "$0" >&2; exit 2; }
SOURCE_DIR=$(cd "$1" && pwd)
BUILD_DIR=$2
CPUS=$3
shift 3
[ ! -e "$BUILD_DIR" ] || { echo "$BUILD_DIR exists: the figures are of a cold build" >&2; exit 2; }
mkdir -p "$BUILD_DIR"
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
LOG="$BUILD_DIR.log"

export CCACHE_DISABLE=1
TIMEFORMAT='%R %U %S'
{ time taskset -c "$CPUS" "$SOURCE_DIR/scripts/build.sh" "$BUILD_DIR" "$@" > "$LOG" 2>&1; } 2> "$BUILD_DIR.time" \
    || { echo "the build failed: $LOG" >&2; exit 1; }
read -r wall user system < "$BUILD_DIR.time"
rm -f "$BUILD_DIR.time"
printf '%s: wall %.1f s, cpu %.1f s (user %.1f, system %.1f), on %s\n' "$BUILD_DIR" "$wall" \
    "$(echo "$user + $system" | bc)" "$user" "$system" "$CPUS"
