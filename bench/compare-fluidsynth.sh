#!/bin/bash
# Side by side: renders the same note sequence (a melody note every 0.25 s over
# three held drone notes, as a standard MIDI file on the General MIDI bag pipe)
# with cornavox-offline render and with fluidsynth, and prints the CPU time
# (user + system) of each and their ratio. Twice: the voices alone against
# fluidsynth without reverb and chorus, then every Cornavox effect on against
# fluidsynth with reverb and chorus.
#
# usage: bench/compare-fluidsynth.sh [BUILD_DIR] [SECONDS]   (defaults: build, 600)
# Needs the Debian packages fluidsynth and fluid-soundfont-gm. Takes minutes:
# not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${1:-build}
LENGTH=${2:-600}
TOOL="$BUILD_DIR/offline/cornavox-offline"
SOUNDFONT=/usr/share/sounds/sf2/FluidR3_GM.sf2
RATE=48000

for needed in "$TOOL" "$SOUNDFONT" "$(command -v fluidsynth || true)"; do
    if [ -z "$needed" ] || [ ! -e "$needed" ]; then
        echo "missing: ${needed:-fluidsynth} (build Cornavox; apt-get install fluidsynth fluid-soundfont-gm)" >&2
        exit 1
    fi
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export CORNAVOX_HOME="$WORK/home"

"$TOOL" install-default-library "$WORK/library" >/dev/null
"$TOOL" note-sequence --seconds "$LENGTH" --step 0.25 --program 109 --out "$WORK/sequence.mid" >/dev/null

# CPU seconds (user + system) of a command, its output discarded.
cpu_seconds() {
    local TIMEFORMAT='%3U %3S'
    local times
    times=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
    echo "$times" | awk '{ printf "%.2f", $1 + $2 }'
}

cornavox() {
    # Redpipe - GHB Standard: chanter on channel 1, note 46 on channel 2 switches the drones.
    cpu_seconds "$TOOL" render --library "$WORK/library" --midi "$WORK/sequence.mid" \
        --rate "$RATE" --bits 16 --set MIDI_CHANTER_TYPE_DEFAULT=7 --set CHANTER_SECOND_ACTIVE=1 "$@" \
        --out "$WORK/cornavox.wav"
}

fluid() {
    cpu_seconds fluidsynth -ni -F "$WORK/fluidsynth.wav" -r "$RATE" "$@" "$SOUNDFONT" "$WORK/sequence.mid"
}

report() {
    awk -v name="$1" -v c="$2" -v f="$3" \
        'BEGIN { printf "%-34s %9.2f s %11.2f s %8.1fx\n", name, c, f, (c > 0 ? f / c : 0) }'
}

echo "Sequence: $LENGTH s at $RATE Hz, a melody note every 0.25 s over three drone notes."
printf "%-34s %11s %13s %9s\n" "" "cornavox" "fluidsynth" "ratio"

EFFECTS=()
for key in REV_CHT_ON REV_DRO_ON EQ_CHT_ON EQ_DRO_ON SPREAD_ON DELAY_ON FLANGER_ON VIBRATO_ON HUMANIZE_ON VALVE_ON; do
    EFFECTS+=(--set "$key=1")
done

report "voices (fluidsynth -R 0 -C 0)" "$(cornavox)" "$(fluid -R 0 -C 0)"
report "every effect (fluidsynth -R 1 -C 1)" "$(cornavox "${EFFECTS[@]}")" "$(fluid -R 1 -C 1)"
echo "ratio: fluidsynth CPU time / cornavox CPU time"
