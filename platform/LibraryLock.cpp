#include "platform/LibraryLock.h"

#include "platform/FolderMaker.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

LibraryLock::LibraryLock (const juce::File& folder)
{
    // Another Cornavox may be making the same folders at this moment.
    if (auto made = FolderMaker::make (folder); made.failed())
    {
        problem = made.getErrorMessage();
        return;
    }

    // A folder is opened without waiting and never read; whatever stands in
    // its place instead (a named pipe among others) is refused by O_DIRECTORY.
    descriptor = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
    {
        problem = folder.getFullPathName() + " cannot be opened: " + juce::String (std::strerror (errno));
        return;
    }

    int locked;
    do
        locked = ::flock (descriptor, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);

    if (locked == 0)
    {
        outcome = Outcome::held;
        return;
    }

    if (errno == EWOULDBLOCK)
        outcome = Outcome::heldElsewhere;
    else
        problem = folder.getFullPathName() + " cannot be locked: " + juce::String (std::strerror (errno));
    ::close (std::exchange (descriptor, -1));
}

LibraryLock::~LibraryLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}
