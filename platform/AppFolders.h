#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Where Cornavox keeps its files.

    The program-files location of the original platform has no writable
    counterpart on Linux, so $CORNAVOX_HOME stands for it when set, else the
    per-user data folder ($XDG_DATA_HOME, default ~/.local/share). Tests and
    tools always set CORNAVOX_HOME to a folder of their own.

    Only a value that starts with '/' is absolute ('~' is a shell's, and an
    environment value keeps it as written). A relative CORNAVOX_HOME is taken
    from the working directory at its first use, and keeps that folder while it
    stays set so; a relative XDG_DATA_HOME is ignored, as the base-directory
    rules have it. Every program (the application, cornavox-offline, the
    developer tools) finds its folders here, so they all agree.

    The values are bytes, not text: one that is not UTF-8 cannot name a folder
    (the framework would name another from it), and check() refuses it. Every
    program calls check() before it uses a folder, and writes nothing when it
    fails.
*/
struct AppFolders
{
    /** Whether the environment names the folders in text Cornavox can use:
        CORNAVOX_HOME, else XDG_DATA_HOME, else HOME, as far as they are used,
        and the working directory for a relative CORNAVOX_HOME. A failure
        names the variable and shows its value readably. */
    static juce::Result check();

    /** The folder standing for the program-files location. */
    static juce::File getProgramFilesFolder();

    /** <program files>/Cornavox/Library: libraries, presets, configuration. */
    static juce::File getLibraryFolder();

    /** <library>/local: preferences, device settings, what's-new pages. */
    static juce::File getLocalFolder();

    /** Scratch folder for temporary recordings ("tempo.MID"). Under
        $CORNAVOX_HOME when set, so tests never share it; else $TMPDIR when it
        is an absolute path in UTF-8 text, else /tmp. */
    static juce::File getTemporaryFolder();

    /** Where a file chooser opens when nothing it remembers can be used: the
        user's documents folder when it is one (see getUserFolder), else the
        library folder. */
    static juce::File getDocumentsFolder();

    /** The user's home folder, from HOME or else the password database, when
        it is an absolute path in UTF-8 text and stands as a folder. */
    static std::optional<juce::File> getHomeFolder();

    /** A folder of the user's (documents, desktop) as the framework finds it
        from the home folder, when it is a usable folder. Nothing when HOME is
        set to anything but an absolute path in text: the framework would
        name the folder from it as it stands (the working directory's for a
        relative path), so from other bytes than the system holds. */
    static std::optional<juce::File> getUserFolder (juce::File::SpecialLocationType type);

    /** True when file's path is absolute and its bytes are well-formed UTF-8:
        a path that is not names another file than the one meant. */
    static bool isTextPath (const juce::File& file);

    /** True when folder's path is text (isTextPath) and it stands as a
        folder: one a file chooser may open on. */
    static bool isUsableFolder (const juce::File& folder);
};
