#pragma once

#include "base/Message.h"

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
    static Status check();

    /** The folder standing for the program-files location. */
    static juce::File getProgramFilesFolder();

    /** <program files>/Cornavox/Library: libraries, presets, configuration. */
    static juce::File getLibraryFolder();

    /** <library>/local: preferences, device settings, what's-new pages. */
    static juce::File getLocalFolder();

    /** Scratch folder ("tmp" under $CORNAVOX_HOME when set, so tests never
        share it; else $TMPDIR when it is an absolute path in UTF-8 text,
        else /tmp). Every user of the machine may write there. */
    static juce::File getTemporaryFolder();

    /** Where a window makes the folders only it uses (PrivateFolder): the
        temporary folder while $CORNAVOX_HOME is set; else $XDG_RUNTIME_DIR
        when it is an absolute path in UTF-8 text naming a folder (not a
        link) of the user's own that no one else may enter, as the
        base-directory rules have it; else the temporary folder. */
    static juce::File getRuntimeFolder();

    /** Where a file chooser opens when nothing it remembers can be used: the
        user's documents folder when there is one (getUserFolder), else the
        library folder. */
    static juce::File getDocumentsFolder();

    /** The user's home folder, from HOME or else the password database, when
        it is an absolute path in UTF-8 text and stands as a folder. */
    static std::optional<juce::File> getHomeFolder();

    /** The folders of the user's that a file chooser opens in or offers. */
    enum class UserFolder
    {
        documents, ///< XDG_DOCUMENTS_DIR, else ~/Documents
        desktop ///< XDG_DESKTOP_DIR, else ~/Desktop
    };

    /** The largest user-dirs.dirs read, in bytes: xdg-user-dirs writes a few hundred. */
    static constexpr juce::int64 userDirsMaximumBytes = 64 * 1024;

    /** A folder of the user's as xdg-user-dirs names it in user-dirs.dirs of
        the configuration folder ($XDG_CONFIG_HOME when it is an absolute path
        in text, else ~/.config), else ~/Documents or ~/Desktop; nothing when
        that is not a usable folder, or there is no home folder in text.

        The file is outside input: read only as a regular file of at most
        userDirsMaximumBytes (a named pipe there is never waited on), and a
        value is taken only as xdg-user-dirs writes one, "$HOME/..." or an
        absolute path, in text (a relative one would name a folder of the
        working directory), and only when it names a usable folder. */
    static std::optional<juce::File> getUserFolder (UserFolder which);

    /** True when file's path is absolute and its bytes are well-formed UTF-8:
        a path that is not names another file than the one meant. */
    static bool isTextPath (const juce::File& file);

    /** True when folder's path is text (isTextPath) and it stands as a
        folder: one a file chooser may open on. */
    static bool isUsableFolder (const juce::File& folder);
};
