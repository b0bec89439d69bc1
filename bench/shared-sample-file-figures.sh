#!/bin/sh
# What loading one large sound file named by many samples costs: a library
# whose chanter has twelve samples, each looping its own stretch of one 32 MB
# 8-bit mono WAV (33,000,000 frames at 44.1 kHz, about 12.5 minutes), and a
# preset playing all twelve. Renders 1 s of that preset with cornavox-offline
# and prints the wall-clock time and the peak resident memory of the whole run
# (/usr/bin/time -v), median of three runs, beside the file's decoded size
# (4 bytes a frame). Nothing of the user's is touched.
# usage: bench/shared-sample-file-figures.sh [BUILD_DIR]   (a Release build; default: build)
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
TOOL="$BUILD_DIR/offline/cornavox-offline"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cornavox-shared-sample-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export CORNAVOX_HOME="$WORK/home"
LIBRARY="$WORK/library"
mkdir -p "$LIBRARY/Big" "$CORNAVOX_HOME"

FRAMES=33000000
SAMPLES=12
python3 - "$LIBRARY/Big" "$FRAMES" "$SAMPLES" <<'EOF'
import math, struct, sys
folder, frames, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])

# A 441 Hz tone as unsigned 8-bit samples, written a period at a time.
period = bytes(128 + int(100 * math.sin(2 * math.pi * i / 100)) for i in range(100))
with open(folder + "/big.wav", "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + frames) + b"WAVE")
    f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, 44100, 44100, 1, 8))
    f.write(b"data" + struct.pack("<I", frames))
    chunk = period * 10000
    written = 0
    while written < frames:
        part = chunk[: frames - written]
        f.write(part)
        written += len(part)
    if frames % 2:
        f.write(b"\0")

stretch = frames // count
samples, notes = [], []
for k in range(count):
    name = "N%d" % k
    start, end = k * stretch + 1000, (k + 1) * stretch - 1000
    samples.append(
        "<SAMPLE><NAME>%s</NAME><FILE>big.wav</FILE><NOTE>%d</NOTE><FREQ>441</FREQ><PITCH>1</PITCH>"
        "<GAIN>1</GAIN><START>%d</START><END>%d</END></SAMPLE>" % (name, 60 + k, start, end))
    notes.append(
        '<NOTE NAME="%s" INSTRUMENT="Big Chanter" SAMPLE="%s" PITCH="1" TMPPITCH="1" GAIN="1" PAN="0" '
        'TRANSPOSITION="0" ACTIVEATSTART="0"/>' % (name, name))
with open(folder + "/Big.CHT", "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<VORN_INSTRUMENT NAME="Big Chanter" Bb3="70">%s'
            '</VORN_INSTRUMENT>\n' % "".join(samples))
with open(folder + "/Big.PST", "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<VORN_PRESET_LIST NAME="Big"><PRESET VERSION="3" NAME="Big">'
            '<VOICE ISCHANTER="1" MONO="1" FONDAMENTALE="0">%s</VOICE></PRESET></VORN_PRESET_LIST>\n'
            % "".join(notes))
EOF

echo "file: $(stat -c %s "$LIBRARY/Big/big.wav") bytes, $FRAMES frames; decoded first channel: $((FRAMES * 4 / 1048576)) MiB"
for run in 1 2 3; do
    /usr/bin/time -v "$TOOL" render --library "$LIBRARY" --seconds 1 --notes "0.1:62,0.6:-1" \
        --out "$WORK/out.wav" > "$WORK/render.txt" 2> "$WORK/time-$run.txt" || {
        cat "$WORK/render.txt" "$WORK/time-$run.txt" >&2
        exit 1
    }
    grep -q "^rendered" "$WORK/render.txt" || { cat "$WORK/render.txt" >&2; exit 1; }
    grep -v "^rendered" "$WORK/render.txt" | head -5 >&2 || true
done

median() { sort -n | sed -n 2p; }
SECONDS_TAKEN=$(for run in 1 2 3; do
    sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$WORK/time-$run.txt" \
        | awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = s * 60 + $i; print s }'
done | median)
PEAK_KB=$(for run in 1 2 3; do
    sed -n 's/.*Maximum resident set size (kbytes): //p' "$WORK/time-$run.txt"
done | median)
echo "render of 1 s with $SAMPLES samples on one file: ${SECONDS_TAKEN} s wall clock, peak $((PEAK_KB / 1024)) MiB resident (median of 3)"
