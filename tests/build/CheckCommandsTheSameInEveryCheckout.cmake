cmake_minimum_required(VERSION 3.22)

# Checks that a compile names the checkout only where ccache reads a path it
# can make relative (the file compiled, the object, an include folder) or in
# the map that writes the checkout into the objects as /cornavox: anything
# else holding the checkout's path (a definition, an option) makes the same
# file compile differently in another checkout of the same commit, so that
# no compile of one can come from the cache the other filled.
#
# usage: cmake -DBUILD_DIR=... -DSOURCE_DIR=... -P CheckCommandsTheSameInEveryCheckout.cmake

file(READ "${BUILD_DIR}/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
if(count LESS 100)
    message(FATAL_ERROR "${BUILD_DIR}/compile_commands.json holds ${count} compiles: not the build's list")
endif()
math(EXPR last "${count} - 1")
set(found "")
foreach(index RANGE ${last})
    string(JSON command GET "${commands}" ${index} command)
    string(JSON file GET "${commands}" ${index} file)
    separate_arguments(arguments UNIX_COMMAND "${command}")
    foreach(argument IN LISTS arguments)
        string(FIND "${argument}" "${SOURCE_DIR}" at)
        if(at EQUAL -1)
            continue()
        endif()
        if(at EQUAL 0 OR argument MATCHES "^-(I|isystem|iquote)"
                OR argument STREQUAL "-ffile-prefix-map=${SOURCE_DIR}=/cornavox")
            continue()
        endif()
        string(APPEND found "  ${file}: ${argument}\n")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "These compiles name the checkout where another checkout names its own:\n${found}")
endif()
message(STATUS "${count} compiles name the checkout only where the cache makes it relative")
