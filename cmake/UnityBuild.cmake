# Most of what one of our files costs to compile is JUCE's headers, parsed
# again for every file. Our targets are compiled in batches of files instead
# (unity builds), which parse them once a batch. So names at file scope,
# anonymous namespaces included, differ across a target's files: two helpers
# of one name would become overloads of each other, and a call could quietly
# reach the other file's. A file whose system headers define macros that
# would rewrite the code after it (Xlib's KeyPress and Status) is compiled on
# its own.
set(CORNAVOX_UNITY_BATCH_SIZE 16)

function(cornavox_unity_build)
    foreach(target ${ARGN})
        if(TARGET ${target})
            set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${CORNAVOX_UNITY_BATCH_SIZE})
            # A class of one file that uses another type of that file's
            # anonymous namespace is no fault once the files share a batch.
            if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
                target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
            endif()
        endif()
    endforeach()
endfunction()

# A file of target compiled on its own, out of the target's batches.
function(cornavox_compile_alone target file)
    if(TARGET ${target})
        set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()
