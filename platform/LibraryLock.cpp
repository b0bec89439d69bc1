#include "platform/LibraryLock.h"

#include "platform/Alerts.h"
#include "platform/FolderMaker.h"
#include "platform/SystemText.h"

#include "OwnMessageBuilders.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
/** The folders this process holds, for the writers that ask mayWrite. */
std::mutex holdsLock;
std::vector<LibraryLock*>& holds()
{
    static std::vector<LibraryLock*> all;
    return all;
}

void warnReplaced (const juce::File& folder)
{
    Alerts::showWarning (Messages::libraryFolderMovedTitle(), Messages::libraryFolderMoved (folder.getFullPathName()));
}
} // namespace

LibraryLock::LibraryLock (const juce::File& libraryFolder)
    : folder (libraryFolder)
    , path (libraryFolder.getFullPathName().toStdString())
{
    // Another Cornavox may be making the same folders at this moment.
    if (auto made = FolderMaker::make (folder); made.failed())
    {
        problem = made.getMessage();
        return;
    }

    // A folder is opened without waiting and never read; whatever stands in
    // its place instead (a named pipe among others) is refused by O_DIRECTORY.
    descriptor = ::open (path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
    {
        problem = Messages::folderCannotBeOpened (folder.getFullPathName(), SystemText::lastError());
        return;
    }

    int locked;
    do
        locked = ::flock (descriptor, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);

    struct stat held
    {
    };
    if (locked == 0 && ::fstat (descriptor, &held) == 0)
    {
        outcome = Outcome::held;
        device = held.st_dev;
        inode = held.st_ino;
        const std::lock_guard<std::mutex> guard (holdsLock);
        holds().push_back (this);
        return;
    }

    if (locked != 0 && errno == EWOULDBLOCK)
        outcome = Outcome::heldElsewhere;
    else
        problem = Messages::folderCannotBeLocked (folder.getFullPathName(), SystemText::lastErrorText());
    ::close (std::exchange (descriptor, -1));
}

LibraryLock::~LibraryLock()
{
    {
        const std::lock_guard<std::mutex> guard (holdsLock);
        auto& all = holds();
        all.erase (std::remove (all.begin(), all.end(), this), all.end());
    }
    if (descriptor >= 0)
        ::close (descriptor);
}

bool LibraryLock::standsAtItsPath() const
{
    struct stat info
    {
    };
    if (::stat (path.c_str(), &info) != 0)
        return errno != ENOENT && errno != ENOTDIR && errno != ELOOP;
    return info.st_dev == device && info.st_ino == inode;
}

bool LibraryLock::mayWrite (const juce::File& file)
{
    bool inHeldFolder = false, standing = false;
    juce::Array<juce::File> foundReplaced;
    {
        const std::lock_guard<std::mutex> guard (holdsLock);
        for (auto* hold : holds())
        {
            if (file != hold->folder && !file.isAChildOf (hold->folder))
                continue;
            inHeldFolder = true;
            if (hold->replaced)
                continue;
            if (hold->standsAtItsPath())
                standing = true;
            else
            {
                hold->replaced = true;
                foundReplaced.add (hold->folder);
            }
        }
    }

    // Outside the registry's lock: a presenter may take its time.
    for (auto& gone : foundReplaced)
        warnReplaced (gone);
    return standing || !inHeldFolder;
}

std::optional<FilePlace> LibraryLock::placeToWrite (const juce::File& file)
{
    if (!mayWrite (file))
        return std::nullopt;

    const std::lock_guard<std::mutex> guard (holdsLock);
    for (auto* hold : holds())
    {
        if (!file.isAChildOf (hold->folder))
            continue;
        // Opened anew rather than copied: the lock goes with the last copy of
        // the hold's descriptor, and a writer must never keep it past the hold.
        const int descriptor = ::openat (hold->descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor >= 0)
            return FilePlace (file, hold->folder, descriptor, file.getRelativePathFrom (hold->folder), mayWrite);
    }
    return FilePlace (file, mayWrite);
}
