# Most of what one of our files costs to compile is the framework's headers
# (and GoogleTest's), parsed again for every file. A target parses them once
# instead, into a precompiled header the compiler reads in front of each file
# of the target that may have it. Every file is still a translation unit of
# its own: nothing one of our files declares or defines reaches another, so
# what a file means depends neither on the files compiled beside it nor on
# the machine that builds.
#
# A precompiled header comes first in a file, so a file means the same with
# it only if, without it, the file includes each of its headers before
# anything of ours: a file that never included one would see its declarations
# and macros (an overload the C library adds at global scope, a JUCE_ macro an
# #if tests); a macro of ours defined first could configure it
# (JUCE_GUI_BASICS_INCLUDE_XHEADERS), and a declaration of ours first would
# meet its names in the other order (a helper of ours at global scope named
# as one of the C library's). A file is given its target's precompiled header
# only when it includes the headers so, as its #include lines, followed
# through our headers, say, and when it is compiled with its target's flags
# alone; the others compile as they are. A test holds each file given it to
# that, from the compiler's own preprocessing of the file without it, by the
# file's own command in the build's compile_commands.json
# (tests/build/CheckPrecompiledHeaderOrder.cmake): its #if and #ifdef are
# settled as the build settles them, which this reading of #include lines
# cannot do. And the build
# without precompiled headers (-DCORNAVOX_PRECOMPILED_HEADERS=OFF, that of
# scripts/tsan.sh) shows that each file compiles alone.
option(CORNAVOX_PRECOMPILED_HEADERS "Parse the framework's headers once a target, not once a file" ON)

# ccache can keep a file compiled with a precompiled header only when it sees
# the header's name in the preprocessed text (and scripts/build.sh makes it
# overlook the header's __DATE__ and its macros).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_LAUNCHER)
    set(CORNAVOX_PCH_PREPROCESS -fpch-preprocess)
endif()

find_program(CORNAVOX_AWK awk REQUIRED)

# Where a quoted #include of ours is looked for, after the including file's
# own folder: the include roots of our layers and programs name files by
# their path from the top of the sources, the tests' from tests/.
set(CORNAVOX_INCLUDE_SEARCH ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)

# What a file of ours holds, in order, as the build's reading of it sees it:
# "code" for anything of ours (a declaration, a macro defined or undefined, a
# pragma), "<name>" for a header included by <name>, and the full path of a
# header of ours it includes. Comments, blank lines and the conditional
# directives count for nothing. A line ends, as the compiler has it, at a
# line feed, a carriage return or both, unless a backslash ends it. Each
# file is read once a configuration.
function(cornavox_include_events file result)
    string(MAKE_C_IDENTIFIER "${file}" key)
    get_property(known GLOBAL PROPERTY CORNAVOX_EVENTS_${key} SET)
    if(known)
        get_property(events GLOBAL PROPERTY CORNAVOX_EVENTS_${key})
        set(${result} "${events}" PARENT_SCOPE)
        return()
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    # Its lines, the empty ones left out, each one item of the list (its
    # ";" escaped).
    file(READ "${file}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\r" "\n" text "${text}")
    string(REGEX REPLACE "\\\\[ \t]*\n" "" text "${text}")
    string(REGEX REPLACE "\n\n+" "\n" text "${text}")
    string(REPLACE ";" "\\;" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(events)
    set(last "")
    set(in_comment FALSE)
    foreach(line IN LISTS lines)
        if(in_comment)
            string(FIND "${line}" "*/" end)
            if(end LESS 0)
                continue()
            endif()
            math(EXPR end "${end} + 2")
            string(SUBSTRING "${line}" ${end} -1 line)
            set(in_comment FALSE)
        endif()
        string(STRIP "${line}" line)
        if(line MATCHES "^/\\*")
            string(FIND "${line}" "*/" end)
            if(end LESS 0)
                set(in_comment TRUE)
                continue()
            endif()
            math(EXPR end "${end} + 2")
            string(SUBSTRING "${line}" ${end} -1 line)
            string(STRIP "${line}" line)
        endif()
        set(event "")
        if(line STREQUAL "" OR line MATCHES "^//")
            continue()
        elseif(line MATCHES "^#[ \t]*include[ \t]*<([^>]+)>")
            set(event "<${CMAKE_MATCH_1}>")
        elseif(line MATCHES "^#[ \t]*include[ \t]*\"([^\"]+)\"")
            set(name "${CMAKE_MATCH_1}")
            # A header of ours this reading cannot find (one the build
            # generates) counts as code.
            set(event code)
            foreach(base IN ITEMS "${folder}" ${CORNAVOX_INCLUDE_SEARCH})
                if(EXISTS "${base}/${name}" AND NOT IS_DIRECTORY "${base}/${name}")
                    get_filename_component(event "${base}/${name}" REALPATH)
                    break()
                endif()
            endforeach()
        elseif(line MATCHES "^#[ \t]*(if|ifdef|ifndef|elif|else|endif|error|warning|line)([^a-z_]|$)"
                OR line MATCHES "^#[ \t]*pragma[ \t]+once")
            continue()
        else()
            set(event code)
        endif()
        if(event AND NOT (event STREQUAL "code" AND last STREQUAL "code"))
            list(APPEND events "${event}")
            set(last "${event}")
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY CORNAVOX_EVENTS_${key} "${events}")
    set(${result} "${events}" PARENT_SCOPE)
endfunction()

# The headers a framework module's header brings in with it: JUCE's module
# headers include the modules they depend on first.
function(cornavox_module_headers header result)
    set(found "${header}")
    if(header MATCHES "^<(juce_[a-z_]+/juce_[a-z_]+\\.h)>$" AND EXISTS "${JUCE_MODULES_DIR}/${CMAKE_MATCH_1}")
        file(STRINGS "${JUCE_MODULES_DIR}/${CMAKE_MATCH_1}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*<juce_[a-z_]+/juce_[a-z_]+\\.h>")
        foreach(line IN LISTS lines)
            string(REGEX MATCH "<[^>]+>" included "${line}")
            cornavox_module_headers("${included}" more)
            list(APPEND found ${more})
        endforeach()
    endif()
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

# Whether file, followed through the headers of ours it includes (each once,
# as #pragma once has it), includes each of headers before anything of ours.
function(cornavox_includes_first file headers result)
    set(pending ${headers})
    set(visited "${file}")
    set(stack "${file}")
    set(positions 0)
    while(stack AND pending)
        list(GET stack -1 current)
        list(GET positions -1 position)
        cornavox_include_events("${current}" events)
        list(LENGTH events count)
        if(position GREATER_EQUAL count)
            list(POP_BACK stack)
            list(POP_BACK positions)
            continue()
        endif()
        list(GET events ${position} event)
        math(EXPR position "${position} + 1")
        list(POP_BACK positions)
        list(APPEND positions ${position})
        if(event STREQUAL "code")
            set(${result} FALSE PARENT_SCOPE)
            return()
        elseif(event MATCHES "^<")
            cornavox_module_headers("${event}" entered)
            list(REMOVE_ITEM pending ${entered})
        elseif(NOT event IN_LIST visited)
            list(APPEND visited "${event}")
            list(APPEND stack "${event}")
            list(APPEND positions 0)
        endif()
    endwhile()
    if(pending)
        set(${result} FALSE PARENT_SCOPE)
    else()
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

# Precompiles HEADERS (as a file includes them: <juce_core/juce_core.h>) for
# target, for those of its C++ files that include all of them before anything
# of ours and are compiled with the target's options, definitions and include
# folders alone; the others compile without. Every file given it is noted for
# the test above, whether or not this build precompiles, and the target's
# compile commands are written into compile_commands.json for it.
function(cornavox_precompile target)
    cmake_parse_arguments(arg "" "" "HEADERS" ${ARGN})
    if(NOT TARGET ${target})
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    list(JOIN arg_HEADERS "," joined)
    set(given 0)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
            continue()
        endif()
        # The full path, as compile_commands.json names the file.
        get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        # A file the build generates, or the framework writes into the build
        # folder, may not be there to read when the build first configures,
        # so it is never given one, the first time or later.
        get_source_file_property(generated "${source}" TARGET_DIRECTORY ${target} GENERATED)
        string(FIND "${source}" "${CMAKE_BINARY_DIR}/" in_build)
        # A file with flags of its own (a definition its #if tests, say)
        # would be read otherwise than the header precompiled with the
        # target's.
        set(own FALSE)
        foreach(property IN ITEMS COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
            get_source_file_property(value "${source}" TARGET_DIRECTORY ${target} ${property})
            if(NOT value STREQUAL "NOTFOUND" AND NOT value STREQUAL "")
                set(own TRUE)
            endif()
        endforeach()
        set(first FALSE)
        if(NOT generated AND in_build LESS 0 AND NOT own)
            cornavox_includes_first("${source}" "${arg_HEADERS}" first)
        endif()
        if(first)
            math(EXPR given "${given} + 1")
            set_property(GLOBAL APPEND PROPERTY CORNAVOX_PRECOMPILED_FILES "${target}|${source}|${joined}")
        else()
            set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
    if(given EQUAL 0)
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY CORNAVOX_PRECOMPILED_TARGETS ${target})
    set_property(TARGET ${target} PROPERTY EXPORT_COMPILE_COMMANDS ON)
    if(CORNAVOX_PRECOMPILED_HEADERS)
        set(headers)
        foreach(header IN LISTS arg_HEADERS)
            list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
        endforeach()
        target_precompile_headers(${target} PRIVATE ${headers})
        target_compile_options(${target} PRIVATE ${CORNAVOX_PCH_PREPROCESS})
    endif()
endfunction()

# Writes each file given a precompiled header to file, a line a file
# (target|/path/of/File.cpp|<header>,<header>), and adds the test of each
# target's files.
function(cornavox_write_precompiled_files file)
    get_property(files GLOBAL PROPERTY CORNAVOX_PRECOMPILED_FILES)
    list(JOIN files "\n" lines)
    file(WRITE "${file}" "${lines}\n")
    get_filename_component(build_dir "${file}" DIRECTORY)
    get_property(targets GLOBAL PROPERTY CORNAVOX_PRECOMPILED_TARGETS)
    foreach(target IN LISTS targets)
        add_test(NAME Build.FilesGivenAPrecompiledHeaderIncludeItFirst.${target}
            COMMAND ${CMAKE_COMMAND} -DAWK=${CORNAVOX_AWK} -DBUILD_DIR=${build_dir} -DFRAMEWORK=${JUCE_MODULES_DIR}
                -DTARGET=${target}
                -P ${CMAKE_SOURCE_DIR}/tests/build/CheckPrecompiledHeaderOrder.cmake)
    endforeach()
endfunction()
