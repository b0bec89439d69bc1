#!/bin/sh
# Until the window exists: shows what the built subsystems can do from the
# developer's command line.
set -eu
BUILD_DIR=${1:-build}
TOOL="$BUILD_DIR/offline/cornavox-offline"
"$TOOL" || true
echo
"$TOOL" list-library
