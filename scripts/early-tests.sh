# Sourced by the test scripts. The simulated modem's test spends over two minutes waiting for
# gsmsendsms to give up on a silent modem, and the real ModemManager's test over a minute
# waiting on a modem that takes 40 seconds to confirm: they start as soon as they are built
# and wait while the rest of the build goes on.
early_tests='^(tst_modemsim|tst_modemmanagerdaemon)$'
early_targets='tst_modemsim tst_modemmanagerdaemon gsm-modem-sim ptydtr'

# start_early_tests <build folder> <log> [ctest options]: builds what the early tests need and
# starts them in the background, with the environment as it is now.
start_early_tests() {
    early_folder=$1
    early_log=$2
    shift 2
    cmake --build "$early_folder" -j"$(nproc)" --target $early_targets
    # Side by side: both spend their time waiting.
    (cd "$early_folder" && ctest --output-on-failure -j2 -R "$early_tests" "$@") >"$early_log" 2>&1 &
    early_pid=$!
}

# finish_early_tests: waits for them, shows what they printed and fails as they did.
finish_early_tests() {
    early_status=0
    wait "$early_pid" || early_status=$?
    cat "$early_log"
    return "$early_status"
}
