cmake_minimum_required(VERSION 3.22)

# Checks that each file of TARGET that the build gives a precompiled header
# (cmake/PrecompiledHeaders.cmake) means the same with the header in front of
# it: its directives run by the compiler with the target's flags and without
# the precompiled header (-fdirectives-only, which follows #if, #include and
# #define as the compiler does but expands nothing, so takes a fraction of the
# time of preprocessing), it includes every header
# the precompiled one holds, and before each is first entered nothing of ours
# comes, neither a macro defined or undefined nor a line of code
# (precompiled-header-order.awk).
#
# usage: cmake -DCOMPILER=... -DAWK=... -DSOURCE_DIR=... -DBUILD_DIR=... -DFRAMEWORK=... -DTARGET=...
#              -P CheckPrecompiledHeaderOrder.cmake
#   FRAMEWORK: the folder of the framework's headers, which are not ours
#   BUILD_DIR holds precompiled-files.txt ("target|/path/of/File.cpp|<header>,<header>" a line) and
#   precompiled/TARGET.flags (the target's flags, one a line).

file(STRINGS "${BUILD_DIR}/precompiled/${TARGET}.flags" flags)
list(FILTER flags EXCLUDE REGEX "^(-I|-D)?$")
file(STRINGS "${BUILD_DIR}/precompiled-files.txt" given REGEX "^${TARGET}\\|")
if(NOT given)
    message(FATAL_ERROR "${BUILD_DIR}/precompiled-files.txt gives ${TARGET} no file")
endif()

set(faults "")
foreach(line IN LISTS given)
    string(REGEX MATCH "^[^|]+\\|([^|]+)\\|(.+)$" _ "${line}")
    set(source "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "<([^>]+)>" "/\\1" headers "${CMAKE_MATCH_2}")
    string(REPLACE "," " " headers "${headers}")
    # A header that expands __COUNTER__ in a directive (Google Benchmark's)
    # stops -fdirectives-only; such a file is preprocessed whole.
    foreach(mode -fdirectives-only -dD)
        execute_process(
            COMMAND "${COMPILER}" ${flags} -E ${mode} "${source}"
            COMMAND "${AWK}" -v "HEADERS=${headers}" -v "SOURCE=${SOURCE_DIR}" -v "BUILD=${BUILD_DIR}"
                -v "FRAMEWORK=${FRAMEWORK}" -f "${CMAKE_CURRENT_LIST_DIR}/precompiled-header-order.awk"
            RESULTS_VARIABLE results OUTPUT_VARIABLE output ERROR_VARIABLE error)
        if(results STREQUAL "0;0")
            break()
        endif()
    endforeach()
    if(NOT results STREQUAL "0;0")
        string(APPEND faults "${source}: not preprocessed (${results}):\n${error}\n")
    elseif(output)
        string(APPEND faults "${source} (${TARGET}):\n${output}")
    endif()
endforeach()
if(faults)
    message(NOTICE "${faults}")
    message(FATAL_ERROR "A file given a precompiled header would mean something else with it in front (above): "
        "include what it holds first in the file, or see why cmake/PrecompiledHeaders.cmake gave it")
endif()
list(LENGTH given count)
message(STATUS "${count} files of ${TARGET} mean the same with their precompiled header")
