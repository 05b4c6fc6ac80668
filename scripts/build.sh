#!/bin/sh
# Installs what is missing and builds Corvex into ./build. Arguments go to CMake's configure
# step (scripts/test.sh leaves the benchmarks out of the default target).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
. ./scripts/configure-options.sh
configure build "$@"
cmake --build build -j"$(nproc)"
