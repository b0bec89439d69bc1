#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** A file for another process to read by its path, that no other user can
    read, replace or have prepared: written once, with mode 0600, into a folder
    made for it alone (mode 0700, under AppFolders::getTemporaryFolder()). Or
    one for another process to write by its path, in such a folder, that no
    other user can read, put a link in place of or change meanwhile. The
    folder is deleted with this object, with everything in it (what the
    other process wrote beside the file too), never following a link out of
    it; a folder no longer the one made is left as it is.
*/
class PrivateFile
{
public:
    /** CT: writes bytes into a new private folder as name (a plain file name);
        getStatus() says whether that worked. */
    PrivateFile (const juce::String& name, const juce::MemoryBlock& bytes);
    /** CT: makes a new private folder and names the file name (a plain file
        name) in it, for another process to write; nothing stands there yet. */
    explicit PrivateFile (const juce::String& name);
    ~PrivateFile();

    const Status& getStatus() const noexcept { return status; }
    /** The file written, or to be written (juce::File() when the folder or the write failed). */
    const juce::File& getFile() const noexcept { return file; }

private:
    /** Makes the private folder; false, with status saying why, when it cannot. */
    bool makeFolder();

    juce::File folder, file;
    dev_t folderDevice = 0; ///< the folder as made: only that is removed
    ino_t folderInode = 0;
    Status status = Status::ok();

    JUCE_DECLARE_NON_COPYABLE (PrivateFile)
};
