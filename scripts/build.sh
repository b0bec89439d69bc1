#!/bin/sh
# Builds Cornavox: everything, or only the targets named with --target (and
# what they need).
# usage: scripts/build.sh BUILD_DIR BUILD_TYPE [--target NAME]... [extra cmake options]
set -eu
cd "$(dirname "$0")/.."

BUILD_DIR=${1:-build}
BUILD_TYPE=${2:-Release}
shift 2 || true

# The --target pairs go to the build, everything else to cmake.
TARGETS=""
count=$#
while [ "$count" -gt 0 ]; do
    argument=$1
    shift
    count=$((count - 1))
    if [ "$argument" = --target ]; then
        [ "$count" -gt 0 ] || { echo "scripts/build.sh: --target needs a name" >&2; exit 2; }
        TARGETS="$TARGETS --target $1"
        shift
        count=$((count - 1))
    else
        set -- "$@" "$argument"
    fi
done

# Each batch of files parses JUCE's headers once: with few processors, which
# could not compile many batches at a time anyway, the batches are larger.
PROCESSORS=$(nproc)
BATCH_SIZE=$((128 / PROCESSORS))
[ "$BATCH_SIZE" -le 64 ] || BATCH_SIZE=64
[ "$BATCH_SIZE" -ge 16 ] || BATCH_SIZE=16

export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$(pwd)"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DCORNAVOX_UNITY_BATCH_SIZE="$BATCH_SIZE" "$@"
# shellcheck disable=SC2086 # target names hold no spaces
cmake --build "$BUILD_DIR" --parallel "$PROCESSORS" $TARGETS
