#!/bin/sh
# Installs what is missing, builds and runs every test, headless; then the same tests once
# more in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure -j"$(nproc)")
./scripts/sanitize.sh
