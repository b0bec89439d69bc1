#!/bin/sh
# Installs what is missing, builds Cornavox with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -eu
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build-sanitize RelWithDebInfo -DCORNAVOX_SANITIZE=ON -DCORNAVOX_BUILD_BENCH=OFF

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-sanitize --output-on-failure --parallel "$(nproc)" --timeout 900
