# The check that every message is raised, run on a small tree
# (raise-fixture): the builders it names raised... are called there, those
# named named... only mentioned in comments, strings, raw strings or after
# another word. The check must report each of these and none of those, and
# pass once the list holds only those called.
#
# cmake -DCHECK=.../CheckMessagesUsed.cmake -DFIXTURE=.../raise-fixture -DWORK_DIR=... -P CheckTheRaiseCheck.cmake

cmake_minimum_required(VERSION 3.22)

file(STRINGS "${FIXTURE}/builders.txt" builders)
execute_process(COMMAND "${CMAKE_COMMAND}" -DBUILDERS=${FIXTURE}/builders.txt -DSOURCE_DIR=${FIXTURE} -DLEAST=1
                        -P "${CHECK}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed with builders only mentioned:\n${output}")
endif()
string(REGEX MATCH "no code raises:[^\n]*(\n [^\n]*)*" reported "${output}")

set(raised)
foreach(builder IN LISTS builders)
    string(REGEX MATCH "[ ,]${builder}(,|\n|$)" found "${reported}")
    if(builder MATCHES "^raised")
        list(APPEND raised ${builder})
        if(found)
            message(FATAL_ERROR "${builder} is called but was reported:\n${output}")
        endif()
    elseif(NOT found)
        message(FATAL_ERROR "${builder} is only mentioned but was not reported:\n${output}")
    endif()
endforeach()

file(MAKE_DIRECTORY "${WORK_DIR}")
list(JOIN raised "\n" lines)
file(WRITE "${WORK_DIR}/raised.txt" "${lines}\n")
execute_process(COMMAND "${CMAKE_COMMAND}" -DBUILDERS=${WORK_DIR}/raised.txt -DSOURCE_DIR=${FIXTURE} -DLEAST=1
                        -P "${CHECK}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the check failed with builders all called:\n${output}")
endif()
