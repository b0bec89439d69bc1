#include "platform/FolderEntries.h"

#include "platform/SystemText.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
FolderEntries list (const juce::File& folder, bool look, const std::function<bool()>& keepGoing)
{
    FolderEntries found;
    const auto path = folder.getFullPathName().toStdString();
    auto* stream = ::opendir (path.c_str());
    if (stream == nullptr)
        return found;
    found.opened = true;

    while (auto* item = ::readdir (stream))
    {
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
            const auto child = path + "/" + name;
            struct stat info;
            if (::stat (child.c_str(), &info) != 0 && ::lstat (child.c_str(), &info) != 0)
                continue;
            entry.isDirectory = S_ISDIR (info.st_mode);
            entry.isReadOnly = ::access (child.c_str(), W_OK) != 0;
            entry.size = entry.isDirectory ? 0 : static_cast<juce::int64> (info.st_size);
            entry.modified = juce::Time (static_cast<juce::int64> (info.st_mtime) * 1000);
            entry.created = juce::Time (static_cast<juce::int64> (info.st_ctime) * 1000);
        }
        (text.has_value() ? found.entries : found.oddEntries).push_back (std::move (entry));
    }
    ::closedir (stream);
    return found;
}
} // namespace

FolderEntries FolderEntries::read (const juce::File& folder, const std::function<bool()>& keepGoing)
{
    return list (folder, true, keepGoing);
}

FolderEntries FolderEntries::readNames (const juce::File& folder)
{
    return list (folder, false, {});
}

juce::String FolderEntries::describe (const juce::File& folder, const juce::String& readableName)
{
    return folder.getFullPathName().trimCharactersAtEnd ("/") + "/" + readableName;
}
