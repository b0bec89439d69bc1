#!/bin/sh
# Installs what is missing, builds Cornavox and starts it.
set -eu
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/build.sh build Release
exec scripts/demo.sh build
