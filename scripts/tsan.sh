#!/bin/sh
# Installs what is missing, builds Cornavox with ThreadSanitizer in build-tsan
# and runs every test under it. A data race, a lock taken in two orders or a
# signal handler misuse stops the test it happens in and fails the run. The
# tests of the real application (ApplicationSmoke.*) are not among them: under
# the race detector one of them failed now and then, and they have not passed
# there since it was mended (tests/CMakeLists.txt says more).
#
# This build reads no precompiled header (cmake/PrecompiledHeaders.cmake), so
# each file is compiled exactly as it is written: a file that uses what it
# does not include, which compiles where the framework's headers are put in
# front of it, fails here, and is found by a build that runs regularly. It
# costs a little more processor time than the test command's build, whose
# run, on CI's two processors, has little room to spare.
# usage: scripts/tsan.sh [ctest options, e.g. -R KorvelControl]
set -eu
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build-tsan RelWithDebInfo -DCORNAVOX_TSAN=ON -DCORNAVOX_BUILD_BENCH=OFF -DCORNAVOX_PRECOMPILED_HEADERS=OFF

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:history_size=4:suppressions=$(pwd)/tests/tsan-suppressions.txt"
ctest --test-dir build-tsan --output-on-failure --parallel "$(nproc)" --timeout 1800 "$@"
