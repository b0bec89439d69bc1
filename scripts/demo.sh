#!/bin/sh
# Without a window: plays a short tune on the chanter and drones of the library
# folder's first preset (the default library's "Highland Pipes" on a fresh
# machine) offline, into a WAV file, and says where it is.
set -eu
BUILD_DIR=${1:-build}
TOOL="$BUILD_DIR/offline/cornavox-offline"
OUT="$(cd "$BUILD_DIR" && pwd)/cornavox-demo.wav"

"$TOOL" list-library

# One note per beat ("-" holds the note), the chanter's scale from low G (68)
# to high A (82); a beat lasts 0.45 s.
TUNE="70 70 72 74 77 74 70 - 72 72 74 77 79 77 74 72 70 70 72 74 77 79 80 82 80 77 74 72 70 - - -"
NOTES=$(echo "$TUNE" | awk '{
    for (i = 1; i <= NF; ++i) if ($i != "-") printf "%s%.2f:%s", (n++ ? "," : ""), 0.5 + (i - 1) * 0.45, $i
    printf ",%.2f:-1", 0.5 + NF * 0.45 }')

"$TOOL" render --notes "$NOTES" --set DRONE_ON=1 --out "$OUT"
echo
echo "Played offline: listen to the tune in $OUT"
