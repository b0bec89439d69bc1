cmake_minimum_required(VERSION 3.22)

# scripts/build.sh configures the same build whatever the machine it runs on:
# how many processors there are may change how many files compile at a time,
# never what a file is compiled with. The script is run with an `nproc` that
# says 1, 2, 8 and 64 and a `cmake` that writes down how it was called, and the
# calls that configure must all be the same.
#
# usage: cmake -DSOURCE_DIR=... -DWORK_DIR=... -P CheckTheSameBuildOnEveryMachine.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}/bin")
file(WRITE "${WORK_DIR}/bin/nproc" "#!/bin/sh\necho \"$CORNAVOX_PROCESSORS\"\n")
file(WRITE "${WORK_DIR}/bin/cmake" "#!/bin/sh\necho \"$*\" >> \"$CORNAVOX_CALLS\"\n")
file(CHMOD "${WORK_DIR}/bin/nproc" "${WORK_DIR}/bin/cmake"
    PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

set(first_configure "")
foreach(processors 1 2 8 64)
    set(calls "${WORK_DIR}/calls-${processors}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "PATH=${WORK_DIR}/bin:$ENV{PATH}" CORNAVOX_PROCESSORS=${processors}
            "CORNAVOX_CALLS=${calls}" "${SOURCE_DIR}/scripts/build.sh" build-on-any-machine Release --target Cornavox
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT EXISTS "${calls}")
        message(FATAL_ERROR "scripts/build.sh with ${processors} processors failed (${result}):\n${output}")
    endif()
    file(STRINGS "${calls}" lines)
    set(configure "")
    set(build "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^-S ")
            set(configure "${line}")
        elseif(line MATCHES "^--build ")
            set(build "${line}")
        endif()
    endforeach()
    # The calls must be the script's own: a build of Release, then a build of the target.
    if(NOT configure MATCHES "-DCMAKE_BUILD_TYPE=Release" OR NOT build MATCHES "--target Cornavox")
        message(FATAL_ERROR "scripts/build.sh with ${processors} processors did not configure and build:\n${lines}")
    endif()
    if(processors EQUAL 1)
        set(first_configure "${configure}")
    elseif(NOT configure STREQUAL first_configure)
        message(FATAL_ERROR "scripts/build.sh configures a different build with ${processors} processors than with 1:\n"
            "  1: ${first_configure}\n  ${processors}: ${configure}")
    endif()
endforeach()
