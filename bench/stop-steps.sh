#!/bin/bash
# How the chanter stops: renders STOPS phrases of one note each (a note of the
# default library's chanter, held 0.15 to 0.6 s, drawn with a fixed seed) with
# cornavox-offline, each followed by enough silence for the hold time to stop
# the chanter, and measures every stop in the 32-bit float WAV: the step into
# silence (the last sample before the output stays at zero) as a share of the
# note's peak, and the largest sample-to-sample change of the last 10 ms before
# the silence against the steepest one inside the note.
#
# usage: bench/stop-steps.sh BUILD_DIR [STOPS]   (default 360)
set -euo pipefail
cd "$(dirname "$0")/.."

TOOL="$1/offline/cornavox-offline"
STOPS=${2:-360}
[ -x "$TOOL" ] || { echo "missing: $TOOL" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export CORNAVOX_HOME="$WORK/home"
"$TOOL" install-default-library "$CORNAVOX_HOME/Cornavox/Library" >/dev/null

NOTES=$(python3 - "$STOPS" <<'EOF'
import random, sys
random.seed(44)
t, events = 0.5, []
for _ in range(int(sys.argv[1])):
    length = random.uniform(0.15, 0.6)
    events += ["%.6f:%d" % (t, random.choice([68, 70, 72, 74, 75, 77, 79, 80, 82])), "%.6f:-1" % (t + length)]
    t += length + 0.35  # the hold time (0.1 s) runs out well before the next note
print(",".join(events))
EOF
)
"$TOOL" render --rate 48000 --block 256 --bits 32 --notes "$NOTES" --out "$WORK/stops.wav" >/dev/null

python3 - "$WORK/stops.wav" <<'EOF'
import array, statistics, struct, sys

data = open(sys.argv[1], "rb").read()
at, channels, samples = 12, 0, None
while at < len(data):
    tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
    if tag == b"fmt ":
        channels = struct.unpack("<H", data[at + 10:at + 12])[0]
    elif tag == b"data":
        samples = array.array("f", data[at + 8:at + 8 + size])
    at += 8 + size + (size & 1)
frames = len(samples) // channels
# Both channels at once: the larger magnitude of each frame's change counts.
chan = [samples[c::channels] for c in range(channels)]

def silent(i):
    return all(x[i] == 0.0 for x in chan)

# A stop: the first sample of a run of at least 0.1 s of exact silence after sound.
stops, i, sounding_from = [], 0, None
while i < frames:
    if silent(i):
        j = i
        while j < frames and silent(j):
            j += 1
        if sounding_from is not None and (j - i >= 4800 or j == frames):
            stops.append((sounding_from, i))
            sounding_from = None
        i = j
    else:
        if sounding_from is None:
            sounding_from = i
        i += 1

window = 480  # 10 ms
shares, ratios, worst_full_scale = [], [], 0.0
for start, stop in stops:
    peak = max(max(abs(v) for v in x[start:stop]) for x in chan)
    step = max(abs(x[stop - 1]) for x in chan)
    inside = max(max(abs(x[k + 1] - x[k]) for k in range(start + 2400, stop - 2 * window)) for x in chan)
    last = max(max(abs(x[k + 1] - x[k]) for k in range(stop - window, stop)) for x in chan)
    shares.append(step / peak)
    ratios.append(last / inside)
    worst_full_scale = max(worst_full_scale, step)

shares.sort()
ratios.sort()
n = len(shares)
print("stops measured: %d" % n)
print("step into silence, share of the note's peak: median %.3g, above 0.1 in %.0f %%, above 0.3 in %.0f %%, at most %.3g"
      % (statistics.median(shares), 100.0 * sum(s > 0.1 for s in shares) / n,
         100.0 * sum(s > 0.3 for s in shares) / n, shares[-1]))
print("largest step into silence: %.3g of full scale" % worst_full_scale)
print("largest change of the last 10 ms / steepest inside the note: median %.3f, at most %.3f, above 1 in %d stops"
      % (statistics.median(ratios), ratios[-1], sum(r > 1.0 for r in ratios)))
EOF
