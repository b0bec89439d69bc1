# The program stands in layers, each a library linking the one below it: the
# core (platform/, params/, engine/, effects/, midi/, tunes/; no GUI module),
# the widgets (ui/), the screens (screens/) and the application (app/). A
# layer sees the headers of its own folders and of the layers below, never of
# one above, and the compiler holds it to that: the source folder is on no
# layer's include path; each layer has an include root of its own in the
# build tree, layers/<name>, holding a link to each of its folders only, so
# `#include "ui/X.h"` finds ui/X.h through the widgets' root, and
# `#include "app/X.h"` in a widget or a screen finds no file at all.
# tests/layers/CheckLayers.cmake proves it.

# Makes the include root layers/<name> with a link to each folder given (a
# path inside the source folder, kept as it is: "tools/devtools" is linked as
# tools/devtools) and sets out_var to the root.
function(cornavox_include_root name out_var)
    set(root ${CMAKE_BINARY_DIR}/layers/${name})
    foreach(folder IN LISTS ARGN)
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# Gives a layer's library its include root, layers/<name>, with the folders
# given (paths inside the source folder), public, so that the layers above it
# see them too; and the warnings every layer is built with.
function(cornavox_layer target name)
    cornavox_include_root(${name} root ${ARGN})
    target_include_directories(${target} PUBLIC ${root})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# The programs standing on the layers (the offline tool, the developer tools,
# tests, benchmarks and fuzzing harnesses) reach their own folders through
# this root; each still sees of the layers only what the libraries it links
# give it.
cornavox_include_root(programs CORNAVOX_PROGRAMS_INCLUDE_ROOT offline tests tools)
