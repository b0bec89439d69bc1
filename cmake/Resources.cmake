# Data embedded in the core library: dictionaries, chanter definitions, mode and
# harmony tables (resources/core), and the two stored sound libraries, which are
# synthesised at build time.

# Like juce_add_binary_data, but the generated sources depend on the data files
# themselves, so an edited or regenerated file is embedded again, and the files
# may be outputs of other build steps.
function(cornavox_add_binary_data target)
    cmake_parse_arguments(ARG "" "NAMESPACE;HEADER_NAME" "SOURCES" ${ARGN})
    set(folder "${CMAKE_CURRENT_BINARY_DIR}/binarydata_${target}")
    list(LENGTH ARG_SOURCES count)
    set(outputs)
    foreach(index RANGE 1 ${count})
        list(APPEND outputs "${folder}/BinaryData${index}.cpp")
    endforeach()
    list(APPEND outputs "${folder}/${ARG_HEADER_NAME}")
    list(JOIN ARG_SOURCES "\n" lines)
    file(GENERATE OUTPUT "${folder}/input_file_list" CONTENT "${lines}\n")
    add_custom_command(OUTPUT ${outputs}
        COMMAND juce::juceaide binarydata "${ARG_NAMESPACE}" "${ARG_HEADER_NAME}" "${folder}" "${folder}/input_file_list"
        DEPENDS ${ARG_SOURCES} "${folder}/input_file_list"
        COMMENT "Embedding ${target}"
        VERBATIM)
    add_library(${target} STATIC ${outputs})
    target_include_directories(${target} INTERFACE "${folder}")
    target_compile_features(${target} PRIVATE cxx_std_17)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

file(GLOB_RECURSE CORNAVOX_CORE_RESOURCE_FILES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/core/*)
cornavox_add_binary_data(cornavox_core_resources
    HEADER_NAME CoreResources.h
    NAMESPACE CoreResources
    SOURCES ${CORNAVOX_CORE_RESOURCE_FILES})

# The valve and metronome libraries: a host program synthesises their samples
# and zips them with their instrument descriptions into the build tree.
add_executable(cornavox-archive-builder
    ${CMAKE_CURRENT_SOURCE_DIR}/tools/archive-builder/ArchiveBuilder.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/engine/LibraryWriter.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/SafeFileWriter.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/AccessList.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/FilePlace.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/FolderEntries.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/SystemText.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/Utf8Text.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/FolderMaker.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/platform/RegularFile.cpp
    ${CORNAVOX_MESSAGE_WRITER_SOURCES})
target_include_directories(cornavox-archive-builder PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CORNAVOX_MESSAGES_DIR})
target_link_libraries(cornavox-archive-builder PRIVATE cornavox_juce_core)

set(CORNAVOX_STORED_DIR ${CMAKE_CURRENT_BINARY_DIR}/stored-libraries)
set(CORNAVOX_STORED_ARCHIVES ${CORNAVOX_STORED_DIR}/valve.zip ${CORNAVOX_STORED_DIR}/metronome.zip)
add_custom_command(OUTPUT ${CORNAVOX_STORED_ARCHIVES}
    COMMAND cornavox-archive-builder ${CORNAVOX_STORED_DIR}
    DEPENDS cornavox-archive-builder
    COMMENT "Synthesising the stored valve and metronome libraries"
    VERBATIM)
cornavox_add_binary_data(cornavox_stored_libraries
    HEADER_NAME StoredLibraries.h
    NAMESPACE StoredLibraries
    SOURCES ${CORNAVOX_STORED_ARCHIVES})
