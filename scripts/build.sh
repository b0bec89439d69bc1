#!/bin/sh
# Builds Cornavox. usage: scripts/build.sh BUILD_DIR BUILD_TYPE [extra cmake options]
set -eu
cd "$(dirname "$0")/.."

BUILD_DIR=${1:-build}
BUILD_TYPE=${2:-Release}
shift 2 || true

export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$(pwd)"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "$@"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
