# The check that a target's files mean the same in a batch as alone, run on
# small sets of files (fixture): each set under refused/ holds one thing that
# would let a file change meaning in a batch (compiled alone and batched, its
# second file calls or reads something else), or that the check cannot
# follow, and the check must refuse it with the words of its expected.txt;
# each set under accepted/ holds what means the same either way however alike
# it looks, and the check must pass it and write its stamp. A set's files are
# chosen as the build chooses a target's: its sources and the headers beside
# them (a folder inside a set stands for headers from elsewhere).
#
# cmake -DCHECK=.../cornavox-batch-check -DFIXTURE=.../fixture -DWORK_DIR=... -P CheckTheBatchCheck.cmake

cmake_minimum_required(VERSION 3.22)

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/BatchCheckedHeaders.cmake)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(files_of folder result)
    file(GLOB found "${folder}/*.cpp")
    cornavox_batch_checked_headers("${folder}" headers)
    list(APPEND found ${headers})
    list(SORT found)
    set(${result} ${found} PARENT_SCOPE)
endfunction()

file(GLOB refused_cases LIST_DIRECTORIES true "${FIXTURE}/refused/*")
list(LENGTH refused_cases count)
if(count LESS 22)
    message(FATAL_ERROR "${FIXTURE}/refused holds ${count} cases: not the fixture")
endif()
foreach(case IN LISTS refused_cases)
    get_filename_component(name "${case}" NAME)
    files_of("${case}" files)
    execute_process(COMMAND "${CHECK}" "${WORK_DIR}/${name}.checked" ${files}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    file(STRINGS "${case}/expected.txt" expected)
    if(result EQUAL 0 OR EXISTS "${WORK_DIR}/${name}.checked")
        message(FATAL_ERROR "${name}: passed where it must be refused:\n${output}")
    endif()
    string(FIND "${output}" "${expected}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${name}: refused without \"${expected}\":\n${output}")
    endif()
endforeach()

file(GLOB accepted_cases LIST_DIRECTORIES true "${FIXTURE}/accepted/*")
list(LENGTH accepted_cases count)
if(count LESS 5)
    message(FATAL_ERROR "${FIXTURE}/accepted holds ${count} cases: not the fixture")
endif()
foreach(case IN LISTS accepted_cases)
    get_filename_component(name "${case}" NAME)
    files_of("${case}" files)
    execute_process(COMMAND "${CHECK}" "${WORK_DIR}/${name}.checked" ${files}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR NOT EXISTS "${WORK_DIR}/${name}.checked")
        message(FATAL_ERROR "accepted/${name}: refused:\n${output}")
    endif()
endforeach()
