# Most of what one of our files costs to compile is JUCE's headers, parsed
# again for every file. Our targets are compiled in batches of files instead
# (unity builds), which parse them once a batch. A batch is one translation
# unit, so whatever a file leaves at file scope reaches the files after it:
# a `using namespace` or a using-declaration changes what their names find, a
# macro rewrites them, a `#pragma pack` or `GCC optimize` changes how they are
# laid out or compiled, and a helper of a name they use becomes an overload
# that may win over theirs, or hides it, none of which needs to break the
# build to change what the program does. So before a target compiles,
# cornavox-batch-check reads its files and the headers beside them
# (tools/batch-check), following their directives, macros and namespaces as
# the compiler does, and refuses each of these: using-directives and
# using-declarations live inside functions; a macro a file defines is
# undefined by its end on every path; a pragma that lasts is undone; a name
# declared at namespace scope meets no name that another file, or a header
# beside them, declares in the same namespace or in one around it or inside
# it, unless both declare one thing. A file the check cannot follow is refused at the line it
# could not follow rather than read in part. A file whose system headers
# define macros that would rewrite the code after it (Xlib's KeyPress and
# Status) is compiled on its own.
set(CORNAVOX_UNITY_BATCH_SIZE 16 CACHE STRING "How many files of a target are compiled in one batch (1: each file alone)")

include(${CMAKE_CURRENT_LIST_DIR}/BatchCheckedHeaders.cmake)

set(CORNAVOX_BATCH_CHECK_DIR ${CMAKE_CURRENT_LIST_DIR}/../tools/batch-check)
add_executable(cornavox-batch-check)
foreach(part BatchCheck Lexer Preprocessor MacroExpander LeftBehind TokenCursor CppWords DeclarationReader NameTable)
    target_sources(cornavox-batch-check PRIVATE ${CORNAVOX_BATCH_CHECK_DIR}/${part}.cpp)
endforeach()
target_compile_options(cornavox-batch-check PRIVATE -Wall -Wextra)

function(cornavox_unity_build)
    foreach(target ${ARGN})
        if(TARGET ${target})
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CORNAVOX_UNITY_BATCH_SIZE})
            # A class of one file that uses another type of that file's
            # anonymous namespace is no fault once the files share a batch.
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
            endif()
            # Once every file of the target is known (files compiled alone
            # are marked after this call).
            cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL cornavox_batch_check ${target})")
        endif()
    endforeach()
endfunction()

# The check of target's batched files (and of the headers beside them), run
# again whenever one of them changes; the target compiles only once it passed.
function(cornavox_batch_check target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(checked)
    set(folders)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
            continue()
        endif()
        if(NOT IS_ABSOLUTE "${source}")
            set(source "${source_dir}/${source}")
        endif()
        get_source_file_property(alone "${source}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
        if(alone)
            continue()
        endif()
        list(APPEND checked "${source}")
        get_filename_component(folder "${source}" DIRECTORY)
        if(NOT folder MATCHES "^${CMAKE_BINARY_DIR}")
            list(APPEND folders "${folder}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    foreach(folder IN LISTS folders)
        cornavox_batch_checked_headers("${folder}" headers)
        list(APPEND checked ${headers})
    endforeach()
    set(stamp "${CMAKE_BINARY_DIR}/batch-check/${target}.checked")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/batch-check"
        COMMAND cornavox-batch-check "${stamp}" ${checked}
        DEPENDS cornavox-batch-check ${checked}
        COMMENT "Checking that the files of ${target} mean the same in a batch"
        VERBATIM)
    add_custom_target(${target}_batch_check DEPENDS "${stamp}")
    add_dependencies(${target} ${target}_batch_check)
endfunction()

# A file of target compiled on its own, out of the target's batches.
function(cornavox_compile_alone target file)
    if(TARGET ${target})
        set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()
