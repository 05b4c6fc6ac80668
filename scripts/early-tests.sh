# Sourced by the test scripts. The simulated modem's test spends over two minutes waiting for
# gsmsendsms to give up on a silent modem: it starts as soon as it is built and waits while
# the rest of the build goes on.
early_tests='^tst_modemsim$'
early_targets='tst_modemsim gsm-modem-sim ptydtr'

# start_early_tests <build folder> <log> [ctest options]: builds what the early tests need and
# starts them in the background, with the environment as it is now.
start_early_tests() {
    early_folder=$1
    early_log=$2
    shift 2
    cmake --build "$early_folder" -j"$(nproc)" --target $early_targets
    (cd "$early_folder" && ctest --output-on-failure -R "$early_tests" "$@") >"$early_log" 2>&1 &
    early_pid=$!
}

# finish_early_tests: waits for them, shows what they printed and fails as they did.
finish_early_tests() {
    early_status=0
    wait "$early_pid" || early_status=$?
    cat "$early_log"
    return "$early_status"
}
