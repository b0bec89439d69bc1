cmake_minimum_required(VERSION 3.22)

# Checks that each file of TARGET that the build gives a precompiled header
# (cmake/PrecompiledHeaders.cmake) means the same with the header in front of
# it: preprocessed by the compiler as the build compiles it (its command in
# the build's compile_commands.json: the same compiler, flags, definitions
# and include folders, the file's own among them) but without the
# precompiled header, it includes every header the precompiled one holds,
# and before each is first entered nothing of ours comes, neither a macro
# defined or undefined nor a line of code (precompiled-header-order.awk).
#
# usage: cmake -DAWK=... -DBUILD_DIR=... -DFRAMEWORK=... -DTARGET=... -P CheckPrecompiledHeaderOrder.cmake
#   FRAMEWORK: the folder of the framework's headers, which are not ours
#   BUILD_DIR holds precompiled-files.txt ("target|/path/of/File.cpp|<header>,<header>" a line) and
#   compile_commands.json.

file(STRINGS "${BUILD_DIR}/precompiled-files.txt" given REGEX "^${TARGET}\\|")
if(NOT given)
    message(FATAL_ERROR "${BUILD_DIR}/precompiled-files.txt gives ${TARGET} no file")
endif()
file(READ "${BUILD_DIR}/compile_commands.json" database)
# A target's name holds letters, digits and "_.+-".
string(REGEX REPLACE "([.+])" "\\\\\\1" target_pattern "${TARGET}")

# The arguments that compile source for TARGET (the one entry of the
# database whose object is in the target's folder), in arguments_var, and
# the folder to run them in, in directory_var; both empty when there is
# none. The database is CMake's: one entry an object, "{" and "}" on lines
# of their own.
function(compile_command source arguments_var directory_var)
    set(${arguments_var} "" PARENT_SCOPE)
    set(${directory_var} "" PARENT_SCOPE)
    string(REPLACE "\\" "\\\\" key "${source}")
    string(REPLACE "\"" "\\\"" key "${key}")
    set(key "\"file\": \"${key}\"")
    set(rest "${database}")
    while(TRUE)
        string(FIND "${rest}" "${key}" at)
        if(at LESS 0)
            return()
        endif()
        string(SUBSTRING "${rest}" 0 ${at} before)
        string(FIND "${before}" "\n{" start REVERSE)
        string(SUBSTRING "${rest}" ${start} -1 rest)
        string(FIND "${rest}" "\n}" end)
        math(EXPR end "${end} + 2")
        string(SUBSTRING "${rest}" 0 ${end} entry)
        string(SUBSTRING "${rest}" ${end} -1 rest)
        string(JSON command GET "${entry}" command)
        if(command MATCHES ";")
            message(FATAL_ERROR "${source}: an argument holding \";\" cannot be passed through cmake: ${command}")
        endif()
        separate_arguments(arguments UNIX_COMMAND "${command}")
        list(FIND arguments -o output)
        math(EXPR output "${output} + 1")
        list(GET arguments ${output} object)
        if(object MATCHES "(^|/)CMakeFiles/${target_pattern}\\.dir/")
            break()
        endif()
    endwhile()
    # What makes the object, its dependencies and the precompiled header
    # go; everything else is kept as it is.
    set(kept)
    set(skip_next FALSE)
    set(include FALSE)
    foreach(argument IN LISTS arguments)
        if(skip_next)
            set(skip_next FALSE)
        elseif(argument MATCHES "^-(o|MT|MF|MQ)$")
            set(skip_next TRUE)
        elseif(argument MATCHES "^-(c|MD|MMD)$")
        elseif(argument STREQUAL "-include")
            set(include TRUE)
        elseif(include AND argument MATCHES "/CMakeFiles/${target_pattern}\\.dir/cmake_pch\\.hxx$")
            set(include FALSE)
        else()
            if(include)
                list(APPEND kept -include)
                set(include FALSE)
            endif()
            list(APPEND kept "${argument}")
        endif()
    endforeach()
    string(JSON directory GET "${entry}" directory)
    set(${arguments_var} "${kept}" PARENT_SCOPE)
    set(${directory_var} "${directory}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(line IN LISTS given)
    string(REGEX MATCH "^[^|]+\\|([^|]+)\\|(.+)$" _ "${line}")
    set(source "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "<([^>]+)>" "/\\1" headers "${CMAKE_MATCH_2}")
    string(REPLACE "," " " headers "${headers}")
    compile_command("${source}" arguments directory)
    if(NOT arguments)
        string(APPEND faults "${source}: ${BUILD_DIR}/compile_commands.json does not compile it for ${TARGET}\n")
        continue()
    endif()
    # Preprocessed (-E), the compiler's output holds no comment, and each
    # #define and #undef where it came (-dD). The reading stops the
    # compiler once the headers are entered (it then fails to write the
    # rest), so the compiler's failure counts only where they were not.
    execute_process(
        COMMAND ${arguments} -E -dD
        COMMAND "${AWK}" -v "HEADERS=${headers}" -v "FRAMEWORK=${FRAMEWORK}"
            -f "${CMAKE_CURRENT_LIST_DIR}/precompiled-header-order.awk"
        WORKING_DIRECTORY "${directory}"
        RESULTS_VARIABLE results OUTPUT_VARIABLE output ERROR_VARIABLE error)
    list(GET results 0 preprocessed)
    list(GET results 1 read)
    if(NOT read EQUAL 0)
        string(APPEND faults "${source}: not read (${read}):\n${error}\n")
    elseif(output MATCHES "is not included\n" AND NOT preprocessed EQUAL 0)
        string(APPEND faults "${source} (${TARGET}): not preprocessed (${preprocessed}):\n${error}\n${output}")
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
