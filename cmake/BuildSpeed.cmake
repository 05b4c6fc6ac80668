# How long a build takes.
#
# CORVEX_LINKER: the linker the compiler driver calls (-fuse-ld=lld, mold, gold); empty for its
# default. Some eighty test programs each link the static core and GUI libraries with their
# debugging information, and the default linker spends much of a build on that; the scripts
# take lld.
# CORVEX_PRECOMPILED_HEADERS: the Qt headers nearly every file includes are compiled once per
# library and the test programs reuse the test support's. On by default, except under a
# compiler launcher (ccache), which caches no file that uses one unless its sloppiness is set:
# there the cache already saves more.
# The build with debugging information keeps line tables only (-g1): backtraces still name
# files and lines, and each file compiles about a fifth faster than with the full -g. The
# sanitizer build sets its own.
if(NOT CORVEX_SANITIZE AND NOT CORVEX_FUZZ)
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
endif()

set(CORVEX_LINKER "" CACHE STRING "Linker for -fuse-ld= (lld, mold, gold); empty: the default")
if(DEFINED CMAKE_CXX_COMPILER_LAUNCHER AND NOT CMAKE_CXX_COMPILER_LAUNCHER STREQUAL "")
    set(corvex_precompile_default OFF)
else()
    set(corvex_precompile_default ON)
endif()
option(CORVEX_PRECOMPILED_HEADERS "Precompile the Qt headers most files include"
       ${corvex_precompile_default})

if(CORVEX_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=${CORVEX_LINKER} corvex_linker_works_${CORVEX_LINKER})
    if(NOT corvex_linker_works_${CORVEX_LINKER})
        message(FATAL_ERROR "CORVEX_LINKER=${CORVEX_LINKER}: the compiler cannot link with it")
    endif()
    add_link_options(-fuse-ld=${CORVEX_LINKER})
endif()

# The headers of each precompiled set. Only what most files of the target include anyway: a
# header in the set is read by every file, used or not.
set(corvex_core_precompiled
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QLocale>
    <QObject> <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QTimer> <QUrl>
    <QVariant>)
set(corvex_gui_precompiled ${corvex_core_precompiled} <QtWidgets>)
set(corvex_test_precompiled ${corvex_gui_precompiled} <QtTest>)

# Precompiles `headers` for `target` when precompiled headers are on.
function(corvex_precompile_headers target)
    if(CORVEX_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# Every program in `directory` that links `library` reuses its precompiled headers: they are
# compiled with the same flags, so one set serves them all. GCC only: a program may define a
# macro of its own (the kill test's writer), which GCC accepts where the headers do not test
# it, and clang refuses.
function(corvex_reuse_precompiled_headers directory library)
    if(NOT CORVEX_PRECOMPILED_HEADERS OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        return()
    endif()
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        get_target_property(links ${target} LINK_LIBRARIES)
        if(type STREQUAL "EXECUTABLE" AND library IN_LIST links)
            target_precompile_headers(${target} REUSE_FROM ${library})
            # A program's moc output is included by its own source: the file automoc adds
            # beside it is empty, and loading the headers into it would cost seconds.
            get_target_property(binary_dir ${target} BINARY_DIR)
            set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
                                        DIRECTORY ${directory} TARGET_DIRECTORY ${target}
                                        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()

# A test program is one source file that includes its own moc output as <name>.moc. moc
# reads that file alone: automoc's run over every include path, with its dependency list,
# takes about two seconds a program in each build, moc on the file a fiftieth of that.
function(corvex_moc_own_source target source)
    get_filename_component(name ${source} NAME_WE)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    add_custom_command(OUTPUT ${folder}/${name}.moc
                       COMMAND Qt6::moc ${source} -o ${folder}/${name}.moc
                       DEPENDS ${source} Qt6::moc VERBATIM)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    target_sources(${target} PRIVATE ${folder}/${name}.moc)
    target_include_directories(${target} PRIVATE ${folder})
endfunction()
