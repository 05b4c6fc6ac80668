#!/bin/sh
# Installs what is missing, builds and starts Corvex (arguments go to the program).
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
exec ./build/corvex "$@"
