# The user manuals, one per language at the paths the dictionaries name
# ("manuals/manual_en.pdf", ...): written as groff -ms text in
# resources/manuals, typeset into PDF at build time and embedded in
# cornavox_user_manuals (header UserManuals.h, namespace UserManuals), which the
# default-library installation writes into the library when they are missing.

find_program(CORNAVOX_GROFF groff)
if(NOT CORNAVOX_GROFF OR NOT EXISTS /usr/share/groff/current/font/devpdf/DESC)
    message(FATAL_ERROR "groff with its PDF device (Debian package groff) is needed to make the user manuals: "
                        "run scripts/install-deps.sh")
endif()

file(GLOB CORNAVOX_MANUAL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/manuals/*.ms)
set(CORNAVOX_MANUAL_FILES)
foreach(source IN LISTS CORNAVOX_MANUAL_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    set(pdf ${CMAKE_BINARY_DIR}/manuals/${name}.pdf)
    # -k reads the UTF-8 text; a fixed date keeps the files the same from build to build.
    add_custom_command(OUTPUT ${pdf}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/manuals
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
                sh -c "\"$0\" -k -ms -Tpdf \"$1\" > \"$2\"" ${CORNAVOX_GROFF} ${source} ${pdf}
        DEPENDS ${source}
        COMMENT "Typesetting ${name}.pdf"
        VERBATIM)
    list(APPEND CORNAVOX_MANUAL_FILES ${pdf})
endforeach()

cornavox_add_binary_data(cornavox_user_manuals
    HEADER_NAME UserManuals.h
    NAMESPACE UserManuals
    SOURCES ${CORNAVOX_MANUAL_FILES})
