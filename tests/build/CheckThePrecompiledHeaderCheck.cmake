cmake_minimum_required(VERSION 3.22)

# Which files the build gives a precompiled header, and the check that each
# means the same with it in front, on a small project (precompiled-fixture,
# whose CMakeLists.txt says what each file holds): a file that includes the
# header is given it and one that plainly does not, sets the header's macro
# first (a lone carriage return ending the comment before), or is built with
# a definition of its own, is not; the check passes the files that include
# it first, directly or through a header of their own, and refuses by name,
# with what comes first, each of the others given it, and each the build did
# not give it when asked about them too.
#
# usage: cmake -DCOMPILER=... -DAWK=... -DSOURCE_DIR=... -DWORK_DIR=... -P CheckThePrecompiledHeaderCheck.cmake

file(REMOVE_RECURSE "${WORK_DIR}")
set(fixture "${SOURCE_DIR}/tests/build/precompiled-fixture")
execute_process(
    COMMAND ${CMAKE_COMMAND} -S "${fixture}" -B "${WORK_DIR}/build" "-DCMAKE_CXX_COMPILER=${COMPILER}"
        "-DCORNAVOX_CMAKE_DIR=${SOURCE_DIR}/cmake"
    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)

file(STRINGS "${WORK_DIR}/build/precompiled-files.txt" given)
list(TRANSFORM given REPLACE "^([^|]+)\\|.*/([^/|]+)\\|.*$" "\\1 \\2")
list(SORT given)
set(expected "accepted Knob.cpp" "accepted Meter.cpp" "refused Dial.cpp" "refused Fader.cpp" "refused Gauge.cpp"
    "refused Knob.cpp" "refused Needle.cpp" "refused Slider.cpp")
if(NOT given STREQUAL expected)
    message(FATAL_ERROR "the files given the precompiled header are\n  ${given}\nnot\n  ${expected}")
endif()

function(check target result_var output_var)
    execute_process(
        COMMAND ${CMAKE_COMMAND} "-DAWK=${AWK}" "-DBUILD_DIR=${WORK_DIR}/build" "-DFRAMEWORK=${fixture}/framework"
            -DTARGET=${target} -P "${SOURCE_DIR}/tests/build/CheckPrecompiledHeaderOrder.cmake"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${result_var} ${result} PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

check(accepted result output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the check refused a file that includes its precompiled header first:\n${output}")
endif()

# The check is asked about the files the build did not give the header as
# well: it refuses each of them too.
foreach(file Ring.cpp Switch.cpp Scale.cpp Pointer.cpp)
    file(APPEND "${WORK_DIR}/build/precompiled-files.txt" "refused|${fixture}/${file}|<widgets/widgets.h>\n")
endforeach()
check(refused result output)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed files that would mean something else with the header in front:\n${output}")
endif()
set(before "before <widgets/widgets\\.h> is included")
set(count "the macro WIDGETS_STEPS \\(#define\\) ${before}")
foreach(fault
        "Slider\\.cpp \\(refused\\):\n<widgets/widgets\\.h> is not included"
        "Dial\\.cpp:5: code ${before}"
        "Fader\\.cpp:5: ${count}"
        "Gauge\\.cpp:5: ${count}"
        "Needle\\.cpp \\(refused\\):\n[^\n]*/precompiled-theme/theme/steps\\.h:5: ${count}"
        "Ring\\.cpp:1: code ${before}"
        "Switch\\.cpp:1: ${count}"
        "Scale\\.cpp:5: ${count}"
        "Pointer\\.cpp:2: ${count}")
    if(NOT output MATCHES "${fault}")
        message(FATAL_ERROR "the check did not say \"${fault}\":\n${output}")
    endif()
endforeach()
if(output MATCHES "Knob")
    message(FATAL_ERROR "the check refused Knob.cpp, which includes its precompiled header first:\n${output}")
endif()
