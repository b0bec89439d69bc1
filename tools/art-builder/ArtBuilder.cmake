# The interface's pictures: cornavox-art-builder draws them at build time from
# the sources in resources/ui/art (painters in C++, icons as SVG), as listed in
# resources/ui/art/pictures.txt, and cmake/UiResources.cmake embeds the PNG files
# named in CORNAVOX_UI_ART_FILES.

set(CORNAVOX_ART_FOLDER ${CMAKE_SOURCE_DIR}/resources/ui/art)
file(GLOB CORNAVOX_ART_PAINTERS CONFIGURE_DEPENDS ${CORNAVOX_ART_FOLDER}/*.cpp)
file(GLOB_RECURSE CORNAVOX_ART_SVG CONFIGURE_DEPENDS ${CORNAVOX_ART_FOLDER}/*.svg)

add_executable(cornavox-art-builder
    ${CMAKE_SOURCE_DIR}/tools/art-builder/ArtBuilder.cpp
    ${CMAKE_SOURCE_DIR}/tools/art-builder/ArtCatalogue.cpp
    ${CMAKE_SOURCE_DIR}/tools/art-builder/ContactSheet.cpp
    ${CMAKE_SOURCE_DIR}/tools/art-builder/PictureRenderer.cpp
    ${CORNAVOX_ART_PAINTERS})
target_include_directories(cornavox-art-builder PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(cornavox-art-builder PRIVATE cornavox_juce_gui)
target_compile_options(cornavox-art-builder PRIVATE -Wall -Wextra -Wno-unused-parameter)
target_compile_definitions(cornavox-art-builder PRIVATE
    CORNAVOX_ART_FOLDER="${CORNAVOX_ART_FOLDER}"
    CORNAVOX_FONT_FOLDER="${CMAKE_SOURCE_DIR}/resources/ui/fonts")

# The file names are the first word of each catalogue line.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CORNAVOX_ART_FOLDER}/pictures.txt)
file(STRINGS ${CORNAVOX_ART_FOLDER}/pictures.txt _art_lines REGEX "^[ \t]*[^# \t]")
set(CORNAVOX_ART_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/ui-art)
set(CORNAVOX_UI_ART_FILES)
foreach(_line IN LISTS _art_lines)
    string(REGEX MATCH "[^ \t]+" _file "${_line}")
    list(APPEND CORNAVOX_UI_ART_FILES ${CORNAVOX_ART_OUTPUT}/${_file})
endforeach()

add_custom_command(OUTPUT ${CORNAVOX_UI_ART_FILES}
    COMMAND cornavox-art-builder ${CORNAVOX_ART_OUTPUT}
    DEPENDS cornavox-art-builder ${CORNAVOX_ART_FOLDER}/pictures.txt ${CORNAVOX_ART_SVG}
    COMMENT "Drawing the interface's pictures"
    VERBATIM)
