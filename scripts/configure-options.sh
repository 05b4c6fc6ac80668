# Sourced by the build scripts: configure_options <build folder> prints the options that
# make a build quick without changing what it makes. Ninja for a new build folder (one made
# before keeps its generator) and lld to link.
configure_options() {
    if [ ! -e "$1/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
        printf '%s ' -G Ninja
    fi
    if command -v ld.lld >/dev/null 2>&1; then
        printf '%s ' -DCORVEX_LINKER=lld
    fi
}

# configure <build folder> [CMake options]: configures that folder as the scripts build it.
configure() {
    configure_folder=$1
    shift
    cmake -S . -B "$configure_folder" $(configure_options "$configure_folder") \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}
