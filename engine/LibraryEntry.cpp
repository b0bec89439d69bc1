/*
 * One library, either a folder on disk or a zip archive read from a file or from memory. For an
 * archive, the constructor sorts the entry names that pass isSafeName into four name lists by
 * extension, and warns about names that are not valid text or that lead outside. Folder entries
 * get their names from the collection's scan through addName. Every lookup, read and write checks
 * the name with isSafeName first; folder names are resolved part by part, ignoring case only when
 * no exact child exists.
 */
#include "engine/LibraryEntry.h"

#include "OwnMessageBuilders.h"

#include "StoredLibraries.h"
#include "platform/Alerts.h"
#include "platform/FolderEntries.h"
#include "platform/LibraryScan.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/SystemText.h"
#include "platform/Utf8Text.h"

namespace
{
// kindOfName turns a match at position i into FileKind i, and getNames indexes by the same number,
// so this order must follow the enum.
const char* const extensions[] = { ".DRO", ".CHT", ".PST", ".FX" };

// Splits on either kind of slash and drops empty and "." parts: "a\\./b//c" gives a, b, c. ".."
// parts are kept so that leadsOutside can see them.
juce::StringArray components (const juce::String& name)
{
    juce::StringArray parts;
    parts.addTokens (name.replaceCharacter ('\\', '/'), "/", "");
    parts.removeEmptyStrings();
    parts.removeString (".");
    return parts;
}

/** The child of folder named part, or one whose name differs only in case. */
juce::File findChild (const juce::File& folder, const juce::String& part)
{
    // An exact child that exists wins. Otherwise the case-insensitive matches are sorted and the
    // first is taken, so the pick does not depend on listing order. With no match at all, the
    // exact (missing) child comes back, and callers test it with exists or isDirectory.
    auto exact = folder.getChildFile (part);
    if (exact.exists())
        return exact;

    juce::Array<juce::File> matches;
    for (const auto& entry : FolderEntries::readNames (folder).entries)
        if (entry.name.equalsIgnoreCase (part))
            matches.add (folder.getChildFile (entry.name));

    if (matches.isEmpty())
        return exact;
    matches.sort();
    return matches.getFirst();
}

/** What a byte that is not UTF-8 becomes in the framework's strings. */
constexpr juce::juce_wchar replacementCharacter = 0xfffd;

/** Whether a name is rooted or climbs with a ".." part: as a key it would
    lead outside its library. */
bool leadsOutside (const juce::String& name)
{
    // A name is rooted when it starts with either kind of slash, or with a letter followed by a
    // colon, as in C:.
    if (name.startsWithChar ('/') || name.startsWithChar ('\\'))
        return true;
    if (name.length() >= 2 && juce::CharacterFunctions::isLetter (name[0]) && name[1] == ':')
        return true;
    return components (name).contains ("..");
}

// Builds the value byte by byte, so neither the host's byte order nor alignment matters.
uint32_t littleEndian16 (const unsigned char* p)
{
    return static_cast<uint32_t> (p[0]) | static_cast<uint32_t> (p[1]) << 8;
}

uint32_t littleEndian32 (const unsigned char* p)
{
    return littleEndian16 (p) | littleEndian16 (p + 2) << 16;
}

void refusedNameAlert (const juce::String& name)
{
    Alerts::showWarning (Messages::fileNameRefusedTitle(), Messages::nameOutsideLibrary (name));
}
} // namespace

// A file location becomes an archive; the reopen function gives listArchive a fresh stream on the
// same file for reading raw entry names.
LibraryEntry::LibraryEntry (const juce::File& location, bool isFolder)
    : path (location.getFullPathName())
    , folder (isFolder)
{
    if (!folder)
    {
        archive = std::make_unique<juce::ZipFile> (RegularFile::createSource (location).release());
        listArchive (
            [location]
            { return std::unique_ptr<juce::InputStream> (RegularFile::createSource (location)->createInputStream()); });
    }
}

// The stream is told not to copy the bytes, so archiveData must outlive the entry. path stays
// empty, and listArchive then tells of this archive's bad names every time.
LibraryEntry::LibraryEntry (const void* archiveData, size_t numBytes)
{
    archive = std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (archiveData, numBytes, false), true);
    listArchive ([archiveData, numBytes]
                 { return std::make_unique<juce::MemoryInputStream> (archiveData, numBytes, false); });
}

LibraryEntry::~LibraryEntry() = default;

// Any value other than valve gives the metronome library.
std::unique_ptr<LibraryEntry> LibraryEntry::createStored (Stored which)
{
    if (which == Stored::valve)
        return std::make_unique<LibraryEntry> (StoredLibraries::valve_zip,
                                               static_cast<size_t> (StoredLibraries::valve_zipSize));
    return std::make_unique<LibraryEntry> (StoredLibraries::metronome_zip,
                                           static_cast<size_t> (StoredLibraries::metronome_zipSize));
}

const juce::StringArray& LibraryEntry::getNames (FileKind kind) const noexcept
{
    return names[static_cast<int> (kind)];
}

void LibraryEntry::addName (FileKind kind, const juce::String& name)
{
    names[static_cast<int> (kind)].add (name);
}

// The first matching extension wins, ignoring case; kind is left untouched when nothing matches.
bool LibraryEntry::kindOfName (const juce::String& name, FileKind& kind)
{
    for (int i = 0; i < 4; ++i)
    {
        if (name.endsWithIgnoreCase (extensions[i]))
        {
            kind = static_cast<FileKind> (i);
            return true;
        }
    }
    return false;
}

// Rejects, in order: invalid UTF-8 or U+FFFD, blank names or names holding a NUL, rooted or
// climbing names, and names with no parts left, such as "./".
bool LibraryEntry::isSafeName (const juce::String& name)
{
    // Bytes that are not UTF-8 (an archive's entry names are taken as they
    // stand) become U+FFFD in the framework's strings: such a name stands
    // for another, and names no file.
    const auto* raw = name.toRawUTF8();
    if (!Utf8Text::isValid (raw, std::strlen (raw)) || name.containsChar (replacementCharacter))
        return false;

    if (name.trim().isEmpty() || name.containsChar (0))
        return false;
    return !leadsOutside (name) && !components (name).isEmpty();
}

// Reads the raw name bytes of the central directory's records in order. A failed read gives an
// empty or shortened list, and listArchive compares each name with the framework's text before
// using it.
std::vector<std::string> LibraryEntry::readEntryNameBytes (juce::InputStream& in)
{
    constexpr juce::int64 endRecordSize = 22, centralRecordSize = 46, searched = 1 << 20;
    std::vector<std::string> names;
    const auto total = in.getTotalLength();
    // Only the last 1 << 20 bytes plus one end record are searched for the end record.
    const auto tailStart = juce::jmax<juce::int64> (0, total - searched - endRecordSize);
    juce::MemoryBlock tail;
    if (total < endRecordSize || !in.setPosition (tailStart)
        || static_cast<juce::int64> (in.readIntoMemoryBlock (tail, static_cast<ssize_t> (total - tailStart)))
            != total - tailStart)
        return names;

    const auto* end = static_cast<const unsigned char*> (tail.getData());
    auto at = static_cast<juce::int64> (tail.getSize()) - endRecordSize;
    // Walks back byte by byte from the last position where a whole end record fits, until the end
    // record's signature is found.
    while (at >= 0 && littleEndian32 (end + at) != 0x06054b50)
        --at;
    if (at < 0)
        return names;
    // The entry count and the directory's start come from the end record's fixed fields.
    const auto count = littleEndian16 (end + at + 10);
    juce::int64 start = littleEndian32 (end + at + 16);

    // Some archivers point one signature past the directory's start; the
    // framework looks there too.
    auto signatureAt = [&in] (juce::int64 position)
    { return position >= 0 && in.setPosition (position) && in.readInt() == 0x02014b50; };
    if (start >= 4 && !signatureAt (start) && signatureAt (start - 4))
        start -= 4;

    juce::MemoryBlock directory;
    if (start >= total || !in.setPosition (start)
        || static_cast<juce::int64> (in.readIntoMemoryBlock (directory, static_cast<ssize_t> (total - start)))
            != total - start)
        return names;
    const auto* bytes = static_cast<const unsigned char*> (directory.getData());
    const auto size = static_cast<juce::int64> (directory.getSize());
    // Stops at the announced count, or at a record or name that would run past the data read.
    for (juce::int64 position = 0; names.size() < count && position + centralRecordSize <= size;)
    {
        const auto* record = bytes + position;
        const juce::int64 nameSize = littleEndian16 (record + 28);
        if (position + centralRecordSize + nameSize > size)
            break;
        names.emplace_back (reinterpret_cast<const char*> (record + centralRecordSize), static_cast<size_t> (nameSize));
        // The next record follows the name and the two further variable-length fields whose sizes
        // this record gives.
        position += centralRecordSize + nameSize + littleEndian16 (record + 30) + littleEndian16 (record + 32);
    }
    return names;
}

void LibraryEntry::listArchive (const std::function<std::unique_ptr<juce::InputStream>()>& reopen)
{
    // Names with bad text and names leading outside are only collected for the warning. A name
    // that fails isSafeName, starts with an underscore or ends with a slash is left out of the
    // name lists.
    std::vector<int> notText, outside;
    for (int i = 0; i < archive->getNumEntries(); ++i)
    {
        auto* entry = archive->getEntry (i);
        if (entry == nullptr || entry->isSymbolicLink)
            continue;

        const auto& name = entry->filename;
        // Entries ending in a slash are not reported as leading outside.
        if (name.containsChar (replacementCharacter))
            notText.push_back (i);
        else if (leadsOutside (name) && !name.endsWithChar ('/'))
            outside.push_back (i);
        if (!isSafeName (name) || name.startsWithChar ('_') || name.endsWithChar ('/'))
            continue;

        FileKind kind;
        if (kindOfName (name, kind))
            addName (kind, name);
    }

    // Once an archive file in a run, however often the libraries are looked
    // through. An archive in memory is the program's own, or one a tool
    // hands over: each is told of.
    static Alerts::OncePerRun warned;
    // No warning when every name was fine. An archive with a path warns once per path in a run; an
    // unnamed one warns every time.
    if ((notText.empty() && outside.empty()) || (path.isNotEmpty() && !warned.isNew (path)))
        return;

    // A name that is not UTF-8 is shown by its bytes, read again from the
    // archive: the framework's text of it has lost them.
    std::vector<std::string> bytes;
    // Raw bytes are read only when some name has lost its bytes; a failed reopen leaves the list
    // empty, and the framework's text is shown instead.
    if (!notText.empty())
        if (auto stream = reopen())
            bytes = readEntryNameBytes (*stream);
    // Control characters and U+FFFD, for which the interface's fonts have no
    // glyph, are written readably too.
    auto shown = [] (const std::string& name) { return SystemText::shown (SystemText::readable (name)); };
    std::vector<Message> lines;
    for (int i : notText)
    {
        const auto& name = archive->getEntry (i)->filename;
        const auto index = static_cast<size_t> (i);
        // The raw bytes are used only when they decode to the framework's name for the same index,
        // so a list that is out of step never shows another entry's name.
        const bool known = index < bytes.size()
            && juce::String::fromUTF8 (bytes[index].data(), static_cast<int> (bytes[index].size())) == name;
        lines.push_back (Messages::archiveNameNotText (shown (known ? bytes[index] : name.toStdString())));
    }
    for (int i : outside)
        lines.push_back (Messages::archiveNameOutside (shown (archive->getEntry (i)->filename.toStdString())));
    const auto listed = Alerts::lines (lines);
    Alerts::showWarning (Messages::fileNamesNotReadTitle(),
                         path.isEmpty() ? Messages::archiveNamesNotReadUnnamed (listed)
                                        : Messages::archiveNamesNotRead (path, listed));
}

// Gives an empty File for an archive, an unsafe name, any missing part, a result that is not a
// regular file, or one that LibraryScan::isInside places outside the folder.
juce::File LibraryEntry::resolveExisting (const juce::String& name) const
{
    if (!folder || !isSafeName (name))
        return {};

    juce::File root (path);
    auto current = root;
    for (auto& part : components (name))
    {
        current = findChild (current, part);
        if (!current.exists())
            return {};
    }

    if (!current.existsAsFile() || !LibraryScan::isInside (current, root))
        return {};
    return current;
}

// Every part but the last must resolve to an existing folder; the last may not exist yet but must
// not be a folder. isSafeName guarantees at least one part, so parts.size() - 1 is never negative.
// Matching ignores case as in resolveExisting, so a name differing only in case writes to the
// existing file.
juce::File LibraryEntry::resolveForWriting (const juce::String& name) const
{
    if (!folder || !isSafeName (name))
        return {};

    juce::File root (path);
    auto parts = components (name);
    auto current = root;
    for (int i = 0; i < parts.size() - 1; ++i)
    {
        current = findChild (current, parts[i]);
        if (!current.isDirectory())
            return {};
    }

    if (!root.isDirectory() || (current != root && !LibraryScan::isInside (current, root)))
        return {};

    auto target = findChild (current, parts[parts.size() - 1]);
    return target.isDirectory() ? juce::File() : target;
}

// Unsafe names are refused with an alert whatever alertWhenMissing says; that flag governs only
// the missing or unreadable cases.
std::unique_ptr<juce::InputStream> LibraryEntry::createInputStream (const juce::String& name,
                                                                    bool alertWhenMissing) const
{
    if (!isSafeName (name))
    {
        refusedNameAlert (name);
        return nullptr;
    }

    if (folder)
    {
        auto file = resolveExisting (name);
        if (file == juce::File())
        {
            if (alertWhenMissing)
                Alerts::showWarning (Messages::sampleFileNotFoundTitle(), Messages::nameLine (path + "/" + name));
            return nullptr;
        }

        Message error;
        auto stream = RegularFile::openForReading (file, error);
        if (stream == nullptr && alertWhenMissing)
            Alerts::showWarning (Messages::fileNotReadTitle(), Messages::fileProblem (file.getFullPathName(), error));
        return stream;
    }

    // The false argument means archive lookups match the name exactly, case included;
    // symbolic-link entries are never opened.
    int index = archive != nullptr ? archive->getIndexOfFileName (name, false) : -1;
    std::unique_ptr<juce::InputStream> stream;
    if (index >= 0 && !archive->getEntry (index)->isSymbolicLink)
        stream.reset (archive->createStreamForEntry (index));

    if (stream == nullptr && alertWhenMissing)
        Alerts::showWarning (Messages::fileNotFoundTitle(), Messages::nameLine (name));
    return stream;
}

// The size as the folder or archive announces it, with 0 for anything not found and negative sizes
// raised to 0.
juce::int64 LibraryEntry::getAnnouncedSize (const juce::String& name) const
{
    if (folder)
        return juce::jmax<juce::int64> (0, resolveExisting (name).getSize());

    const int index = archive != nullptr && isSafeName (name) ? archive->getIndexOfFileName (name, false) : -1;
    return index >= 0 ? juce::jmax<juce::int64> (0, archive->getEntry (index)->uncompressedSize) : 0;
}

// Archives cannot be written into, and a name that cannot be resolved inside the folder is refused
// before SafeFileWriter is reached.
Status LibraryEntry::writeFile (const juce::String& name, const juce::MemoryBlock& bytes) const
{
    if (!folder)
        return Status::fail (Messages::cannotSaveIntoArchive (name));

    auto target = resolveForWriting (name);
    if (target == juce::File())
        return Status::fail (Messages::cannotSaveOutside (name, path));

    return SafeFileWriter::write (target, bytes);
}

Status LibraryEntry::readText (const juce::String& name, juce::String& text, int64_t maxBytes) const
{
    auto stream = createInputStream (name);
    if (stream == nullptr)
        return Status::fail (Messages::cannotOpen (name));

    auto total = stream->getTotalLength();
    if (total > maxBytes)
        return Status::fail (Messages::entryTooLargeBytes (name, total));

    juce::MemoryBlock bytes;
    // getTotalLength is negative when the length is unknown; up to maxBytes + 1 bytes are then
    // read, so an oversized stream is still caught. Example: maxBytes 100 reads at most 101 bytes,
    // and reading 101 means too large.
    auto limit = static_cast<size_t> (total >= 0 ? total : maxBytes + 1);
    auto numRead = stream->readIntoMemoryBlock (bytes, static_cast<ssize_t> (limit));
    if (static_cast<int64_t> (numRead) > maxBytes)
        return Status::fail (Messages::entryTooLarge (name));

    // UTF-16 (with its byte-order mark) is converted; anything else must be
    // UTF-8, since the framework's text functions misbehave on other bytes.
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    // With a UTF-16 byte-order mark the bytes skip the UTF-8 check and go straight to
    // createStringFromData for conversion.
    const bool utf16 = size >= 2
        && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
            || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data));
    if (!utf16)
    {
        // A UTF-8 byte-order mark is skipped only for the check; the full bytes still go to
        // createStringFromData.
        if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        {
            data += 3;
            size -= 3;
        }
        if (!Utf8Text::isValid (data, size))
            return Status::fail (Messages::entryNotText (name));
    }

    text = juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize()));
    return Status::ok();
}
