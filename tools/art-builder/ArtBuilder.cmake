# The interface's pictures: cornavox-art-builder draws them at build time from
# the sources in resources/ui/art (painters in C++, icons as SVG). The files of
# resources/ui/art/pictures.txt go to CORNAVOX_UI_ART_FILES, which
# cmake/UiResources.cmake embeds; those of library-pictures.txt (pictures the
# program writes into the sound library, such as the default preset's "ghb.png")
# are embedded in cornavox_library_pictures (header LibraryPictures.h,
# namespace LibraryPictures), a library without GUI code that the core's tools
# may link.

set(CORNAVOX_ART_FOLDER ${CMAKE_SOURCE_DIR}/resources/ui/art)
file(GLOB CORNAVOX_ART_PAINTERS CONFIGURE_DEPENDS ${CORNAVOX_ART_FOLDER}/*.cpp)
file(GLOB_RECURSE CORNAVOX_ART_SVG CONFIGURE_DEPENDS ${CORNAVOX_ART_FOLDER}/*.svg)

add_executable(cornavox-art-builder
    ${CMAKE_SOURCE_DIR}/tools/art-builder/ArtBuilder.cpp
    ${CMAKE_SOURCE_DIR}/tools/art-builder/ArtCatalogue.cpp
    ${CMAKE_SOURCE_DIR}/tools/art-builder/ContactSheet.cpp
    ${CMAKE_SOURCE_DIR}/tools/art-builder/PictureRenderer.cpp
    ${CMAKE_SOURCE_DIR}/platform/SystemText.cpp
    ${CMAKE_SOURCE_DIR}/platform/Utf8Text.cpp
    ${CORNAVOX_MESSAGE_WRITER_SOURCES}
    ${CORNAVOX_ART_PAINTERS})
target_include_directories(cornavox-art-builder PRIVATE ${CMAKE_SOURCE_DIR} ${CORNAVOX_MESSAGES_DIR})
add_dependencies(cornavox-art-builder cornavox_message_builders)
target_link_libraries(cornavox-art-builder PRIVATE cornavox_juce_gui)
target_compile_options(cornavox-art-builder PRIVATE -Wall -Wextra -Wno-unused-parameter)
# The folders it reads unless told others, in a header only its main file
# includes: on the target's command line they would make each of its files
# compile differently in another checkout, out of reach of the cache.
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/art-builder/ArtFolders.h CONTENT "#pragma once
#define CORNAVOX_ART_FOLDER \"${CORNAVOX_ART_FOLDER}\"
#define CORNAVOX_FONT_FOLDER \"${CMAKE_SOURCE_DIR}/resources/ui/fonts\"
")
target_include_directories(cornavox-art-builder PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated/art-builder)

# Runs the builder on one catalogue into folder; sets out_var to the files it
# writes (the first word of each catalogue line).
function(cornavox_draw_pictures catalogue folder out_var)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CORNAVOX_ART_FOLDER}/${catalogue})
    file(STRINGS ${CORNAVOX_ART_FOLDER}/${catalogue} _lines REGEX "^[ \t]*[^# \t]")
    set(_files)
    foreach(_line IN LISTS _lines)
        string(REGEX MATCH "[^ \t]+" _file "${_line}")
        list(APPEND _files ${folder}/${_file})
    endforeach()
    add_custom_command(OUTPUT ${_files}
        COMMAND cornavox-art-builder --catalogue ${catalogue} ${folder}
        DEPENDS cornavox-art-builder ${CORNAVOX_ART_FOLDER}/${catalogue} ${CORNAVOX_ART_SVG}
        COMMENT "Drawing the pictures of ${catalogue}"
        VERBATIM)
    set(${out_var} ${_files} PARENT_SCOPE)
endfunction()

cornavox_draw_pictures(pictures.txt ${CMAKE_CURRENT_BINARY_DIR}/ui-art CORNAVOX_UI_ART_FILES)
cornavox_draw_pictures(library-pictures.txt ${CMAKE_CURRENT_BINARY_DIR}/library-pictures CORNAVOX_LIBRARY_PICTURE_FILES)
cornavox_add_binary_data(cornavox_library_pictures
    HEADER_NAME LibraryPictures.h
    NAMESPACE LibraryPictures
    SOURCES ${CORNAVOX_LIBRARY_PICTURE_FILES})
