#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

/** A file to be written, named by its path or through a folder held open.

    The library's own files (the configuration, the preferences, the device
    settings, the user's preset list, and the copies kept of those that could
    not be read) are named through a descriptor of the library folder this
    process holds (LibraryLock::placeToWrite): each folder below it is opened
    from the one above it, and made there when missing, and every step of a
    write (SafeFileWriter) goes through the folder so opened. A write thus
    reaches the folder held wherever it now stands, and never a folder put in
    its place or made again where it was removed. Any other file is named by
    its path, where the user chose it.
*/
class FilePlace
{
public:
    /** Asked with the file as named just before a write puts its bytes in
        place: false withdraws the write (see SafeFileWriter::Guard). */
    using Guard = bool (*) (const juce::File& file);

    /** file, by its path; a write there asks guard, when given, before it
        puts its bytes in place. */
    explicit FilePlace (const juce::File& file, Guard guard = nullptr);

    /** file, which lies at below (a relative path: "local/vorn_prefs.xml")
        in heldFolder, held open by descriptor (taken over, and closed with
        the last place named through it); every write at the place asks guard
        before it puts its bytes in place. */
    FilePlace (const juce::File& file, const juce::File& heldFolder, int descriptor, const juce::String& below,
               Guard guard);

    /** The file, as named to the user (in messages, and to the guard). */
    const juce::File& getFile() const noexcept { return file; }

    /** True when named through a folder held open. */
    bool isHeld() const noexcept { return held != nullptr; }

    Guard getGuard() const noexcept { return guard; }

    /** The folder that a file lies in, open (its descriptor closed with it),
        and the file's name in it. */
    struct Folder
    {
        Folder() = default;
        Folder (Folder&& other) noexcept;
        Folder& operator= (Folder&& other) noexcept;
        ~Folder();

        bool isOpen() const noexcept { return descriptor >= 0; }

        /** CT: removes, when empty, the folders that opening this one made,
            innermost first: a write withdrawn or failed leaves none behind. */
        void removeFoldersMade();

        /** CT: the folder holding the regular file that the symbolic link at
            name leads to, followed link by link, each from the folder it lies
            in (never by this folder's path); not open, with problem saying
            why ("a symbolic link of another user", ...), when it cannot be. */
        Folder throughLink() const;

        int descriptor = -1;
        std::string name; ///< the file's name in the folder
        juce::File file; ///< the file, as named in messages
        Message problem; ///< why the folder could not be opened
        int cause = 0; ///< the errno of that failure, where one is known

    private:
        friend class FilePlace;
        void close();

        std::vector<std::pair<int, std::string>>
            made; ///< each folder made: the one above it (its descriptor) and its name

        JUCE_DECLARE_NON_COPYABLE (Folder)
    };

    /** CT: opens the folder the file lies in. By path, that folder's path,
        made first (FolderMaker) when make. Through a folder held, each folder
        below the one held in turn, from the one above it and never through a
        symbolic link (a link standing there is the user's, and is followed as
        a path would be), made where missing when make. On failure the folder
        is not open, problem says why ("PATH cannot be made: ..."), and every
        folder it made is removed again, opened or not. */
    Folder openFolder (bool make) const;

    /** CT: opens the regular file (a symbolic link followed) for reading, or
        returns -1 with the reason in error. */
    int openForReading (Message& error) const;

private:
    struct HeldDescriptor;

    juce::File file;
    std::shared_ptr<const HeldDescriptor> held;
    juce::File heldFolder;
    std::vector<std::string> below; ///< the names from the folder held down to the file
    Guard guard = nullptr;
};
