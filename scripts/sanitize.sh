#!/bin/sh
# Builds Corvex with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-asan and
# runs the tests there; any memory fault or undefined behaviour fails its test.
# Left out: the Qt WebEngine test (Chromium is not built for ASan), the package check, the
# real ModemManager's test and the widget tests, so that CI stays short on two cores.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
. ./scripts/configure-options.sh
. ./scripts/early-tests.sh
# The real ModemManager's test is the plain build's alone (tests/CMakeLists.txt says why).
early_tests='^(tst_modemsim)$'
early_targets='tst_modemsim gsm-modem-sim ptydtr'

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

export QT_QPA_PLATFORM=offscreen
# The simulated modem's serial helper is preloaded into the tested programs too, before the
# ASan runtime; it is built without sanitizers and intercepts nothing ASan needs.
export ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# scripts/test.sh gives the tests a temporary folder of the run's own.
if [ -n "${CORVEX_TEST_TMPDIR:-}" ]; then
    export TMPDIR="$CORVEX_TEST_TMPDIR"
fi

configure build-asan -DCORVEX_SANITIZE=ON
start_early_tests build-asan "$logs/early.log"
cmake --build build-asan -j"$(nproc)" --target sanitizer_tests

cd build-asan
# One test more than there are processors: the longest ones spend most of their time waiting.
status=0
ctest --output-on-failure -j"$(($(nproc) + 1))" -LE 'webengine|packaging|widgets|daemon|layers' \
    -E "$early_tests" || status=$?
finish_early_tests || status=$?
exit $status
