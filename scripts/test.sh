#!/bin/sh
# Installs what is missing, builds and runs every test, headless; then the same tests once
# more in a build with AddressSanitizer and UndefinedBehaviorSanitizer. Fails too when the
# tests leave anything of theirs in the temporary folder.
set -eu
cd "$(dirname "$0")/.."

# The tests keep their temporary files in a folder of the run's own, which must be empty at
# the end. It is open to every user like /tmp: some tests run the program as another user.
# Qt makes a runtime folder in the temporary folder for each user whose session has none
# (XDG_RUNTIME_DIR) and keeps it, so the run gives the tests one, as a desktop session would.
#
# A process that ignores TMPDIR (one started with a cleared environment, say) writes to /tmp
# instead, where other programs write too: a copy of Corvex or any Qt program started during
# the run leaves entries there under the same names. Neither the names nor the owners of
# those entries say which process made them, so where the run may have a mount namespace of
# its own (as root, as in CI) its processes see a /tmp of the run's own: all that is left
# there is theirs, whatever its name. Elsewhere the run compares the names the tests and the
# program use in /tmp before and after, which other programs' entries can still trouble.
if [ "${1:-}" != --own-tmp ]; then
    ./scripts/install-deps.sh
    shared_tmp=${TMPDIR:-/tmp}
    run=$(mktemp -d "$shared_tmp/corvex-test-run.XXXXXX")
    trap 'rm -rf "$run"' EXIT
    chmod 755 "$run"
    mkdir -m 1777 "$run/tmp" "$run/own-tmp"
    # The same mount as below, tried first: without the right to it (or with the sources
    # themselves in /tmp, which it would hide) the run goes on here.
    case $(pwd -P) in
    /tmp | /tmp/*) own_tmp_possible=false ;;
    *) own_tmp_possible=true ;;
    esac
    if $own_tmp_possible &&
        unshare --mount --propagation private mount --bind "$run/own-tmp" /tmp 2>/dev/null; then
        status=0
        unshare --mount --propagation private sh ./scripts/test.sh --own-tmp "$run" || status=$?
        exit "$status"
    fi
    own_tmp=
else
    run=$2
    own_tmp=$run/own-tmp
    # The run's folder stays where it is, also when it lies in /tmp.
    case $run in
    /tmp/*)
        mkdir "$own_tmp/${run##*/}"
        mount --bind "$run" "$own_tmp/${run##*/}"
        ;;
    esac
    mount --rbind "$own_tmp" /tmp
fi
. ./scripts/configure-options.sh
. ./scripts/early-tests.sh

# A session's runtime folder in /tmp is out of sight under the run's own /tmp.
case ${XDG_RUNTIME_DIR:-}:$own_tmp in
:* | /tmp/*:?*) need_runtime=true ;;
*) need_runtime=false ;;
esac
if $need_runtime; then
    mkdir -m 700 "$run/runtime"
    export XDG_RUNTIME_DIR="$run/runtime"
fi
# What was left in /tmp: with a /tmp of the run's own, all but the run's folder; otherwise
# the entries under the names the tests and the program use, save other runs' folders.
ours() {
    if [ -n "$own_tmp" ]; then
        find /tmp -mindepth 1 -maxdepth 1 ! -name "${run##*/}" | sort
    else
        find /tmp -mindepth 1 -maxdepth 1 \( -name 'corvex*' -o -name '.corvex*' \
            -o -name 'tst_*' -o -name 'fuzz_*' -o -name 'gsm-modem-sim*' -o -name 'qt_temp.*' \
            -o -name 'runtime-*' \) ! -name 'corvex-test-run.*' | sort
    fi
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
if [ -n "$own_tmp" ]; then
    trap 'kill -- -$sanitizer 2>/dev/null || true' EXIT
else
    trap 'kill -- -$sanitizer 2>/dev/null || true; rm -rf "$run"' EXIT
fi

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
