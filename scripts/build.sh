#!/bin/sh
# Installs what is missing and builds Corvex into ./build. Arguments go to CMake's configure
# step (scripts/test.sh leaves the benchmarks out of the default target).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
. ./scripts/configure-options.sh
cmake -S . -B build $(configure_options build) -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build -j"$(nproc)"
