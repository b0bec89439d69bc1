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

# The processors only say how many files compile at a time: what each file is
# compiled with is the same on every machine.
PROCESSORS=$(nproc)

# pch_defines and time_macros let ccache keep files compiled with a
# precompiled header (cmake/PrecompiledHeaders.cmake).
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$(pwd)"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "$@"
# shellcheck disable=SC2086 # target names hold no spaces
cmake --build "$BUILD_DIR" --parallel "$PROCESSORS" $TARGETS
