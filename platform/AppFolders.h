#pragma once

#include <juce_core/juce_core.h>

/** Where Cornavox keeps its files.

    The program-files location of the original platform has no writable
    counterpart on Linux, so $CORNAVOX_HOME stands for it when set, else the
    per-user data folder ($XDG_DATA_HOME, default ~/.local/share). Tests and
    tools always set CORNAVOX_HOME to a folder of their own.

    A relative CORNAVOX_HOME is taken from the working directory at its first
    use, and keeps that folder while it stays set so; a relative
    XDG_DATA_HOME is ignored, as the base-directory rules have it. Every
    program (the application, cornavox-offline, the developer tools) finds its
    folders here, so they all agree.
*/
struct AppFolders
{
    /** The folder standing for the program-files location. */
    static juce::File getProgramFilesFolder();

    /** <program files>/Cornavox/Library: libraries, presets, configuration. */
    static juce::File getLibraryFolder();

    /** <library>/local: preferences, device settings, what's-new pages. */
    static juce::File getLocalFolder();

    /** Scratch folder for temporary recordings ("tempo.MID"). Under
        $CORNAVOX_HOME when set, so tests never share it. */
    static juce::File getTemporaryFolder();
};
