#!/bin/bash
# Side by side: renders the same note sequence (bench/performance.sh: a melody
# note every 0.25 s over three held drone notes, a standard MIDI file on the
# General MIDI bag pipe) with cornavox-offline render and with fluidsynth, and
# prints the CPU time (user + system) each takes, in two pairings:
#
#   voices alone         against fluidsynth -R 0 -C 0 (no reverb, no chorus)
#   every Cornavox effect against fluidsynth -R 1 -C 1 (reverb and chorus)
#
# Each pairing runs RUNS times (default 3), the two programs in turn, and
# prints the median and the spread (lowest-highest) of each. Start-up is
# subtracted: the median CPU time of rendering a 1 s sequence the same way.
# Both outputs are checked to be as long as the sequence (plus the release
# tail, at most 5 s). The ratio is fluidsynth's median over Cornavox's.
#
# usage: bench/compare-fluidsynth.sh [BUILD_DIR] [SECONDS] [RUNS]   (defaults: build, 600, 3)
# Needs the Debian packages fluidsynth and fluid-soundfont-gm, and python3.
# Takes minutes: not part of the test run.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${1:-build}
LENGTH=${2:-600}
RUNS=${3:-3}
TOOL="$BUILD_DIR/offline/cornavox-offline"
SOUNDFONT=/usr/share/sounds/sf2/FluidR3_GM.sf2

for needed in "$TOOL" "$SOUNDFONT" "$(command -v fluidsynth || true)" "$(command -v python3 || true)"; do
    if [ -z "$needed" ] || [ ! -e "$needed" ]; then
        echo "missing: ${needed:-fluidsynth or python3} (build Cornavox; apt-get install fluidsynth fluid-soundfont-gm python3)" >&2
        exit 1
    fi
done

source bench/performance.sh
prepare_performance "$TOOL" "$LENGTH"
prepare_performance "$TOOL" 1 startup

# CPU seconds (user + system) of a command, its output discarded.
cpu_seconds() {
    local TIMEFORMAT='%3U %3S'
    local times
    times=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
    echo "$times" | awk '{ printf "%.3f", $1 + $2 }'
}

cornavox() { # SEQUENCE [ARGS...]
    local sequence=$1
    shift
    SEQUENCE=$sequence cpu_seconds render_performance "$TOOL" "$WORK/cornavox.wav" --bits 16 "$@"
}

fluid() { # SEQUENCE [ARGS...]
    local sequence=$1
    shift
    cpu_seconds fluidsynth -ni -F "$WORK/fluidsynth.wav" -r "$RATE" "$@" "$SOUNDFONT" "$WORK/$sequence.mid"
}

# Seconds of audio in a WAV file.
wav_seconds() {
    python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print("%.3f" % (w.getnframes() / w.getframerate()))' "$1"
}

check_length() { # NAME FILE
    local seconds
    seconds=$(wav_seconds "$2")
    if ! awk -v s="$seconds" -v l="$LENGTH" 'BEGIN { exit !(s >= l && s <= l + 5) }'; then
        echo "$1 rendered $seconds s, not the sequence's $LENGTH s: the comparison would be unfair" >&2
        exit 1
    fi
    echo "$seconds"
}

median() { tr ' ' '\n' | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
spread() { tr ' ' '\n' | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%.2f-%.2f", lo, hi }'; }

# pairing LABEL FLUIDSYNTH_OPTIONS CORNAVOX_ARGS...: runs, checks and prints one pairing.
pairing() {
    local label=$1 fluidOptions=$2
    shift 2
    local c f cs fs cStart fStart cLength fLength
    c=() f=() cs=() fs=()
    for ((run = 0; run < RUNS; ++run)); do
        cs+=("$(cornavox startup "$@")")
        fs+=("$(fluid startup $fluidOptions)")
    done
    cStart=$(echo "${cs[*]}" | median)
    fStart=$(echo "${fs[*]}" | median)

    for ((run = 0; run < RUNS; ++run)); do
        c+=("$(awk -v t="$(cornavox sequence "$@")" -v s="$cStart" 'BEGIN { printf "%.3f", t - s }')")
        cLength=$(check_length cornavox "$WORK/cornavox.wav")
        f+=("$(awk -v t="$(fluid sequence $fluidOptions)" -v s="$fStart" 'BEGIN { printf "%.3f", t - s }')")
        fLength=$(check_length fluidsynth "$WORK/fluidsynth.wav")
    done

    local cm fm
    cm=$(echo "${c[*]}" | median)
    fm=$(echo "${f[*]}" | median)
    awk -v name="$label" -v cm="$cm" -v cs="$(echo "${c[*]}" | spread)" -v fm="$fm" -v fs="$(echo "${f[*]}" | spread)" \
        'BEGIN { printf "%-38s %7.2f s (%s) %7.2f s (%s) %6.1fx\n", name, cm, cs, fm, fs, (cm > 0 ? fm / cm : 0) }'
    printf "%-38s start-up %.2f s and %.2f s; output %s s and %s s\n" "" "$cStart" "$fStart" "$cLength" "$fLength"
}

echo "Sequence: $LENGTH s at $RATE Hz, a melody note every 0.25 s over three drone notes."
echo "CPU time (user + system) less start-up, median (lowest-highest) of $RUNS runs taken in turn."
printf "%-38s %24s %24s %7s\n" "" "cornavox" "fluidsynth" "ratio"
pairing "voices / fluidsynth -R 0 -C 0" "-R 0 -C 0"
pairing "every effect / fluidsynth -R 1 -C 1" "-R 1 -C 1" "${EFFECTS[@]}"
echo "ratio: fluidsynth's median CPU time over cornavox's"
