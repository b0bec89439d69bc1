#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

/** A folder of one window's own that only its user can enter, for a file the
    window writes and reads again by its name (the practice recording): no
    other user can put or replace anything in it, and no other window writes
    there.

    Made when first used, in AppFolders::getRuntimeFolder(), as
    "PREFIX-<hex>" (a number from 0 to 2^63 - 1 in lower-case hexadecimal,
    without leading zeros) under a name nobody could have taken first (made
    with mode 0700 where nothing stood), and looked at again before each use:
    the folder must still stand at its path, as the one made (never a link),
    belong to the user and be closed to everyone else. One that does not is
    left as it is and another made. The folder goes, with the file written in
    it, when this object goes (when it still stands as made).

    While it lives the folder is locked: an advisory lock that the system
    drops when the process ends, however it ends. So the folders that windows
    which were killed leave behind are told apart from those in use, and do
    not pile up: making a folder removes those beside it that are named
    exactly as one is made, are the user's and that no process holds.

    Only what a window made goes, whoever's the folder it lies in: of a
    folder, the regular files named as the file written there or as its
    temporary files (SafeFileWriter), then the folder itself when nothing
    else is left in it. A folder of the user's own whose name only starts
    like one ("cornavox-practice-notes"), anything else found in one (a file,
    a folder, a link) and the folder holding it are the user's and are kept.
*/
class PrivateFolder
{
public:
    /** namePrefix: the start of the folder's name, a plain file name in text;
        fileName: the name of the file written there (SafeFileWriter), the
        one file that goes with the folder. */
    PrivateFolder (juce::String namePrefix, juce::String fileName);
    /** CT: removes the folder with the file written in it, when it is still the one made. */
    ~PrivateFolder();

    /** CT: sets folder to this object's folder, made (again) when there is
        none yet or it is no longer as made; fails with why none can be made. */
    Status use (juce::File& folder);

    /** The folder as made last, without a look at it; File() before the first use. */
    const juce::File& getFolder() const noexcept { return folder; }

private:
    Status make();
    bool standsAsMade() const;
    void letGo (bool remove);

    const juce::String prefix, fileName;
    juce::File folder;
    int descriptor = -1; ///< the folder made, open and locked

    JUCE_DECLARE_NON_COPYABLE (PrivateFolder)
};
