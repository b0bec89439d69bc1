# Data embedded in the core library: dictionaries, chanter definitions, mode and
# harmony tables, and the two stored sound libraries.
file(GLOB_RECURSE CORNAVOX_CORE_RESOURCE_FILES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/core/*)
juce_add_binary_data(cornavox_core_resources
    HEADER_NAME CoreResources.h
    NAMESPACE CoreResources
    SOURCES ${CORNAVOX_CORE_RESOURCE_FILES})
set_target_properties(cornavox_core_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)

# juce_add_binary_data reruns juceaide only when the list of files changes; an
# edited file (a dictionary, say) must regenerate the embedded data as well.
add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/juce_binarydata_cornavox_core_resources/JuceLibraryCode/BinaryData1.cpp
    APPEND DEPENDS ${CORNAVOX_CORE_RESOURCE_FILES})
