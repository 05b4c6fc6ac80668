#!/bin/sh
# Installs what is missing, builds and runs every test, headless; then the same tests once
# more in a build with AddressSanitizer and UndefinedBehaviorSanitizer. Fails too when the
# tests leave anything of theirs in the temporary folder.
set -eu
cd "$(dirname "$0")/.."
# Benchmarks are run by hand; the tests need none of them.
./scripts/build.sh -DCORVEX_BENCHMARKS_IN_ALL=OFF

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

# The sanitizer build runs beside the plain tests at the lowest priority: it takes the
# processor time they leave while they wait (on the simulated modem, on timers), and none
# they want.
setsid nice -n 19 ./scripts/sanitize.sh build >"$run/sanitizer-build.log" 2>&1 &
sanitizer_build=$!
trap 'kill -- -$sanitizer_build 2>/dev/null || true; rm -rf "$run"' EXIT

# One test more than there are processors: the longest ones spend most of their time waiting.
(cd build && QT_QPA_PLATFORM=offscreen TMPDIR="$run/tmp" \
    ctest --output-on-failure -j"$(($(nproc) + 1))")
echo "Waiting for the sanitizer build..."
if ! wait $sanitizer_build; then
    tail -n 100 "$run/sanitizer-build.log" >&2
    echo "The sanitizer build failed." >&2
    exit 1
fi
tail -n 3 "$run/sanitizer-build.log"
./scripts/sanitize.sh test

left=$(find "$run/tmp" -mindepth 1 -maxdepth 1 | sort)
new=$(ours | grep -vxF -e "$before" || true)
if [ -n "$left$new" ]; then
    echo "The tests left files in the temporary folder:" >&2
    printf '%s\n' $left $new >&2
    exit 1
fi
echo "The tests left nothing in the temporary folder."
