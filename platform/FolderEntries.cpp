/*
 * Lists one folder's entries with the system's calls, by path or through a descriptor held open.
 * Each public read hands a directory stream to the shared list helper, which skips "." and "..",
 * sorts entries by whether their names decode as UTF-8, looks at each through the stream's own
 * descriptor when asked, and closes the stream.
 */
#include "platform/FolderEntries.h"

#include "platform/SystemText.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Lists the folder that stream reads (and closes it). */
FolderEntries list (DIR* stream, bool look, const std::function<bool()>& keepGoing)
{
    FolderEntries found;
    if (stream == nullptr)
        return found;
    found.opened = true;
    // Each look is taken relative to this descriptor, never the folder's path, so it stays with
    // the folder listed.
    const int folder = ::dirfd (stream);

    while (auto* item = ::readdir (stream))
    {
        // Breaking here still reaches closedir below.
        if (keepGoing && !keepGoing())
            break;
        const char* name = item->d_name;
        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;

        const auto size = std::strlen (name);
        auto text = SystemText::decode (name, size);
        FolderEntries::Entry entry;
        entry.name = text.has_value() ? std::move (*text) : SystemText::readable (name, size);
        entry.isHidden = name[0] == '.';
        if (look)
        {
            struct stat info;
            // The first stat follows a link. A link to nothing is looked at as itself. An entry
            // neither call can see has vanished and is left out.
            if (::fstatat (folder, name, &info, 0) != 0 && ::fstatat (folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            entry.isDirectory = S_ISDIR (info.st_mode);
            entry.isReadOnly = ::faccessat (folder, name, W_OK, 0) != 0;
            entry.size = entry.isDirectory ? 0 : static_cast<juce::int64> (info.st_size);
            entry.modified = juce::Time (static_cast<juce::int64> (info.st_mtime) * 1000);
            // st_ctime is the last status change, which created takes; both times go from seconds
            // to milliseconds.
            entry.created = juce::Time (static_cast<juce::int64> (info.st_ctime) * 1000);
        }
        (text.has_value() ? found.entries : found.oddEntries).push_back (std::move (entry));
    }
    ::closedir (stream);
    return found;
}

DIR* openByPath (const juce::File& folder)
{
    return ::opendir (folder.getFullPathName().toRawUTF8());
}
} // namespace

FolderEntries FolderEntries::read (const juce::File& folder, const std::function<bool()>& keepGoing)
{
    return list (openByPath (folder), true, keepGoing);
}

FolderEntries FolderEntries::read (int descriptor)
{
    // A descriptor of its own, which the listing closes.
    const int own = ::openat (descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    auto* stream = own >= 0 ? ::fdopendir (own) : nullptr;
    // No stream took over own, so it is closed here; list then returns with opened false.
    if (own >= 0 && stream == nullptr)
        ::close (own);
    return list (stream, true, {});
}

FolderEntries FolderEntries::readNames (const juce::File& folder)
{
    return list (openByPath (folder), false, {});
}

juce::String FolderEntries::describe (const juce::File& folder, const juce::String& readableName)
{
    // Trailing slashes are trimmed first: "/a/" gives "/a/x", and "/" trims to "" and gives "/x".
    return folder.getFullPathName().trimCharactersAtEnd ("/") + "/" + readableName;
}
