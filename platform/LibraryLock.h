#pragma once

#include "base/Message.h"
#include "platform/FilePlace.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <sys/types.h>

/** Holds a library folder for one process at a time, so that two Cornavox
    windows on one library, or a window and a command of cornavox-offline,
    never write their own copies of a shared file (the preset list, the
    configuration, the preferences, the device settings) over what the other
    saved.

    The hold is an advisory lock on the folder itself, taken without waiting:
    the system drops it when the process ends, however it ends, so a killed
    Cornavox leaves nothing stale behind, and nothing is added to the library.
    Programs that start from the process (the typesetter, the file opener, the
    page process of the what's-new page) do not inherit it.

    The library's own files are written through the folder held (a
    descriptor of it, placeToWrite), so that no step of a save reaches a
    folder put in its place or made again where it was removed. A folder
    moved aside or removed while it is held, and another put in its place (a
    backup restored), which another window may hold by then, is told apart
    by mayWrite: every writer asks it before it begins, and again just before
    each rename, and a folder gone from its path takes no write again.
*/
class LibraryLock
{
public:
    enum class Outcome
    {
        held, ///< this process holds the folder until this object goes
        heldElsewhere, ///< another process holds it
        unavailable ///< the folder could not be made, opened or locked (getProblem says why)
    };

    /** CT: tries to hold folder, making it first (with the folders above it)
        when it is missing, beside another process making the same ones. */
    explicit LibraryLock (const juce::File& folder);
    /** Lets the folder go. */
    ~LibraryLock();

    Outcome getOutcome() const noexcept { return outcome; }

    /** Why the folder is unavailable; empty otherwise. */
    const Message& getProblem() const noexcept { return problem; }

    /** CT: for each writer of the library's own files (the configuration, the
        preferences, the device settings, the user's preset list, and the
        copies kept of those that could not be read), just before it writes
        file: false when file lies in a folder that this process holds and
        that no longer stands at its path (moved aside, removed, or another
        folder put in its place), true otherwise. A writer told false writes
        nothing and reports nothing, as a window that does not hold the
        library saves nothing: the first false of each hold shows the one
        warning ("Library folder moved"), and that hold's folder takes no
        write again until the process ends. Files the user chose by path are
        not asked about.

        Costs one stat of the folder's path, compared with the folder held.
        The writers ask once before they begin (so that nothing, not even a
        folder made for the file, is written) and again as the guard of
        their writes just before each rename: a swap in the moment between
        that last look and the rename leaves the write in the folder held,
        wherever it now stands. */
    static bool mayWrite (const juce::File& file);

    /** CT: for each writer of the library's own files, before it begins:
        where to write file, or nothing when mayWrite says no. A file in a
        folder this process holds is named through a descriptor of that
        folder, with mayWrite as the guard of every write there; any other
        file is named by its path. */
    static std::optional<FilePlace> placeToWrite (const juce::File& file);

private:
    /** Whether the folder at the held path is the one held (by device and
        inode); a path that cannot be looked at for another reason than the
        folder having gone counts as standing, and the write then says why it
        fails. */
    bool standsAtItsPath() const;

    const juce::File folder;
    const std::string path;
    int descriptor = -1;
    Outcome outcome = Outcome::unavailable;
    Message problem;
    dev_t device {};
    ino_t inode {};
    bool replaced = false; ///< found gone from its path once: nothing is written there again

    JUCE_DECLARE_NON_COPYABLE (LibraryLock)
};
