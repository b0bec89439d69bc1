#!/bin/sh
# Installs what is missing, builds Cornavox and starts it. A library folder that
# holds no instrument gets the default library first.
set -eu
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build Release

TOOL=build/offline/cornavox-offline
LIBRARY=$("$TOOL" library-folder)
if "$TOOL" list-library "$LIBRARY" | tail -n 1 | grep -qx "instruments: 0"; then
    "$TOOL" install-default-library "$LIBRARY"
fi

exec scripts/demo.sh build
