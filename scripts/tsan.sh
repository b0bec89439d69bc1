#!/bin/sh
# Installs what is missing, builds Cornavox with ThreadSanitizer in build-tsan
# and runs every test under it. A data race, a lock taken in two orders or a
# signal handler misuse stops the test it happens in and fails the run. The
# tests of the real application (ApplicationSmoke.*) are not among them: under
# the race detector one of them failed now and then, and they have not passed
# there since it was mended (tests/CMakeLists.txt says more).
#
# This build compiles each file alone (batches of one file) where the others
# compile in batches: a file that uses what it does not include compiles in a
# batch once an earlier file of the batch has included it, and fails here, so
# a file leaning on its batch is found by a build that runs regularly. It is
# this build rather than the test command's, which CI runs on two processors:
# file by file, every file parses JUCE's headers again, which takes about
# four times the processor time of batches, and that run has no room for it.
# usage: scripts/tsan.sh [ctest options, e.g. -R KorvelControl]
set -eu
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build-tsan RelWithDebInfo -DCORNAVOX_TSAN=ON -DCORNAVOX_BUILD_BENCH=OFF -DCORNAVOX_UNITY_BATCH_SIZE=1

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=4:suppressions=$(pwd)/tests/tsan-suppressions.txt"
ctest --test-dir build-tsan --output-on-failure --parallel "$(nproc)" --timeout 1800 "$@"
