#include "platform/PrivateFile.h"

#include "platform/AppFolders.h"
#include "platform/SystemText.h"

#include "OwnMessageBuilders.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
/** Writes all of bytes to a new file at path that only its owner can read; false with errno set otherwise. */
bool writeNew (const juce::String& path, const juce::MemoryBlock& bytes)
{
    const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const auto* data = static_cast<const char*> (bytes.getData());
    for (size_t done = 0; done < bytes.getSize();)
    {
        const auto n = ::write (fd, data + done, bytes.getSize() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            const int error = n < 0 ? errno : ENOSPC;
            ::close (fd);
            errno = error;
            return false;
        }
        done += static_cast<size_t> (n);
    }
    return ::close (fd) == 0;
}
} // namespace

bool PrivateFile::makeFolder()
{
    auto parent = AppFolders::getTemporaryFolder();
    if (!parent.isDirectory())
        parent.createDirectory();

    // mkdtemp makes the folder with a name nobody could have taken first, mode 0700.
    auto pattern = parent.getChildFile ("cornavox-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (pattern.data()) == nullptr)
    {
        status = Status::fail (Messages::noPrivateFolder (parent.getFullPathName(), SystemText::lastErrorText()));
        return false;
    }
    folder = juce::File (juce::String::fromUTF8 (pattern.c_str()));
    return true;
}

PrivateFile::PrivateFile (const juce::String& name)
{
    if (makeFolder())
        file = folder.getChildFile (juce::File::createLegalFileName (name));
}

PrivateFile::PrivateFile (const juce::String& name, const juce::MemoryBlock& bytes)
{
    if (!makeFolder())
        return;
    const auto target = folder.getChildFile (juce::File::createLegalFileName (name));
    if (!writeNew (target.getFullPathName(), bytes))
    {
        status = Status::fail (Messages::privateFileNotWritten (target.getFullPathName(), SystemText::lastErrorText()));
        ::unlink (target.getFullPathName().toRawUTF8());
        return;
    }
    file = target;
}

PrivateFile::~PrivateFile()
{
    if (file != juce::File())
        ::unlink (file.getFullPathName().toRawUTF8());
    if (folder != juce::File())
        ::rmdir (folder.getFullPathName().toRawUTF8());
}
