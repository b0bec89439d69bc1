# The check that a target's files mean the same in a batch as alone, run on
# small sets of files (fixture): each set under refused/ holds one thing that
# would let a file change meaning in a batch, and the check must refuse it
# with the words of its expected.txt; the set under accepted/ holds what is
# harmless however alike it looks, and the check must pass it and write its
# stamp.
#
# cmake -DCHECK=.../cornavox-batch-check -DFIXTURE=.../fixture -DWORK_DIR=... -P CheckTheBatchCheck.cmake

cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(files_of folder result)
    file(GLOB found "${folder}/*.cpp" "${folder}/*.h")
    list(SORT found)
    set(${result} ${found} PARENT_SCOPE)
endfunction()

file(GLOB refused_cases LIST_DIRECTORIES true "${FIXTURE}/refused/*")
list(LENGTH refused_cases count)
if(count LESS 7)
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

files_of("${FIXTURE}/accepted/clean" files)
execute_process(COMMAND "${CHECK}" "${WORK_DIR}/clean.checked" ${files}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT EXISTS "${WORK_DIR}/clean.checked")
    message(FATAL_ERROR "accepted/clean: refused:\n${output}")
endif()
