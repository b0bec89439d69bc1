#!/bin/bash
# Renders the same performance (bench/performance.sh) with two builds of
# cornavox-offline and checks that the WAV files are the same to the bit: as
# 32-bit float WAV, with every effect on and with the voices alone, at 48 kHz
# in blocks of 256 and at 44.1 and 96 kHz in other block sizes. The second
# build renders once with each SIMD kernel (CORNAVOX_SIMD; one the processor
# lacks falls back to the best it has).
#
# usage: bench/compare-renders.sh OLD_BUILD_DIR NEW_BUILD_DIR [SECONDS]   (default 60)
# Exits 1 when any pair differs.
set -euo pipefail
cd "$(dirname "$0")/.."

OLD="$1/offline/cornavox-offline"
NEW="$2/offline/cornavox-offline"
LENGTH=${3:-60}
for tool in "$OLD" "$NEW"; do
    [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 1; }
done

source bench/performance.sh
prepare_performance "$NEW" "$LENGTH"

failed=0
for setting in "48000 256" "44100 64" "96000 1000"; do
    read -r RATE block <<<"$setting"
    for mix in effects voices; do
        extra=(--block "$block" --bits 32)
        [ "$mix" = effects ] && extra+=("${EFFECTS[@]}")
        render_performance "$OLD" "$WORK/old.wav" "${extra[@]}"
        for kernel in scalar sse2 avx2; do
            CORNAVOX_SIMD=$kernel render_performance "$NEW" "$WORK/new.wav" "${extra[@]}"
            if cmp -s "$WORK/old.wav" "$WORK/new.wav"; then
                verdict="identical"
            else
                verdict="DIFFERENT"
                failed=1
            fi
            printf "%-8s %6s Hz, blocks of %4s, %-6s kernel: %s (%s bytes)\n" "$mix" "$RATE" "$block" "$kernel" \
                "$verdict" "$(stat -c %s "$WORK/new.wav")"
        done
    done
done
exit $failed
