#!/bin/sh
# Starts of the application on the default library with three library folders
# holding one preset list of nearly 64 MiB each (the default preset copied
# under new names), in a virtual display and a dummy JACK server of the
# script's own:
#  - the time from the process start to the first painted frame and the peak
#    resident memory of the process by then (median of 3 starts);
#  - the time SIGTERM takes to end the application when it comes one second
#    into the start (median of 3);
#  - whether the start warned about the lists it left out, and whether the
#    user's own list ("My Pipes" in vorn_preset.PST) was kept.
# usage: [LIST_MIB=64] bench/large-preset-lists.sh [BUILD_DIR]
#   (a Release build; default: build. LIST_MIB: the size of each large list.)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cornavox-lists-XXXXXX")
. bench/virtual-session.sh

install_default_library
add_user_presets

# Each large list: the user's preset again and again under new names, in
# folders of 999, up to LIST_MIB MiB less a little (within the old limit of
# 64 MiB a list).
python3 - "$LIBRARY" "${LIST_MIB:-64}" <<'EOF'
import os, re, sys
library, mib = sys.argv[1], int(sys.argv[2])
presets = open(library + "/vorn_preset.PST", "rb").read()
preset = re.search(rb"<PRESET\b.*?</PRESET>", presets, re.S).group(0)
limit = mib * 1024 * 1024 - 64 * 1024
for n in (1, 2, 3):
    os.makedirs(f"{library}/Large {n}")
    with open(f"{library}/Large {n}/large.PST", "wb") as out:
        out.write(b'<?xml version="1.0" encoding="UTF-8"?>\r\n<VORN_PRESET_LIST>\r\n')
        written, count = 0, 0
        while written + len(preset) + 200 < limit:
            if count % 999 == 0:
                if count:
                    out.write(b"</LIST_GROUP>\r\n")
                out.write(b'<LIST_GROUP NAME="Large %d-%d">\r\n' % (n, count // 999))
            piece = re.sub(rb'NAME="[^"]*"', b'NAME="Large %d %d"' % (n, count), preset, count=1) + b"\r\n"
            out.write(piece)
            written += len(piece) + 40
            count += 1
        out.write(b"</LIST_GROUP>\r\n</VORN_PRESET_LIST>\r\n")
EOF
USER_LIST="$WORK/user-list.PST"
cp "$LIBRARY/vorn_preset.PST" "$USER_LIST"
echo "lists: $(cd "$LIBRARY" && stat -c '%n %s bytes' vorn_preset.PST */*.PST | paste -sd';' | sed 's/;/; /g')"

median() { sort -n "$1" | sed -n 2p; }

# Starts, each ended by SIGTERM once its first frame is painted.
: > "$WORK/frames"; : > "$WORK/peaks"
for _ in 1 2 3; do
    if ! launch_app; then
        echo "no first frame within 30 s" >&2
        kill -KILL "$APP_PID"
        exit 1
    fi
    sed -n 's/First frame painted \([0-9]*\) ms.*/\1/p' "$WORK/app.txt" >> "$WORK/frames"
    awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/$APP_PID/status" >> "$WORK/peaks"
    # The warnings of the start open once the window is up.
    alert=no
    for _ in $(seq 100); do
        if xdotool search --name "^Preset lists left out$" > /dev/null 2>&1; then alert=yes; break; fi
        sleep 0.05
    done
    kill -TERM "$APP_PID"
    wait "$APP_PID" || true
    APP_PID=""
done
echo "start to first painted frame (ms): $(tr '\n' ' ' < "$WORK/frames")- median $(median "$WORK/frames") ms"
echo "peak resident memory by then (MiB): $(tr '\n' ' ' < "$WORK/peaks")- median $(median "$WORK/peaks") MiB"
echo "the window's alert \"Preset lists left out\" shown after the first frame of the last start: $alert"
echo "lists left out, as cornavox-offline presets reads the library:"
"$TOOL" presets 2>&1 > /dev/null | sed -n "s|^unreadable preset list: $LIBRARY/|  |p"

# SIGTERM one second into a start: the time until the process has ended.
: > "$WORK/answers"
for _ in 1 2 3; do
    "$APP" > "$WORK/app.txt" 2> "$WORK/app-errors.txt" &
    APP_PID=$!
    sleep 1
    start=$(date +%s%N)
    kill -TERM "$APP_PID"
    for _ in $(seq 2400); do running "$APP_PID" || break; sleep 0.025; done
    if running "$APP_PID"; then
        echo "SIGTERM not answered within 60 s" >&2
        kill -KILL "$APP_PID"
    fi
    end=$(date +%s%N)
    wait "$APP_PID" || true
    APP_PID=""
    echo $(((end - start) / 1000000)) >> "$WORK/answers"
done
echo "SIGTERM 1 s into the start answered after (ms): $(tr '\n' ' ' < "$WORK/answers")- median $(median "$WORK/answers") ms"

if cmp -s "$USER_LIST" "$LIBRARY/vorn_preset.PST"; then kept=yes; else kept=no; fi
echo "the user's list kept as it was: $kept"
