#!/bin/sh
# Builds the libFuzzer harnesses (build-fuzz, clang, every library
# instrumented with AddressSanitizer and UndefinedBehaviorSanitizer), writes
# their seeds with the program's own writers, and runs each harness for a
# while. Not part of CI.
#
# usage: fuzz/run.sh [SECONDS] [HARNESS...]
#   SECONDS  per harness (default 60)
#   HARNESS  e.g. XmlFuzzer MidiFileFuzzer (default: all of them)
# FUZZ_JOBS  parallel fuzzing processes per harness (default: half the cores)
#
# The corpus grows in build-fuzz/fuzz-work/corpus/HARNESS between runs; a
# crash, hang or out-of-memory input lands in build-fuzz/fuzz-work/findings/
# (replay one with: build-fuzz/fuzz/HARNESS FILE).
set -eu
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-60}
[ $# -gt 0 ] && shift
JOBS=${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
BUILD=build-fuzz
WORK=$BUILD/fuzz-work

scripts/install-deps.sh clang
CC=clang CXX=clang++ scripts/build.sh "$BUILD" RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCORNAVOX_FUZZ=ON

HARNESSES=${*:-$(cd fuzz && ls *Fuzzer.cpp | sed 's/\.cpp$//')}

rm -rf "$WORK/seeds"
mkdir -p "$WORK/findings" "$WORK/logs"
"$BUILD/fuzz/cornavox-fuzz-seeds" "$WORK/seeds"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
for harness in $HARNESSES; do
    mkdir -p "$WORK/corpus/$harness"
    log="$WORK/logs/$harness.log"
    echo "== $harness: $SECONDS_EACH s, $JOBS processes"
    # Fork mode keeps going after a finding, so one run collects every fault.
    "$BUILD/fuzz/$harness" "$WORK/corpus/$harness" "$WORK/seeds/$harness" \
        -fork="$JOBS" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
        -max_len=65536 -artifact_prefix="$WORK/findings/$harness-" >"$log" 2>&1 || true
    executions=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
    found=$(ls "$WORK/findings" | grep -c "^$harness-" || true)
    echo "   ${executions:-0} executions; findings so far: $found (log: $log)"
    [ "$found" -gt 0 ] && status=1
done
exit $status
