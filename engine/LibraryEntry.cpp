#include "engine/LibraryEntry.h"

#include "StoredLibraries.h"
#include "platform/Alerts.h"
#include "platform/FolderEntries.h"
#include "platform/LibraryScan.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/Utf8Text.h"

namespace
{
const char* const extensions[] = { ".DRO", ".CHT", ".PST", ".FX" };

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

void refusedNameAlert (const juce::String& name)
{
    Alerts::showWarning ("File name refused", name + " does not name a file inside its library");
}
} // namespace

LibraryEntry::LibraryEntry (const juce::File& location, bool isFolder)
    : path (location.getFullPathName())
    , folder (isFolder)
{
    if (!folder)
    {
        archive = std::make_unique<juce::ZipFile> (RegularFile::createSource (location).release());
        listArchive();
    }
}

LibraryEntry::LibraryEntry (const void* archiveData, size_t numBytes)
{
    archive = std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (archiveData, numBytes, false), true);
    listArchive();
}

LibraryEntry::~LibraryEntry() = default;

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
    if (name.startsWithChar ('/') || name.startsWithChar ('\\'))
        return false;
    if (name.length() >= 2 && juce::CharacterFunctions::isLetter (name[0]) && name[1] == ':')
        return false;

    auto parts = components (name);
    return !parts.isEmpty() && !parts.contains ("..");
}

void LibraryEntry::listArchive()
{
    juce::StringArray notText;
    for (int i = 0; i < archive->getNumEntries(); ++i)
    {
        auto* entry = archive->getEntry (i);
        if (entry == nullptr || entry->isSymbolicLink)
            continue;

        auto name = entry->filename;
        if (name.containsChar (replacementCharacter))
            notText.add (name);
        if (!isSafeName (name) || name.startsWithChar ('_') || name.endsWithChar ('/'))
            continue;

        FileKind kind;
        if (kindOfName (name, kind))
            addName (kind, name);
    }

    // Once an archive in a run, however often the libraries are looked through.
    static Alerts::OncePerRun warned;
    if (notText.isEmpty() || !warned.isNew (path))
        return;
    Alerts::showWarning ("File names not read",
                         "These names in the archive " + path + " are not UTF-8 text (each odd byte shown as "
                             + juce::String::charToString (replacementCharacter)
                             + "), so Cornavox leaves them out:\n" + Alerts::lines (notText));
}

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
                Alerts::showWarning ("Sample File No Found", path + "/" + name);
            return nullptr;
        }

        juce::String error;
        auto stream = RegularFile::openForReading (file, error);
        if (stream == nullptr && alertWhenMissing)
            Alerts::showWarning ("File not read", file.getFullPathName() + ": " + error);
        return stream;
    }

    int index = archive != nullptr ? archive->getIndexOfFileName (name, false) : -1;
    std::unique_ptr<juce::InputStream> stream;
    if (index >= 0 && !archive->getEntry (index)->isSymbolicLink)
        stream.reset (archive->createStreamForEntry (index));

    if (stream == nullptr && alertWhenMissing)
        Alerts::showWarning (" File No Found", name);
    return stream;
}

juce::int64 LibraryEntry::getAnnouncedSize (const juce::String& name) const
{
    if (folder)
        return juce::jmax<juce::int64> (0, resolveExisting (name).getSize());

    const int index = archive != nullptr && isSafeName (name) ? archive->getIndexOfFileName (name, false) : -1;
    return index >= 0 ? juce::jmax<juce::int64> (0, archive->getEntry (index)->uncompressedSize) : 0;
}

juce::Result LibraryEntry::writeFile (const juce::String& name, const juce::MemoryBlock& bytes) const
{
    if (!folder)
        return juce::Result::fail ("Cannot save " + name + " into an archive library");

    auto target = resolveForWriting (name);
    if (target == juce::File())
        return juce::Result::fail ("Cannot save " + name + ": it does not name a file inside " + path);

    return SafeFileWriter::write (target, bytes);
}

juce::Result LibraryEntry::readText (const juce::String& name, juce::String& text, int64_t maxBytes) const
{
    auto stream = createInputStream (name);
    if (stream == nullptr)
        return juce::Result::fail ("Cannot open " + name);

    auto total = stream->getTotalLength();
    if (total > maxBytes)
        return juce::Result::fail (name + " is too large (" + juce::String (total) + " bytes)");

    juce::MemoryBlock bytes;
    auto limit = static_cast<size_t> (total >= 0 ? total : maxBytes + 1);
    auto numRead = stream->readIntoMemoryBlock (bytes, static_cast<ssize_t> (limit));
    if (static_cast<int64_t> (numRead) > maxBytes)
        return juce::Result::fail (name + " is too large");

    // UTF-16 (with its byte-order mark) is converted; anything else must be
    // UTF-8, since the framework's text functions misbehave on other bytes.
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    const bool utf16 = size >= 2
        && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
            || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data));
    if (!utf16)
    {
        if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        {
            data += 3;
            size -= 3;
        }
        if (!Utf8Text::isValid (data, size))
            return juce::Result::fail (name + " is not UTF-8 text");
    }

    text = juce::String::createStringFromData (bytes.getData(), static_cast<int> (bytes.getSize()));
    return juce::Result::ok();
}
