# JUCE's modules are compiled once, into two static libraries that every target
# links: the non-GUI modules for the core library, tests, benchmarks and tools,
# and the GUI modules on top of them for the application.
#
# The GUI library has JUCE's web page process (the what's-new page): the
# program started again with "--juce-gtkwebkitfork-child" runs GTK and WebKit
# (the window's side of it is ours, screens/WebPageView and
# platform/PageProcess). JUCE's own dispatch of that argument sits in
# juce_events, which is compiled here without the GUI modules, so the
# application's main() dispatches it itself (app/Main.cpp) and the core stays
# as it is, GUI-free, for every program that links only it.

pkg_check_modules(CORNAVOX_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg zlib)

set(CORNAVOX_JUCE_DEFINITIONS
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_CURL=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_ALSA=1
    JUCE_JACK=1
    JUCE_ENABLE_ALLOCATION_HOOKS=0)

add_library(cornavox_juce_core STATIC)
target_link_libraries(cornavox_juce_core
    PRIVATE
        juce::juce_core juce::juce_events juce::juce_data_structures
        juce::juce_audio_basics juce::juce_audio_formats juce::juce_audio_devices
    PUBLIC
        PkgConfig::CORNAVOX_CODECS)
target_compile_definitions(cornavox_juce_core PUBLIC ${CORNAVOX_JUCE_DEFINITIONS}
    INTERFACE $<TARGET_PROPERTY:cornavox_juce_core,COMPILE_DEFINITIONS>)
target_include_directories(cornavox_juce_core
    INTERFACE $<TARGET_PROPERTY:cornavox_juce_core,INCLUDE_DIRECTORIES>)
pkg_check_modules(CORNAVOX_ALSA REQUIRED IMPORTED_TARGET alsa)
target_link_libraries(cornavox_juce_core PUBLIC PkgConfig::CORNAVOX_ALSA rt dl pthread)
set_target_properties(cornavox_juce_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
# JACK shows the application's ports as Cornavox:out_1 and Cornavox:out_2. Only
# the audio devices module reads the name, so only it is rebuilt for it.
# juce_core and juce_audio_devices, which the build patches, are compiled with
# their own unit tests, which the test suite runs against the build's copies
# (tests/core/JuceCoreUnitTestsTest.cpp): they only register themselves until
# a test runner calls them. Only these two modules see the switch, so the
# other modules' tests are left out.
set_source_files_properties(${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp
    PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=\"Cornavox\";JUCE_UNIT_TESTS=1")
set_source_files_properties(${JUCE_MODULES_DIR}/juce_core/juce_core.cpp
    PROPERTIES COMPILE_DEFINITIONS "JUCE_UNIT_TESTS=1")

if(CORNAVOX_BUILD_GUI)
    _juce_create_pkgconfig_target(JUCE_IMG_LINUX_DEPS libpng libjpeg)
    set(_gui_modules juce_graphics juce_gui_basics juce_gui_extra juce_audio_processors juce_audio_utils)
    set(_gui_sources)
    set(_gui_definitions)
    foreach(_m IN LISTS _gui_modules)
        list(APPEND _gui_sources ${JUCE_MODULES_DIR}/${_m}/${_m}.cpp)
        list(APPEND _gui_definitions JUCE_MODULE_AVAILABLE_${_m}=1)
    endforeach()
    list(APPEND _gui_sources
        ${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors_ara.cpp
        ${JUCE_MODULES_DIR}/juce_audio_processors/juce_audio_processors_lv2_libs.cpp)
    pkg_check_modules(CORNAVOX_GUI_DEPS REQUIRED IMPORTED_TARGET freetype2)
    add_library(cornavox_juce_gui STATIC ${_gui_sources})
    target_compile_definitions(cornavox_juce_gui PUBLIC ${_gui_definitions} JUCE_WEB_BROWSER=1
        JUCE_PLUGINHOST_LV2=0 JUCE_PLUGINHOST_VST3=0)
    # The page process needs the GTK and WebKit headers to compile; at run time
    # JUCE opens libgtk-3.so and libwebkit2gtk-4.0.so itself, so nothing links them.
    if(NOT TARGET juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS)
        message(FATAL_ERROR "JUCE's web browser needs libwebkit2gtk-4.0-dev and libgtk-3-dev (scripts/install-deps.sh)")
    endif()
    set_source_files_properties(${JUCE_MODULES_DIR}/juce_gui_extra/juce_gui_extra.cpp PROPERTIES
        INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS,INTERFACE_INCLUDE_DIRECTORIES>"
        COMPILE_OPTIONS "$<TARGET_PROPERTY:juce::pkgconfig_JUCE_BROWSER_LINUX_DEPS,INTERFACE_COMPILE_OPTIONS>")
    target_link_libraries(cornavox_juce_gui PUBLIC cornavox_juce_core PkgConfig::CORNAVOX_GUI_DEPS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS dl pthread)
endif()
