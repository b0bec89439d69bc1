# Data embedded in the core library: dictionaries, chanter definitions, mode and
# harmony tables, and the two stored sound libraries.
file(GLOB_RECURSE CORNAVOX_CORE_RESOURCE_FILES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/resources/core/*)
juce_add_binary_data(cornavox_core_resources
    HEADER_NAME CoreResources.h
    NAMESPACE CoreResources
    SOURCES ${CORNAVOX_CORE_RESOURCE_FILES})
set_target_properties(cornavox_core_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)
