#!/bin/bash
# Renders the same performance with two builds of cornavox-offline and checks
# that the WAV files are the same to the bit: the default library's pipes
# playing a melody note every 0.25 s over the drones (chanter, second voice,
# three drones, the valve now and then), as 32-bit float WAV, with every effect
# on and with the voices alone, at 48 kHz in blocks of 256 and at 44.1 and
# 96 kHz in other block sizes. The second build renders once with each SIMD
# kernel it can run (CORNAVOX_SIMD).
#
# usage: bench/compare-renders.sh OLD_BUILD_DIR NEW_BUILD_DIR [SECONDS]   (default 60)
# Needs fluidsynth and fluid-soundfont-gm (for the default library). Exits 1 on
# the first difference.
set -euo pipefail
cd "$(dirname "$0")/.."

OLD="$1/offline/cornavox-offline"
NEW="$2/offline/cornavox-offline"
LENGTH=${3:-60}
for tool in "$OLD" "$NEW"; do
    [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 1; }
done

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export CORNAVOX_HOME="$WORK/home"

"$NEW" install-default-library "$WORK/library" >/dev/null
"$NEW" note-sequence --seconds "$LENGTH" --step 0.25 --program 109 --out "$WORK/sequence.mid" >/dev/null

EFFECTS=()
for key in REV_CHT_ON REV_DRO_ON EQ_CHT_ON EQ_DRO_ON SPREAD_ON DELAY_ON FLANGER_ON VIBRATO_ON HUMANIZE_ON VALVE_ON; do
    EFFECTS+=(--set "$key=1")
done

render() { # TOOL OUT RATE BLOCK [--set ...]
    local tool=$1 out=$2 rate=$3 block=$4
    shift 4
    "$tool" render --library "$WORK/library" --midi "$WORK/sequence.mid" --rate "$rate" --block "$block" --bits 32 \
        --set MIDI_CHANTER_TYPE_DEFAULT=7 --set CHANTER_SECOND_ACTIVE=1 "$@" --out "$out" >/dev/null
}

failed=0
for setting in "48000 256" "44100 64" "96000 1000"; do
    read -r rate block <<<"$setting"
    for mix in effects voices; do
        extra=()
        [ "$mix" = effects ] && extra=("${EFFECTS[@]}")
        render "$OLD" "$WORK/old.wav" "$rate" "$block" "${extra[@]}"
        for kernel in scalar sse2 avx2; do
            CORNAVOX_SIMD=$kernel render "$NEW" "$WORK/new.wav" "$rate" "$block" "${extra[@]}"
            if cmp -s "$WORK/old.wav" "$WORK/new.wav"; then
                verdict="identical"
            else
                verdict="DIFFERENT"
                failed=1
            fi
            printf "%-8s %6s Hz, blocks of %4s, %-6s kernel: %s (%s bytes)\n" "$mix" "$rate" "$block" "$kernel" \
                "$verdict" "$(stat -c %s "$WORK/new.wav")"
        done
    done
done
exit $failed
