#!/bin/sh
# Installs what is missing, builds and runs every test, headless; then the same tests once
# more in a build with AddressSanitizer and UndefinedBehaviorSanitizer. Fails too when the
# tests leave anything of theirs in the temporary folder.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
. ./scripts/configure-options.sh
. ./scripts/early-tests.sh

# The tests keep their temporary files in a folder of the run's own, which must be empty at
# the end. It is open to every user like /tmp: some tests run the program as another user.
# Qt makes a runtime folder in the temporary folder for each user whose session has none
# (XDG_RUNTIME_DIR) and keeps it, so the run gives the tests one, as a desktop session would.
shared_tmp=${TMPDIR:-/tmp}
run=$(mktemp -d "$shared_tmp/corvex-test-run.XXXXXX")
trap 'rm -rf "$run"' EXIT
chmod 755 "$run"
mkdir -m 1777 "$run/tmp"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    mkdir -m 700 "$run/runtime"
    export XDG_RUNTIME_DIR="$run/runtime"
fi
# What ignores TMPDIR would land in the shared folder: its entries under the names the
# tests and the program use, before the run.
ours() {
    find "$shared_tmp" -mindepth 1 -maxdepth 1 \( -name 'corvex*' -o -name '.corvex*' \
        -o -name 'tst_*' -o -name 'fuzz_*' -o -name 'gsm-modem-sim*' -o -name 'qt_temp.*' \
        -o -name 'runtime-*' \) ! -path "$run" | sort
}
before=$(ours)
export CORVEX_TEST_TMPDIR="$run/tmp"

export QT_QPA_PLATFORM=offscreen
export TMPDIR="$run/tmp"
# Benchmarks are run by hand; the tests need none of them.
configure build -DCORVEX_BENCHMARKS_IN_ALL=OFF
start_early_tests build "$run/early.log"
cmake --build build -j"$(nproc)"

# The sanitizer build and its tests run beside the plain tests at the lowest priority: they
# take the processor time the plain tests leave while they wait, and none they want.
setsid nice -n 19 ./scripts/sanitize.sh >"$run/sanitizer.log" 2>&1 &
sanitizer=$!
trap 'kill -- -$sanitizer 2>/dev/null || true; rm -rf "$run"' EXIT

status=0
# One test more than there are processors: the longest ones spend most of their time waiting.
(cd build && ctest --output-on-failure -j"$(($(nproc) + 1))" -E "$early_tests") || status=$?
finish_early_tests || status=$?
echo "The sanitizer build and tests (scripts/sanitize.sh):"
wait $sanitizer || status=$?
cat "$run/sanitizer.log"
[ "$status" -eq 0 ] || exit "$status"

left=$(find "$run/tmp" -mindepth 1 -maxdepth 1 | sort)
new=$(ours | grep -vxF -e "$before" || true)
if [ -n "$left$new" ]; then
    echo "The tests left files in the temporary folder:" >&2
    printf '%s\n' $left $new >&2
    exit 1
fi
echo "The tests left nothing in the temporary folder."
