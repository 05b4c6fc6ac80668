# Build variants that look for memory and undefined-behaviour faults.
#
# CORVEX_SANITIZE: every target built with AddressSanitizer and UndefinedBehaviorSanitizer;
# an undefined-behaviour report stops the program like a memory fault does, so a test that
# trips one fails.
# CORVEX_FUZZ: the fuzz targets in tests/fuzz become libFuzzer programs (clang only); the
# rest of the code is instrumented for coverage. Use a build tree of its own.
option(CORVEX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(CORVEX_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)

set(corvex_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
                           -fno-omit-frame-pointer)
if(CORVEX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "CORVEX_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    # Light optimisation and line tables, as fuzzing builds usually take: fast enough to run,
    # quick to build, and stack traces still name the lines.
    add_compile_options(${corvex_sanitizer_flags} -fsanitize=fuzzer-no-link -O1
                        -gline-tables-only)
    add_link_options(${corvex_sanitizer_flags})
elseif(CORVEX_SANITIZE)
    # Unoptimised, with line tables only: instrumented code then compiles about as fast as a
    # plain build (four times faster than at -O2 -g), which keeps the CI pass short.
    add_compile_options(${corvex_sanitizer_flags} -O0 -g1)
    add_link_options(${corvex_sanitizer_flags})
endif()

# A library preloaded into programs built without sanitizers (gsmsendsms) must not need
# their runtime: it is built plain in every variant.
function(corvex_build_without_sanitizers target)
    foreach(property COMPILE_OPTIONS LINK_OPTIONS)
        get_target_property(options ${target} ${property})
        if(options)
            list(FILTER options EXCLUDE REGEX "^-fsanitize|^-fno-sanitize|^-fno-omit-frame-pointer")
            set_target_properties(${target} PROPERTIES ${property} "${options}")
        endif()
    endforeach()
endfunction()
