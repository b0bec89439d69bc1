#!/bin/bash
# The batch check's time for each target, as the build runs it before the
# target compiles: its command is read from the build's ninja file and run
# RUNS times (default 5), its stamp written to a temporary folder. Prints the
# files it reads (the target's batched sources and the headers beside them)
# and the median of the wall time and of the CPU time (user + system), in
# seconds.
# usage: bench/batch-check-figures.sh [BUILD_DIR] [RUNS]   (a built build folder; default: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=$(cd "${1:-build}" && pwd)
RUNS=${2:-5}
CHECK="$BUILD_DIR/cornavox-batch-check"
[ -x "$CHECK" ] || { echo "no $CHECK: build first" >&2; exit 2; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cornavox-batch-check-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int ((NR + 1) / 2)] }'; }

printf '%-28s %6s %8s %8s\n' target files wall cpu
grep -o "$CHECK [^&]*" "$BUILD_DIR/build.ninja" | sort -u | while read -r _ stamp files; do
    target=$(basename "$stamp" .checked)
    : > "$WORK/times"
    for _ in $(seq "$RUNS"); do
        # The generated files are named from the build folder, where the build runs the check.
        # shellcheck disable=SC2086 # the file names hold no spaces
        (cd "$BUILD_DIR" && TIMEFORMAT='%R %U %S' && { time "$CHECK" "$WORK/$target.checked" $files > /dev/null 2>&1; } 2>> "$WORK/times") \
            || { echo "$target: the check refuses its files" >&2; exit 1; }
    done
    wall=$(awk '{ print $1 }' "$WORK/times" | median)
    cpu=$(awk '{ print $2 + $3 }' "$WORK/times" | median)
    printf '%-28s %6d %8s %8s\n' "$target" "$(echo "$files" | wc -w)" "$wall" "$cpu"
done
