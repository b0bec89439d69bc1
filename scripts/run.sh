#!/bin/sh
# Installs what is missing, builds Cornavox and starts it. Only what it starts
# is built (the application and cornavox-offline, with what they need), not
# the tests, benchmarks or developer tools, which "scripts/build.sh build
# Release" builds too. A library folder that holds no instrument gets the
# default library first. With a display Cornavox opens its window and plays
# live; with --headless, or without a display, it plays a short tune offline
# into a WAV file instead.
# usage: scripts/run.sh [--headless]
set -eu
cd "$(dirname "$0")/.."

HEADLESS=""
case "${1:-}" in
    "") ;;
    --headless) HEADLESS=yes ;;
    *) echo "usage: scripts/run.sh [--headless]" >&2; exit 2 ;;
esac

scripts/install-deps.sh
scripts/build.sh build Release --target Cornavox --target cornavox-offline

TOOL=build/offline/cornavox-offline
LIBRARY=$("$TOOL" library-folder)
# A library folder not made yet (a first start) holds no instrument either.
if [ ! -d "$LIBRARY" ] || "$TOOL" list-library "$LIBRARY" | tail -n 1 | grep -qx "instruments: 0"; then
    "$TOOL" install-default-library "$LIBRARY"
fi

if [ -n "$HEADLESS" ]; then
    echo "Headless (--headless): playing offline instead of opening the window."
    exec scripts/demo.sh build
fi
if [ -z "${DISPLAY:-}" ]; then
    echo "No display (DISPLAY is not set): playing offline instead of opening the window."
    exec scripts/demo.sh build
fi
exec build/app/Cornavox
