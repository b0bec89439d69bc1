# The build compiles a copy of each JUCE module that Cornavox patches, with the
# patches cmake/patches/MODULE-*.patch applied in the order of their names,
# and points every JUCE module target at a tree holding those copies beside
# the other modules as installed.
#
# juce_core: JUCE 7.0.5 turns bytes that are not well-formed UTF-8 into a
# juce::String by sizing the string from the characters it decodes and then
# copying the raw bytes, which writes past the string's buffer: a file name in
# Latin-1, an odd environment value or argument is enough, in our code and in
# the framework's own (its directory iterators, the working directory, the
# home and temporary folders).
# - juce_core-well-formed-utf8.patch: every string holds well-formed UTF-8,
#   whichever way it is made or grown, and is measured by the bytes it holds;
# - juce_core-empty-memory-compare.patch: comparing empty memory blocks no
#   longer hands memcmp a null pointer (undefined, and fatal in the sanitizer
#   build, where juce_core's own unit tests run against the copy);
# - juce_core-user-dirs-regular-file.patch: the user's folders (documents,
#   desktop...) are looked up in ~/.config/user-dirs.dirs only when it is a
#   regular file of at most 64 KiB, opened without waiting: the file
#   browser's constructor asks for the desktop, and a named pipe there held it
#   until some program wrote into the pipe. Cornavox itself finds these
#   folders with its own look-up (AppFolders).
# - juce_core-unreaped-children.patch: a ChildProcess deleted while its
#   child has not been waited for hands the child to a thread that reaps it
#   whenever it ends, and one reaped is never waited for again (its number
#   may be another process's by then). The window system starts gsettings
#   and dconf to learn the display's scale and theme and waits 200 ms for
#   them: one slower than that stayed a zombie for the window's whole life.
# CORNAVOX_JUCE_WELL_FORMED_UTF8, defined by the patched header, lets code
# check at compile time that it sees the copy.
#
# juce_events:
# - juce_events-posted-count.patch: the message manager counts the messages
#   posted to its queue (MessageManager::getNumMessagesPosted), so that a
#   render, which turns the loop itself every few milliseconds of sound, can
#   skip a turn that would find nothing: on Linux every turn writes to,
#   polls and reads the queue's socket, which cost a long render a third of
#   its time. A message is counted once queued: counted first, a turn could
#   see the count, find the queue still empty and take the message for
#   delivered. MessageManager::whileQueuedNotCounted lets a test hold a
#   poster between the two steps.
#
# juce_audio_devices:
# - juce_audio_devices-chosen-setup-in-force.patch: the setup in force, asked
#   for again as a choice (setAudioDeviceSetup with treatAsChosenDevice), is
#   taken as the choice that createStateXml() gives, without the device being
#   opened again: a first start saves the buffer size it chose from the device
#   it opened, where it used to close that device and open it again.
# - juce_audio_devices-jack-failed-activation.patch: an activation of the
#   JACK client that fails fails the open, with a message, at once. libjack
#   gives the client's process thread a second to start and then fails the
#   activation, but the thread may start later on that client, however late:
#   closing the client freed it under that thread, and ending the thread
#   (libjack cancels it, anywhere) could leave a lock of libjack's held for
#   good. Nothing waits for it or ends it: libjack's threads are given, in
#   place of the device, a link made with the client, which outlives the
#   device, and a process thread that starts once its activation has failed
#   stops for good in its thread-init callback, holding nothing. A client
#   that keeps a thread made for it is never closed: it stays, inactive.
# - juce_audio_devices-jack-no-cancel-in-callbacks.patch: libjack ends the
#   client's threads by cancelling them asynchronously when it deactivates or
#   closes the client; a cancel that arrives while a thread runs one of the
#   device's callbacks (the process callback, with the audio callbacks it
#   calls, the port-connection and shut-down callbacks) takes effect once that
#   callback has returned, never inside it with one of its locks held.
# - juce_audio_devices-jack-server-not-answering.patch: a server that does not
#   answer (stopped, or held up) held libjack's deactivation and close, and
#   with them whatever closed the device (a quit waited as long as the server
#   was stopped). They run on a thread of their own, which the device waits
#   for 2 s at the most; past that the device leaves the client to that
#   thread, which closes it once libjack returns. The callbacks reach the
#   device through the link, which the device leaves once none is under way:
#   a client left plays silence until it ends.
#
# juce_gui_basics:
# - juce_gui_basics-x11-queued-events.patch: Xlib reads the events that
#   reach the display's connection while it waits for a reply (a pointer
#   query, a sync after a paint) into a queue of its own, which the message
#   loop's poll of the connection does not see: such an event waited for the
#   server's next bytes, and a click with nothing after it (no motion, no
#   paint) was never delivered. The window system looks for queued events
#   every 10 ms as well.
#
# juce_gui_extra: the web page process (the what's-new page, the program
# started again with --juce-gtkwebkitfork-child) is the framework's own.
# - juce_gui_extra-page-popups.patch: the page opens nothing of its own
#   (WebKit's context menu, a select element's list, the colour and file
#   choosers) and a drag out of it is cancelled as soon as it begins: a menu,
#   a list or a drag takes a grab of the display's pointer and keyboard,
#   which the window the page is embedded in could not take back from a page
#   process that stops answering.
# - juce_gui_extra-page-until-commands-end.patch: the page process ends at
#   once, with status 0, when its command pipe reaches its end (whoever sent
#   the commands is gone): its reader took the end of file for a read that
#   had yet to come and read again without end, a whole core's worth.

set(_juce_installed_modules "${JUCE_MODULES_DIR}")
set(_juce_patched_modules "${CMAKE_BINARY_DIR}/juce-modules")
find_program(CORNAVOX_PATCH_PROGRAM patch REQUIRED)

# Copies module into the tree with its patches applied, unless the copy there
# was made from the same installed files (every file of the module is
# fingerprinted) and patches.
function(_cornavox_patch_juce_module module)
    file(GLOB _patches "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/patches/${module}-*.patch")
    list(SORT _patches)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_patches})

    file(GLOB_RECURSE _sources RELATIVE "${_juce_installed_modules}" "${_juce_installed_modules}/${module}/*")
    list(SORT _sources)
    set(_stamp "${_juce_patched_modules}/${module}.patched")
    set(_stamp_text "${_juce_installed_modules}")
    foreach(_file IN LISTS _sources _patches)
        if(IS_ABSOLUTE "${_file}")
            file(SHA256 "${_file}" _hash)
        else()
            file(SHA256 "${_juce_installed_modules}/${_file}" _hash)
        endif()
        string(APPEND _stamp_text " ${_hash}")
    endforeach()
    set(_old_stamp_text "")
    if(EXISTS "${_stamp}")
        file(READ "${_stamp}" _old_stamp_text)
    endif()
    if("${_old_stamp_text}" STREQUAL "${_stamp_text}")
        return()
    endif()

    # Made aside, then only the files that differ are copied over, so that a
    # change to a patch rebuilds what it changes, not everything.
    set(_staging "${CMAKE_BINARY_DIR}/juce-modules-staging")
    file(REMOVE_RECURSE "${_staging}")
    file(MAKE_DIRECTORY "${_staging}")
    file(COPY "${_juce_installed_modules}/${module}" DESTINATION "${_staging}")
    foreach(_patch IN LISTS _patches)
        execute_process(COMMAND "${CORNAVOX_PATCH_PROGRAM}" --batch --forward --quiet -p1
                                -d "${_staging}" -i "${_patch}"
                        RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _output)
        if(NOT _result EQUAL 0)
            message(FATAL_ERROR "${_patch} does not apply to ${_juce_installed_modules}/${module}:\n${_output}")
        endif()
    endforeach()
    # A tree made before this module was patched holds a link to the
    # installed module in its place: writing through it would change the
    # installed files.
    if(IS_SYMLINK "${_juce_patched_modules}/${module}")
        file(REMOVE "${_juce_patched_modules}/${module}")
    endif()
    file(GLOB_RECURSE _staged RELATIVE "${_staging}" "${_staging}/${module}/*")
    foreach(_file IN LISTS _staged)
        get_filename_component(_folder "${_juce_patched_modules}/${_file}" DIRECTORY)
        file(MAKE_DIRECTORY "${_folder}")
        file(COPY_FILE "${_staging}/${_file}" "${_juce_patched_modules}/${_file}" ONLY_IF_DIFFERENT)
    endforeach()
    file(REMOVE_RECURSE "${_staging}")
    file(WRITE "${_stamp}" "${_stamp_text}")
endfunction()

set(_juce_patched_module_names juce_core juce_events juce_audio_devices juce_gui_basics juce_gui_extra)
foreach(_module IN LISTS _juce_patched_module_names)
    _cornavox_patch_juce_module(${_module})
endforeach()

# The other modules stand in the tree as links to the installed ones, so that
# every #include <juce_core/...> of theirs, found through the tree, reaches the copy.
file(GLOB _juce_module_folders LIST_DIRECTORIES true RELATIVE "${_juce_installed_modules}" "${_juce_installed_modules}/*")
foreach(_module IN LISTS _juce_module_folders)
    if(NOT _module IN_LIST _juce_patched_module_names AND NOT EXISTS "${_juce_patched_modules}/${_module}")
        file(CREATE_LINK "${_juce_installed_modules}/${_module}" "${_juce_patched_modules}/${_module}" SYMBOLIC)
    endif()
endforeach()

foreach(_module IN LISTS _juce_module_folders)
    if(TARGET ${_module})
        foreach(_property INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_JUCE_MODULE_PATH
                          INTERFACE_JUCE_MODULE_HEADERS INTERFACE_JUCE_MODULE_SOURCES)
            get_target_property(_value ${_module} ${_property})
            if(_value)
                string(REPLACE "${_juce_installed_modules}" "${_juce_patched_modules}" _value "${_value}")
                set_target_properties(${_module} PROPERTIES ${_property} "${_value}")
            endif()
        endforeach()
    endif()
endforeach()

set(JUCE_MODULES_DIR "${_juce_patched_modules}" CACHE INTERNAL "The path to JUCE modules, juce_core, juce_events, juce_audio_devices, juce_gui_basics and juce_gui_extra patched")
