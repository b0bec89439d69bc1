# Data embedded in the interface: the fonts of resources/ui/fonts and the
# pictures that cornavox-art-builder draws at build time from the sources in
# resources/ui/art. Resource names follow JUCE's binary-data rule: the file name
# with "." replaced by "_" ("CuprumRegular_ttf", "ECRAN_png").

file(GLOB CORNAVOX_UI_FONT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/ui/fonts/*.ttf)

# Pictures drawn by the art builder; empty until it exists.
set(CORNAVOX_UI_ART_FILES)
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/art-builder/ArtBuilder.cmake)
    include(${CMAKE_SOURCE_DIR}/tools/art-builder/ArtBuilder.cmake)
endif()

cornavox_add_binary_data(cornavox_ui_resources
    HEADER_NAME UiResources.h
    NAMESPACE UiResources
    SOURCES ${CORNAVOX_UI_FONT_FILES} ${CORNAVOX_UI_ART_FILES})
