cmake_minimum_required(VERSION 3.22)

# Checks that no layer can include a header of a layer above it: for each
# case, a one-line file placed as a file of that layer's folder would be,
# including the header, is preprocessed with the layer's own include
# directories and definitions (as its build gives them, in FLAGS_DIR/<layer>.*)
# and must fail to find it; the headers a layer may include must be found,
# which shows the flags are the layer's. And the core links no GUI module.
#
# usage: cmake -DCOMPILER=... -DSOURCE_DIR=... -DFLAGS_DIR=... -DWORK_DIR=...
#              -DLAYERS="core;ui;..." -P CheckLayers.cmake

# layer|header|expected ("refused" or "found"); a case of a layer the build
# does not have (no GUI) is skipped.
set(cases
    "base|platform/SafeFileWriter.h|refused"
    "base|params/Translation.h|refused"
    "platform|params/Translation.h|refused"
    "platform|engine/VornSource.h|refused"
    "platform|base/Message.h|found"
    "core|platform/SafeFileWriter.h|found"
    "ui|app/VornAudioDeviceManager.h|refused"
    "ui|screens/VnMainFrame.h|refused"
    "screens|app/VornAudioDeviceManager.h|refused"
    "core|ui/VornLookAndFeel.h|refused"
    "core|screens/VnMainFrame.h|refused"
    "core|app/VornAudioDeviceManager.h|refused"
    "core|midi/MidiInputSwitches.h|found"
    "ui|params/Translation.h|found"
    "screens|ui/VornLookAndFeel.h|found"
    "app|screens/VnMainFrame.h|found")

# The folder a layer's probe sits in, as a file of that layer would.
set(folder_of_base base)
set(folder_of_platform platform)
set(folder_of_core params)
set(folder_of_ui ui)
set(folder_of_screens screens)
set(folder_of_app app)

set(failures 0)
set(checked 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 layer)
    list(GET fields 1 header)
    list(GET fields 2 expected)
    if(NOT layer IN_LIST LAYERS)
        continue()
    endif()
    # A header that no longer exists would be "refused" for the wrong reason.
    if(NOT EXISTS ${SOURCE_DIR}/${header})
        message(SEND_ERROR "${header} does not exist: name a header that does in CheckLayers.cmake")
        math(EXPR failures "${failures} + 1")
        continue()
    endif()

    file(STRINGS ${FLAGS_DIR}/${layer}.includes includes)
    file(STRINGS ${FLAGS_DIR}/${layer}.definitions definitions)
    list(TRANSFORM includes PREPEND -I)
    list(TRANSFORM definitions PREPEND -D)

    set(probe ${WORK_DIR}/${layer}/${folder_of_${layer}}/LayerProbe.cpp)
    file(WRITE ${probe} "#include \"${header}\"\n")
    execute_process(
        COMMAND ${COMPILER} -std=c++17 -E ${definitions} ${includes} ${probe} -o ${WORK_DIR}/${layer}/probe.i
        RESULT_VARIABLE result
        ERROR_VARIABLE errors)

    math(EXPR checked "${checked} + 1")
    # gcc: "app/X.h: No such file or directory"; clang: "'app/X.h' file not found"
    string(FIND "${errors}" "${header}: No such file" gcc_missing)
    string(FIND "${errors}" "${header}' file not found" clang_missing)
    if(expected STREQUAL "refused" AND gcc_missing EQUAL -1 AND clang_missing EQUAL -1)
        message(SEND_ERROR "a file of ${layer} includes ${header}, a header of a layer above it:\n${errors}")
        math(EXPR failures "${failures} + 1")
    elseif(expected STREQUAL "found" AND NOT result EQUAL 0)
        message(SEND_ERROR "a file of ${layer} cannot include ${header}:\n${errors}")
        math(EXPR failures "${failures} + 1")
    else()
        message(STATUS "${layer} ${expected} ${header}")
    endif()
endforeach()

# An include by a path from the including file's own folder ("../app/X.h")
# would pass by the include roots: no file of a layer names one.
set(layer_folders platform params engine effects midi tunes ui screens app)
list(TRANSFORM layer_folders PREPEND ${SOURCE_DIR}/)
list(TRANSFORM layer_folders APPEND /*)
file(GLOB_RECURSE layer_files ${layer_folders})
foreach(file IN LISTS layer_files)
    file(STRINGS ${file} climbing REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
    if(climbing)
        message(SEND_ERROR "${file} includes by a path that climbs out of its folder: ${climbing}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
math(EXPR checked "${checked} + 1")

# The core links no GUI module: JUCE's modules linked say so in the definitions.
file(STRINGS ${FLAGS_DIR}/core.definitions definitions REGEX "JUCE_MODULE_AVAILABLE_juce_(graphics|gui_)")
if(definitions)
    message(SEND_ERROR "the core links GUI modules: ${definitions}")
    math(EXPR failures "${failures} + 1")
endif()
math(EXPR checked "${checked} + 1")

if(failures GREATER 0 OR checked EQUAL 0)
    message(FATAL_ERROR "${failures} of ${checked} layer checks failed")
endif()
