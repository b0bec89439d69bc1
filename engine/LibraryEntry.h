#pragma once

#include "engine/SampleFileCache.h"
#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

/** One sound library: a folder below the library folder, a ".VNL" ZIP archive
    in it, or a ZIP archive held in the program's memory.

    It keeps the names of the instrument and preset-list files it holds and opens
    any of its files by name. A name is a key inside the library: rooted names and
    ".." components are refused, and a folder library never opens or writes a
    file that does not resolve inside its folder. An archive's entries with such
    names, or with names that are not UTF-8, are left out of its lists, and one
    warning names them. Nothing is ever extracted from
    an archive to disk. Names in archives match exactly, case included; in folders
    a name that does not match exactly falls back to a match ignoring case, as on
    the file systems the libraries were made on.
*/
class LibraryEntry
{
public:
    /** The kinds of file a library lists. */
    enum class FileKind
    {
        drone, ///< ".DRO": drone instruments
        chanter, ///< ".CHT": chanter instruments
        presetList, ///< ".PST": preset lists
        effect ///< ".FX": effect-voice instruments (archives only)
    };

    /** The libraries stored in the program. */
    enum class Stored
    {
        valve, ///< "vorn.fx" and its valve "plop"
        metronome ///< "metronome.fx" and its click
    };

    /** CT: a folder library (isFolder true; its lists are filled by LibraryCollection)
        or a ".VNL" archive on disk, whose lists are filled from its entries. */
    LibraryEntry (const juce::File& location, bool isFolder);

    /** CT: an archive held in memory. The bytes must outlive the entry. */
    LibraryEntry (const void* archiveData, size_t numBytes);

    ~LibraryEntry();

    /** CT: the valve or metronome library built into the program. */
    static std::unique_ptr<LibraryEntry> createStored (Stored which);

    /** The folder's or archive file's full path; empty for an archive in memory. */
    const juce::String& getPath() const noexcept { return path; }

    /** True for a folder library, false for an archive on disk or in memory. */
    bool isFolder() const noexcept { return folder; }

    /** The names of one kind of file, in the order found. Folder names are bare
        file names; archive names are full entry names, folder part included. */
    const juce::StringArray& getNames (FileKind kind) const noexcept;
    const juce::StringArray& getDroneNames() const noexcept { return getNames (FileKind::drone); }
    const juce::StringArray& getChanterNames() const noexcept { return getNames (FileKind::chanter); }
    const juce::StringArray& getPresetListNames() const noexcept { return getNames (FileKind::presetList); }
    const juce::StringArray& getEffectNames() const noexcept { return getNames (FileKind::effect); }

    /** CT: appends a name to a list (used by the folder scan). */
    void addName (FileKind kind, const juce::String& name);

    /** CT: a new stream on the named file, or nullptr. A missing file shows the
        "Sample File No Found" (folder) or " File No Found" (archive) warning when
        alertWhenMissing is true, and so does a folder's file that is not a
        regular file (see RegularFile), with the reason; a refused name always
        shows a warning. */
    std::unique_ptr<juce::InputStream> createInputStream (const juce::String& name, bool alertWhenMissing = true) const;

    /** CT: the size in bytes the named file announces, judged before it is
        read: a folder file's size on disk, an archive entry's size once
        unpacked (which a reader must still not trust). 0 when the name is
        refused or names no file; opening it then says why. */
    juce::int64 getAnnouncedSize (const juce::String& name) const;

    /** CT: replaces the named file of a folder library with bytes, through a
        temporary file, so a failed write keeps the old file. Archives refuse. */
    Status writeFile (const juce::String& name, const juce::MemoryBlock& bytes) const;

    /** CT: reads the named file as text, refusing files above maxBytes. */
    Status readText (const juce::String& name, juce::String& text, int64_t maxBytes) const;

    /** CT: the sound files of the library decoded for its samples, shared
        between the samples that name one file. */
    SampleFileCache& getDecodedFiles() const noexcept { return decodedFiles; }

    /** True when name is usable as a key: not empty, not rooted, no ".." part. */
    static bool isSafeName (const juce::String& name);

    /** The names of a ZIP archive's entries as its central directory holds
        them, bytes as they stand (juce::ZipFile makes text of them at once,
        each byte that is not UTF-8 a U+FFFD), in the directory's order, which
        is the order of juce::ZipFile's entries. The directory is found as
        juce::ZipFile finds it, from the last end record in the last megabyte,
        though of two in one 22-byte stretch it takes the later; the caller
        checks that a name's text is the entry's. Empty when there is none. */
    static std::vector<std::string> readEntryNameBytes (juce::InputStream& archive);

    /** The kind a file name's extension gives, ignoring case; false for others. */
    static bool kindOfName (const juce::String& name, FileKind& kind);

    /** CT: for a folder library, the existing file a name resolves to inside the
        folder, or File() when it is refused, missing or outside the folder. */
    juce::File resolveExisting (const juce::String& name) const;

private:
    /** Fills the lists from the archive's entries; reopen gives a fresh
        stream on the archive's bytes, read again only to name in a warning
        the entries that are left out. */
    void listArchive (const std::function<std::unique_ptr<juce::InputStream>()>& reopen);
    juce::File resolveForWriting (const juce::String& name) const;

    juce::String path;
    bool folder = false;
    std::unique_ptr<juce::ZipFile> archive;
    juce::StringArray names[4];
    mutable SampleFileCache decodedFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryEntry)
};
