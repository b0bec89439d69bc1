// A save that makes a new file writes it to a temporary file open to its
// writer alone (0600, the named entries of its folder's default list held
// back by its mask), and gives it what any file made there with mode 0644
// has only once it holds its name: 0644 under the umask, or what the
// folder's default list gives such a file. Another user never opens one
// while it is written, and what a failed save keeps stays its writer's alone.

#include "platform/SafeFileWriter.h"
#include "platform/StreamedFileWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace cornavox::test
{

namespace
{
constexpr uid_t newFileWriter = 1001, temporaryReader = 1002;

/** A default list that opens each new file of the folder to the third user
    as far as its mode lets the list's mask. */
constexpr const char* defaultNamingTheThirdUser = "u::rwx,u:1002:rwx,g::r-x,m::rwx,o::---";

/** One way of saving a file where none stands; whether it was written. */
struct NewFileSaver
{
    const char* what;
    std::function<bool (const juce::File& file, const std::string& bytes)> save;
};

const NewFileSaver newFileSavers[] = {
    { "write",
      [] (const juce::File& file, const std::string& bytes)
      { return SafeFileWriter::write (file, bytes.data(), bytes.size()).wasOk(); } },
    { "writeNew",
      [] (const juce::File& file, const std::string& bytes)
      {
          bool written = false;
          return SafeFileWriter::writeNew (file, bytes.data(), bytes.size(), written).wasOk() && written;
      } },
    { "a streamed write",
      [] (const juce::File& file, const std::string& bytes)
      {
          StreamedFileWriter output (file);
          Message error;
          auto stream = output.open (error);
          if (stream == nullptr)
              return false;
          stream->write (bytes.data(), bytes.size());
          stream.reset();
          return output.commit().wasOk();
      } },
};

/** While it lives, user uid keeps listing folder on a thread of its own and
    opening for reading each temporary file of name there, reading whatever
    it opens. */
class TemporaryReader
{
public:
    TemporaryReader (uid_t uid, const juce::File& folder, const juce::File& file)
        : thread (
            [this, uid, path = folder.getFullPathName().toStdString(),
             prefix = "." + file.getFileName().toStdString() + "."]
            {
                const FilesAsUser as (uid);
                acting.store (as.acting);
                while (!stop.load())
                {
                    DIR* listing = ::opendir (path.c_str());
                    if (listing == nullptr)
                        continue;
                    while (const auto* entry = ::readdir (listing))
                        if (const std::string name = entry->d_name; name.rfind (prefix, 0) == 0)
                            tryToRead (path + "/" + name);
                    ::closedir (listing);
                }
            })
    {
    }
    ~TemporaryReader()
    {
        stop.store (true);
        thread.join();
    }

    std::atomic<bool> acting { false };
    std::atomic<int> tries { 0 }, opened { 0 };
    std::atomic<long> bytesRead { 0 };

private:
    void tryToRead (const std::string& path)
    {
        const int fd = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat held
        {
        };
        struct stat named
        {
        };
        // Opened as it took its place, and its permissions, a file is no longer a temporary one: what was opened
        // counts only while it still stands at the temporary name.
        if (fd >= 0 && ::fstat (fd, &held) == 0 && ::lstat (path.c_str(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
        {
            ++opened;
            char buffer[4096];
            for (ssize_t n = 0; (n = ::read (fd, buffer, sizeof buffer)) > 0;)
                bytesRead += n;
        }
        if (fd >= 0)
            ::close (fd);
        ++tries;
    }

    std::atomic<bool> stop { false };
    std::thread thread;
};

/** The reader a save waits for just before its file is put in place. */
TemporaryReader* watching = nullptr;

/** Waits, just before a new file is put in place, until the reader has tried
    twice more to open a temporary file: once at least wholly while this one
    stands, whole, at its temporary name. */
void waitForTheReader (const char* step)
{
    if (watching == nullptr || std::strcmp (step, "rename") != 0)
        return;
    const int before = watching->tries.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (watching->tries.load() < before + 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

/** While it lives, each save waits for reader before its new file takes its name. */
class WaitingFor
{
public:
    explicit WaitingFor (TemporaryReader& reader)
    {
        watching = &reader;
        SafeFileWriter::beforeStep = waitForTheReader;
    }
    ~WaitingFor()
    {
        SafeFileWriter::beforeStep = nullptr;
        watching = nullptr;
    }
};

/** Puts a file of its own at the name chosen just before a new file takes it. */
juce::File takenMeanwhile;

void takeTheName (const char* step)
{
    if (std::strcmp (step, "rename") == 0)
        takenMeanwhile.replaceWithText ("put here meanwhile");
}
} // namespace

TEST (SafeFileWriter, ANewFilesTemporaryFileIsOpenToItsWriterAloneUntilItIsInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may act as other users";

    // The writer saves a new file again and again, and the third user keeps opening every temporary file of it
    // for reading meanwhile; each save waits, before its file takes its name, until they have tried. They never
    // open one, though they may read the file once it is in place.
    constexpr int savesEach = 25;
    const std::string saved = "what the writer saved";
    const struct
    {
        const char* what;
        const char* defaultList;
    } folders[] = {
        { "a folder without a default list", "" },
        { "a folder whose default list names the third user", defaultNamingTheThirdUser },
    };
    const Umask mask (022);
    for (auto& folder : folders)
        for (auto& saver : newFileSavers)
        {
            SCOPED_TRACE (juce::String (folder.what) + ", " + saver.what);
            ScratchFolder scratch;
            ASSERT_TRUE (openToOtherUsers (scratch, 0777));
            if (*folder.defaultList != 0)
                ASSERT_TRUE (setDefaultAccessList (scratch.folder(), folder.defaultList));
            const auto file = scratch.file ("song.mid");

            int saves = 0, watched = 0, readInPlace = 0;
            {
                TemporaryReader reader (temporaryReader, scratch.folder(), file);
                const WaitingFor waiting (reader);
                for (; saves < savesEach; ++saves)
                {
                    const auto triesBefore = reader.tries.load();
                    {
                        const FilesAsUser as (newFileWriter);
                        ASSERT_TRUE (as.acting);
                        ASSERT_TRUE (saver.save (file, saved));
                    }
                    watched += reader.tries.load() >= triesBefore + 2 ? 1 : 0;
                    readInPlace += readAsUser (temporaryReader, file) == juce::String (saved) ? 1 : 0;
                    ASSERT_TRUE (file.deleteFile());
                }
                EXPECT_TRUE (reader.acting.load());
                EXPECT_EQ (reader.opened.load(), 0) << "of " << reader.tries.load() << " tries";
                EXPECT_EQ (reader.bytesRead.load(), 0);
            }
            EXPECT_EQ (watched, saves);
            EXPECT_EQ (readInPlace, saves);
        }
}

TEST (SafeFileWriter, ANewFileHasWhatAFileMadeThereHasAndWhatAFailedSaveKeepsIsItsWritersAlone)
{
    const struct
    {
        const char* what;
        mode_t umask;
        const char* defaultList;
    } folders[] = {
        { "a folder without a default list, umask 022", 022, "" },
        { "a folder without a default list, umask 077", 077, "" },
        // The umask then counts for nothing.
        { "a folder whose default list names another user", 077, defaultNamingTheThirdUser },
        { "a folder whose default list names no one", 077, "u::rwx,g::r-x,o::r--" },
    };
    const struct
    {
        const char* what;
        juce::int64 sizeLimit; // the most bytes a file may hold, 0 for no limit
    } failures[] = {
        { "a file put at its name just before it takes it", 0 },
        { "a write that fails midway, on a disk that fills up", 8 },
    };
    const std::string saved = juce::String::repeatedString ("n", 64).toStdString();
    for (auto& folder : folders)
    {
        SCOPED_TRACE (folder.what);
        ScratchFolder scratch;
        if (*folder.defaultList != 0)
            ASSERT_TRUE (setDefaultAccessList (scratch.folder(), folder.defaultList));
        const Umask mask (folder.umask);

        for (auto& saver : newFileSavers)
        {
            SCOPED_TRACE (saver.what);
            const auto file = scratch.file (juce::String (saver.what).replaceCharacter (' ', '-') + ".mid");
            ASSERT_TRUE (saver.save (file, saved));
            const auto control = scratch.file ("control");
            const int made
                = ::open (control.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE (made, 0);
            ::close (made);

            const auto expected = statusOf (control), now = statusOf (file);
            EXPECT_EQ (octal (now.st_mode & 07777), octal (expected.st_mode & 07777));
            EXPECT_EQ (accessListOf (file), accessListOf (control));
            EXPECT_EQ (now.st_uid, expected.st_uid);
            EXPECT_EQ (now.st_gid, expected.st_gid);
            EXPECT_EQ (file.loadFileAsString().toStdString(), saved);
            ASSERT_TRUE (control.deleteFile());
        }

        for (auto& failure : failures)
        {
            SCOPED_TRACE (failure.what);
            const auto file = scratch.file ("kept.mid");
            takenMeanwhile = file;
            StreamedFileWriter output (file);
            Message error;
            auto stream = output.open (error);
            ASSERT_NE (stream, nullptr) << error.inEnglish();
            {
                std::optional<FileSizeLimit> limit;
                if (failure.sizeLimit > 0)
                    limit.emplace (failure.sizeLimit);
                stream->write (saved.data(), saved.size());
                stream.reset();
            }
            SafeFileWriter::beforeStep = takeTheName;
            EXPECT_TRUE (output.commit().failed());
            SafeFileWriter::beforeStep = nullptr;

            const auto kept = output.getKeptFile();
            ASSERT_EQ (kept, scratch.file ("kept-unfinished.mid"));
            EXPECT_EQ (octal (statusOf (kept).st_mode & 07777), octal (0600));
            EXPECT_EQ (accessListOf (kept), juce::String());
            EXPECT_FALSE (kept.loadFileAsString().isEmpty());
            ASSERT_TRUE (kept.deleteFile());
            file.deleteFile();
        }
    }
}
} // namespace cornavox::test
