#include "platform/FolderMaker.h"

#include "platform/RegularFile.h"
#include "platform/SystemText.h"

#include "OwnMessageBuilders.h"

#include <cerrno>
#include <sys/stat.h>

namespace
{
Message systemProblem (const juce::File& path, int error)
{
    return Messages::fileProblem (path.getFullPathName(),
                                  Messages::systemError (SystemText::errorText (error).toLowerCase()));
}

/** Why path, which exists in some form, is not a folder one can use; no message when it is one. */
Message whyPathIsNoFolder (const juce::File& path)
{
    const auto name = path.getFullPathName().toStdString();
    struct stat info
    {
    };
    if (::stat (name.c_str(), &info) == 0)
        return S_ISDIR (info.st_mode)
            ? Message()
            : Messages::notAFolder (path.getFullPathName(), RegularFile::describeKind (info.st_mode));
    const int error = errno;
    if (::lstat (name.c_str(), &info) == 0 && S_ISLNK (info.st_mode))
    {
        if (error == ENOENT)
            return Messages::isLinkToNothing (path.getFullPathName());
        if (error == ELOOP)
            return Messages::pathLinkLoop (path.getFullPathName());
    }
    return systemProblem (path, error);
}

/** For an error met on the way to path (ENOTDIR, ELOOP): the nearest folder
    above it that is there but is none. */
Message whatIsInTheWay (const juce::File& path, int error)
{
    for (auto above = path.getParentDirectory(); above != above.getParentDirectory();
         above = above.getParentDirectory())
    {
        struct stat info
        {
        };
        if (::lstat (above.getFullPathName().toRawUTF8(), &info) == 0)
            if (auto why = whyPathIsNoFolder (above); !why.isEmpty())
                return why;
    }
    return systemProblem (path, error);
}

/** Makes path once the folder above it stands, making that first when it is
    missing; no message when made, else why not. */
Message makeFolder (const juce::File& path)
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
                return systemProblem (path, error);
            if (auto why = makeFolder (path.getParentDirectory()); !why.isEmpty())
                return why;
            continue;
        }
        if (error == ENOTDIR || error == ELOOP)
            return whatIsInTheWay (path, error);

        // Made by another process since, or there all along: a folder or a
        // link to one serves, anything else is in the way.
        const auto why = whyPathIsNoFolder (path);
        if (error == EEXIST || why.isEmpty())
            return why;
        return systemProblem (path, error);
    }
}
} // namespace

Status FolderMaker::make (const juce::File& folder)
{
    if (const auto why = makeFolder (folder); !why.isEmpty())
        return Status::fail (Messages::folderCannotBeMade (folder.getFullPathName(), why));
    return Status::ok();
}
