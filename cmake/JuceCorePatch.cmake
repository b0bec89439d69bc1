# JUCE 7.0.5's juce_core turns bytes that are not well-formed UTF-8 into a
# juce::String by sizing the string from the characters it decodes and then
# copying the raw bytes, which writes past the string's buffer: a file name in
# Latin-1, an odd environment value or argument is enough, in our code and in
# the framework's own (its directory iterators, the working directory, the
# home and temporary folders). The build compiles a copy of juce_core with the
# patches cmake/patches/juce_core-*.patch applied in the order of their names,
# and points every JUCE module target at a tree holding that copy beside the
# other modules as installed:
# - juce_core-well-formed-utf8.patch: every string holds well-formed UTF-8,
#   whichever way it is made or grown, and is measured by the bytes it holds;
# - juce_core-empty-memory-compare.patch: comparing empty memory blocks no
#   longer hands memcmp a null pointer (undefined, and fatal in the sanitizer
#   build, where juce_core's own unit tests run against the copy);
# - juce_core-user-dirs-regular-file.patch: the user's folders (documents,
#   desktop...) are looked up in ~/.config/user-dirs.dirs only when it is a
#   regular file of at most 64 KiB, opened without waiting: the file
#   browser's constructor asks for the desktop, and a named pipe there held it
#   until some program wrote into the pipe. Cornavox itself finds these
#   folders with its own look-up (AppFolders).
# CORNAVOX_JUCE_WELL_FORMED_UTF8, defined by the patched header, lets code
# check at compile time that it sees the copy.

set(_juce_installed_modules "${JUCE_MODULES_DIR}")
file(GLOB _juce_patches "${CMAKE_CURRENT_LIST_DIR}/patches/juce_core-*.patch")
list(SORT _juce_patches)
set(_juce_patched_modules "${CMAKE_BINARY_DIR}/juce-modules")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_juce_patches})

find_program(CORNAVOX_PATCH_PROGRAM patch REQUIRED)
file(SHA256 "${_juce_installed_modules}/juce_core/text/juce_String.cpp" _source_hash)
set(_stamp "${_juce_patched_modules}/juce_core.patched")
set(_stamp_text "${_juce_installed_modules} ${_source_hash}")
foreach(_juce_patch IN LISTS _juce_patches)
    file(SHA256 "${_juce_patch}" _patch_hash)
    string(APPEND _stamp_text " ${_patch_hash}")
endforeach()
if(EXISTS "${_stamp}")
    file(READ "${_stamp}" _old_stamp_text)
endif()

# Made aside, then only the files that differ are copied over, so that a
# change to the patch rebuilds what it changes, not everything.
if(NOT "${_old_stamp_text}" STREQUAL "${_stamp_text}")
    set(_staging "${CMAKE_BINARY_DIR}/juce-modules-staging")
    file(REMOVE_RECURSE "${_staging}")
    file(MAKE_DIRECTORY "${_staging}")
    file(COPY "${_juce_installed_modules}/juce_core" DESTINATION "${_staging}")
    foreach(_juce_patch IN LISTS _juce_patches)
        execute_process(COMMAND "${CORNAVOX_PATCH_PROGRAM}" --batch --forward --quiet -p1
                                -d "${_staging}" -i "${_juce_patch}"
                        RESULT_VARIABLE _patch_result OUTPUT_VARIABLE _patch_output ERROR_VARIABLE _patch_output)
        if(NOT _patch_result EQUAL 0)
            message(FATAL_ERROR "${_juce_patch} does not apply to ${_juce_installed_modules}/juce_core:\n${_patch_output}")
        endif()
    endforeach()
    file(GLOB_RECURSE _staged RELATIVE "${_staging}" "${_staging}/juce_core/*")
    foreach(_file IN LISTS _staged)
        get_filename_component(_folder "${_juce_patched_modules}/${_file}" DIRECTORY)
        file(MAKE_DIRECTORY "${_folder}")
        file(COPY_FILE "${_staging}/${_file}" "${_juce_patched_modules}/${_file}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${_staging}")
    file(WRITE "${_stamp}" "${_stamp_text}")
endif()

# The other modules stand in the tree as links to the installed ones, so that
# every #include <juce_core/...> of theirs, found through the tree, reaches the copy.
file(GLOB _juce_module_folders LIST_DIRECTORIES true RELATIVE "${_juce_installed_modules}" "${_juce_installed_modules}/*")
foreach(_module IN LISTS _juce_module_folders)
    if(NOT _module STREQUAL "juce_core" AND NOT EXISTS "${_juce_patched_modules}/${_module}")
        file(CREATE_LINK "${_juce_installed_modules}/${_module}" "${_juce_patched_modules}/${_module}" SYMBOLIC)
    endif()
endforeach()

foreach(_module IN LISTS _juce_module_folders)
    if(TARGET ${_module})
        foreach(_property INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_JUCE_MODULE_PATH
                          INTERFACE_JUCE_MODULE_HEADERS INTERFACE_JUCE_MODULE_SOURCES)
            get_target_property(_value ${_module} ${_property})
            if(_value)
                string(REPLACE "${_juce_installed_modules}" "${_juce_patched_modules}" _value "${_value}")
                set_target_properties(${_module} PROPERTIES ${_property} "${_value}")
            endif()
        endforeach()
    endif()
endforeach()

set(JUCE_MODULES_DIR "${_juce_patched_modules}" CACHE INTERNAL "The path to JUCE modules, juce_core patched")
