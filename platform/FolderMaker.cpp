#include "platform/FolderMaker.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{
juce::String errorText (int error)
{
    return juce::String (std::strerror (error)).toLowerCase();
}

/** Why path, which exists in some form, is not a folder one can use; empty when it is one. */
juce::String whyNotAFolder (const juce::File& path)
{
    const auto name = path.getFullPathName().toStdString();
    struct stat info
    {
    };
    if (::stat (name.c_str(), &info) == 0)
        return S_ISDIR (info.st_mode)
            ? juce::String()
            : path.getFullPathName() + " is " + RegularFile::describeKind (info.st_mode) + ", not a folder";
    const int error = errno;
    if (::lstat (name.c_str(), &info) == 0 && S_ISLNK (info.st_mode))
    {
        if (error == ENOENT)
            return path.getFullPathName() + " is a symbolic link to nothing";
        if (error == ELOOP)
            return path.getFullPathName()
                + ": too many symbolic links (a loop, or a chain longer than the system follows)";
    }
    return path.getFullPathName() + ": " + errorText (error);
}

/** For an error met on the way to path (ENOTDIR, ELOOP): the nearest folder
    above it that is there but is none. */
juce::String whatIsInTheWay (const juce::File& path, int error)
{
    for (auto above = path.getParentDirectory(); above != above.getParentDirectory();
         above = above.getParentDirectory())
    {
        struct stat info
        {
        };
        if (::lstat (above.getFullPathName().toRawUTF8(), &info) == 0)
            if (auto why = whyNotAFolder (above); why.isNotEmpty())
                return why;
    }
    return path.getFullPathName() + ": " + errorText (error);
}

/** Makes path once the folder above it stands, making that first when it is
    missing; empty when made, else why not. */
juce::String makeFolder (const juce::File& path)
{
    const auto name = path.getFullPathName().toStdString();
    for (bool parentMade = false;; parentMade = true)
    {
        if (::mkdir (name.c_str(), 0777) == 0)
            return {};
        const int error = errno;

        if (error == ENOENT)
        {
            // Once made, the folder above is gone again only if something takes it away.
            if (parentMade || path.getParentDirectory() == path)
                return path.getFullPathName() + ": " + errorText (error);
            if (auto why = makeFolder (path.getParentDirectory()); why.isNotEmpty())
                return why;
            continue;
        }
        if (error == ENOTDIR || error == ELOOP)
            return whatIsInTheWay (path, error);

        // Made by another process since, or there all along: a folder or a
        // link to one serves, anything else is in the way.
        const auto why = whyNotAFolder (path);
        if (error == EEXIST || why.isEmpty())
            return why;
        return path.getFullPathName() + ": " + errorText (error);
    }
}
} // namespace

juce::Result FolderMaker::make (const juce::File& folder)
{
    if (const auto why = makeFolder (folder); why.isNotEmpty())
        return juce::Result::fail (folder.getFullPathName() + " cannot be made: " + why);
    return juce::Result::ok();
}
