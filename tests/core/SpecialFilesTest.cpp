// Named pipes, devices and folders where Cornavox expects files, tried through
// the offline tool as a user would meet them: each run must end within seconds
// with the special file skipped or refused, or written into when it is an
// output, and every special file must still be what it was.

#include "platform/AppFolders.h"
#include "support/TestSupport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace cornavox::test
{

namespace
{
constexpr int secondsAllowed = 60; // a sanitizer build starts slowly; a stalled run never ends

/** What lies at file, links not followed. */
juce::String kindOf (const juce::File& file)
{
    struct stat info;
    // lstat rather than stat, so a link reports "link" whatever it points to, even when its target
    // is missing. A failing lstat, as for a name that was never made, reports "missing".
    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return "missing";
    if (S_ISLNK (info.st_mode))
        return "link";
    if (S_ISFIFO (info.st_mode))
        return "pipe";
    if (S_ISCHR (info.st_mode))
        return "device";
    if (S_ISDIR (info.st_mode))
        return "folder";
    // Sockets and block devices fall to "other".
    return S_ISREG (info.st_mode) ? "file" : "other";
}

void makePipe (const juce::File& file)
{
    // Names such as "local/vorn_prefs.xml" or "TestPipes/lowg.wav" may sit in folders that do not
    // exist yet.
    file.getParentDirectory().createDirectory();
    // mkfifo fails on a name already taken, so any regular file that make-test-library wrote there
    // is removed first.
    file.deleteFile();
    // A fatal assertion here returns only from makePipe; the calling test goes on with the file
    // missing.
    ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0) << file.getFullPathName();
}

/** A null device of our own (never the system's /dev/null); false where the system does not allow it. */
bool makeNullDevice (const juce::File& file)
{
    // Callers keep the result and skip every device check when it is false.
    return ::mknod (file.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0;
}

void makeLink (const juce::File& link, const juce::String& target)
{
    // symlink does not need its target to exist, which is what the link to nothing relies on.
    ASSERT_EQ (::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
}

/** Reads whatever is written into a named pipe until stopped. The pipe is
    opened first without waiting, so a writer finds a reader there. */
class PipeReader
{
public:
    explicit PipeReader (const juce::File& pipe)
        : fd (::open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK))
    {
        // The thread starts only after every member, fd included, is built; got is written by this
        // thread alone and read by stop() only after the join.
        thread = std::thread (
            [this]
            {
                while (!stopping.load())
                {
                    pollfd wait { fd, POLLIN, 0 };
                    // The 50 ms timeout makes the loop look at stopping at least that often; a
                    // timeout or an error simply loops.
                    if (::poll (&wait, 1, 50) <= 0)
                        continue;
                    char buffer[4096];
                    const auto n = ::read (fd, buffer, sizeof (buffer));
                    if (n > 0)
                        got.append (buffer, static_cast<size_t> (n));
                    else
                        std::this_thread::sleep_for (std::chrono::milliseconds (5)); // no writer yet, or gone
                }
            });
    }

    ~PipeReader()
    {
        // The thread is joined before fd is closed, so it never polls a closed descriptor.
        stop();
        ::close (fd);
    }

    /** What was read, once the writer is done. */
    juce::MemoryBlock stop()
    {
        stopping.store (true);
        // After the first join the thread is no longer joinable, so an explicit stop() followed by
        // the destructor's call does no harm.
        if (thread.joinable())
            thread.join();
        return got;
    }

private:
    int fd;
    std::atomic<bool> stopping { false };
    juce::MemoryBlock got;
    std::thread thread;
};
} // namespace

TEST (SpecialFiles, SourcesAreSkippedOrRefusedWithinSeconds)
{
    TemporaryHome home;
    const auto library = AppFolders::getLibraryFolder();
    const auto lib = library.getFullPathName();
    juce::String output;
    // The library is filled first, and the pipes below then replace some of its files.
    ASSERT_EQ (runOffline ({ "make-test-library", lib }, output), 0) << output;

    // Every kind of file the library holds, as a pipe; a sample of the test preset too.
    const juce::StringArray pipesInLibrary { "TestPipes/Pipe.PST", "Extra/Pipe.CHT",  "Extra/Pipe.DRO",
                                             "Pipe.VNL",           "Pipe.CTM",        "Pipe.KRM",
                                             "TestPipes/lowg.wav", "vorn_config.xml", "local/vorn_prefs.xml" };
    // Each name becomes a pipe in place of whatever make-test-library wrote there.
    for (auto& name : pipesInLibrary)
        makePipe (library.getChildFile (name));
    // Only the list-library case checks this device, and only when it could be made.
    const bool device = makeNullDevice (library.getChildFile ("Device.CHT"));

    // Tunes given on the command line.
    const auto outside = home.folder().getChildFile ("tunes");
    outside.createDirectory();
    makePipe (outside.getChildFile ("pipe.bww"));
    makePipe (outside.getChildFile ("pipe.mid"));
    // The links reach /dev/zero, and the expected messages speak of a character device, so the
    // tool must judge what the link leads to; afterwards each link must still be a link.
    makeLink (outside.getChildFile ("zero.bww"), "/dev/zero");
    makeLink (outside.getChildFile ("zero.mid"), "/dev/zero");
    outside.getChildFile ("folder.bww").createDirectory();
    auto tune = [&] (const char* name) { return outside.getChildFile (name).getFullPathName(); };
    const auto out = home.folder().getChildFile ("out.wav").getFullPathName();

    // skipped is the wording for a library entry passed over by a scan; unread is the different
    // wording for a file that a render tried to open.
    auto skipped = [&] (const juce::String& name, const char* kind = "a named pipe")
    { return library.getChildFile (name).getFullPathName() + " is " + kind + ", not a regular file"; };
    auto unread = [&] (const juce::String& name)
    { return library.getChildFile (name).getFullPathName() + ": a named pipe, not a regular file"; };

    // Each case also names an ordinary entry, such as "Test Pipes", "TestChanter.CHT" or "rendered
    // 0.2 s". This shows that the scan or render carried on past the special files.
    const struct
    {
        juce::StringArray args;
        int exitCode;
        juce::StringArray said; // each must appear in the output
    } cases[] = {
        { { "presets", "--library", lib },
          0,
          { skipped ("TestPipes/Pipe.PST"), skipped ("Extra/Pipe.CHT"), skipped ("Extra/Pipe.DRO"),
            skipped ("Pipe.VNL"), "Test Pipes" } },
        { { "list-library", lib }, 0, { skipped ("Extra/Pipe.CHT"), skipped ("Pipe.VNL"), "TestChanter.CHT" } },
        { { "chanters" }, 0, { skipped ("Pipe.CTM"), "Redpipe - GHB Standard" } },
        { { "render", "--library", lib, "--seconds", "0.2", "--notes", "0.05:68", "--out", out },
          0,
          { skipped ("TestPipes/Pipe.PST"), skipped ("Pipe.CTM"), skipped ("Pipe.KRM"), unread ("vorn_config.xml"),
            unread ("local/vorn_prefs.xml"), unread ("TestPipes/lowg.wav"), "rendered 0.2 s" } },
        { { "bww", tune ("pipe.bww") }, 1, { "a named pipe, not a regular file" } },
        { { "bww", tune ("zero.bww") }, 1, { "a character device, not a regular file" } },
        { { "bww", tune ("folder.bww") }, 1, { "a folder, not a regular file" } },
        { { "abc", tune ("zero.mid") }, 1, { "a character device, not a regular file" } },
        { { "render", "--library", lib, "--tune", tune ("zero.bww"), "--out", out }, 1, { "no tune could be read" } },
        { { "render", "--library", lib, "--tune", tune ("pipe.mid"), "--out", out },
          1,
          { "a named pipe, not a regular file", "no tune could be read" } },
        { { "render", "--library", lib, "--midi", tune ("pipe.mid"), "--out", out },
          1,
          { "a named pipe, not a regular file" } },
        { { "render", "--library", lib, "--midi", tune ("zero.mid"), "--out", out },
          1,
          { "a character device, not a regular file" } },
    };

    for (auto& c : cases)
    {
        // Adds the arguments of the case to every failure message inside the loop.
        SCOPED_TRACE (c.args.joinIntoString (" "));
        EXPECT_EQ (runOffline (c.args, output, secondsAllowed), c.exitCode) << output;
        for (auto& text : c.said)
            EXPECT_TRUE (output.contains (text)) << text << "\n" << output;
        // A sanitizer report fails the case even when the exit code and messages are right.
        EXPECT_FALSE (output.contains ("Sanitizer")) << output;
        if (device && c.args[0] == "list-library")
            EXPECT_EQ (occurrences (output, skipped ("Device.CHT", "a character device")), 1) << output;
        if (c.args[0] == "render" && c.exitCode == 0) // every scan meets the pipe; it is told once
            EXPECT_EQ (occurrences (output, skipped ("Pipe.KRM")), 1) << output;
    }

    // Nothing was replaced, and a render never keeps a copy of what it could not read.
    for (auto& name : pipesInLibrary)
        EXPECT_EQ (kindOf (library.getChildFile (name)), "pipe") << name;
    EXPECT_EQ (kindOf (library.getChildFile ("vorn_config.unreadable.xml")), "missing");
    // The link itself was neither followed and replaced nor turned into a regular file.
    EXPECT_EQ (kindOf (outside.getChildFile ("zero.bww")), "link");
}

// A user-dirs.dirs that is a named pipe nobody writes into, in ~/.config and
// in XDG_CONFIG_HOME, never holds a render over a configuration and
// preferences: nothing there looks for the documents folder.
TEST (SpecialFiles, ARenderIsNotHeldByAUserDirsFileThatIsANamedPipe)
{
    TemporaryHome home;
    const auto library = AppFolders::getLibraryFolder();
    juce::String output;
    ASSERT_EQ (runOffline ({ "make-test-library", library.getFullPathName() }, output), 0) << output;
    // Real configuration and preference files sit in the library, so the render has them and the
    // pipes below are the only special files it could meet.
    for (auto* name : { "vorn_config.xml", "local/vorn_prefs.xml" })
    {
        library.getChildFile (name).getParentDirectory().createDirectory();
        ASSERT_TRUE (library.getChildFile (name).replaceWithText ("<VORN_CONFIG version=\"3\"/>"));
    }
    // Two separate folders, one for each place a user-dirs.dirs is looked for: HOME/.config and
    // XDG_CONFIG_HOME.
    const auto user = home.folder().getChildFile ("user"), config = home.folder().getChildFile ("config");
    makePipe (user.getChildFile (".config/user-dirs.dirs"));
    makePipe (config.getChildFile ("user-dirs.dirs"));
    const EnvironmentValue userHome ("HOME", user.getFullPathName().toStdString()),
        configHome ("XDG_CONFIG_HOME", config.getFullPathName().toStdString());

    // Exit code 0 within secondsAllowed and the "rendered" line together show that neither pipe
    // was opened and waited on.
    EXPECT_EQ (runOffline ({ "render", "--library", library.getFullPathName(), "--seconds", "0.2", "--notes", "0.05:68",
                             "--out", home.folder().getChildFile ("out.wav").getFullPathName() },
                           output, secondsAllowed),
               0)
        << output;
    EXPECT_TRUE (output.contains ("rendered 0.2 s")) << output;
}

TEST (SpecialFiles, RenderOutputsGoIntoDevicesAndPipesOrAreRefused)
{
    TemporaryHome home;
    const auto lib = AppFolders::getLibraryFolder().getFullPathName();
    juce::String output;
    ASSERT_EQ (runOffline ({ "make-test-library", lib }, output), 0) << output;

    const auto scratch = home.folder().getChildFile ("targets");
    scratch.createDirectory();
    // When this fails, nullDevice cases are skipped and linkToDevice points at /dev/null instead.
    const bool haveDevice = makeNullDevice (scratch.getChildFile ("null"));

    // The values index kinds below, so the order of the two must stay the same.
    enum Target
    {
        readPipe, // a program reads it: written into
        unreadPipe, // nobody reads it: refused at once
        nullDevice, // written into
        linkToDevice, // written into, the link kept
        emptyFolder, // refused, left alone
        linkToNothing // refused, left alone
    };
    // expected is nullptr where nothing checks it: device targets are neither refused nor read
    // back.
    const struct
    {
        const char* option;
        Target target;
        const char* expected; // start of what the target receives, or what the refusal says
    } cases[] = {
        { "--out", readPipe, "RIFF" },
        { "--out", unreadPipe, "a named pipe that no program reads" },
        { "--out", nullDevice, nullptr },
        { "--out", linkToDevice, nullptr },
        { "--out", emptyFolder, "a folder, not a regular file; it was left alone" },
        { "--out", linkToNothing, "a symbolic link to nothing; it was left alone" },
        { "--log", readPipe, "time\tCURRENT_NOTE" },
        { "--log", unreadPipe, "a named pipe that no program reads" },
        { "--log", emptyFolder, "a folder, not a regular file; it was left alone" },
        { "--record", readPipe, "RIFF" },
        { "--record", nullDevice, nullptr },
        { "--record", emptyFolder, "a folder, not a regular file; it was left alone" },
        { "--record", linkToNothing, "a symbolic link to nothing; it was left alone" },
    };

    // Counted only for cases that run, giving each one a fresh name: target1, target2, and so on.
    int number = 0;
    for (auto& c : cases)
    {
        if (c.target == nullDevice && !haveDevice)
            continue;
        const auto target = scratch.getChildFile ("target" + juce::String (++number));
        // What kindOf must report after the run, indexed by Target. Link targets must still be
        // links, and refused pipes and folders stay what they were.
        const char* kinds[] = { "pipe", "pipe", "device", "link", "folder", "link" };
        switch (c.target)
        {
        case readPipe:
        case unreadPipe:
            makePipe (target);
            break;
        case nullDevice:
            ASSERT_TRUE (makeNullDevice (target));
            break;
        case linkToDevice:
            makeLink (target, haveDevice ? scratch.getChildFile ("null").getFullPathName() : "/dev/null");
            break;
        case emptyFolder:
            target.createDirectory();
            break;
        case linkToNothing:
            makeLink (target, scratch.getChildFile ("nothing").getFullPathName());
            break;
        }
        SCOPED_TRACE (juce::String (c.option) + " " + kinds[c.target]);

        juce::StringArray args { "render",    "--library", lib,
                                 "--seconds", "0.2",       "--notes",
                                 "0.05:68",   c.option,    target.getFullPathName() };
        // --log and --record renders still write a WAV, sent to a regular file, so only the option
        // under test meets the special target.
        if (juce::String (c.option) != "--out")
            args.addArray ({ "--out", scratch.getChildFile ("heard.wav").getFullPathName() });

        std::unique_ptr<PipeReader> reader;
        // The reader is made before the run so that the pipe already has one when the tool opens
        // it. An unreadPipe gets no reader, and that is why it must be refused.
        if (c.target == readPipe)
            reader = std::make_unique<PipeReader> (target);
        const int exitCode = runOffline (args, output, secondsAllowed);
        const bool refused = c.target == unreadPipe || c.target == emptyFolder || c.target == linkToNothing;

        if (refused)
        {
            EXPECT_EQ (exitCode, 1) << output;
            EXPECT_TRUE (output.contains (c.expected)) << output;
        }
        else
        {
            EXPECT_EQ (exitCode, 0) << output;
        }
        if (reader != nullptr)
            EXPECT_TRUE (reader->stop().toString().startsWith (c.expected));
        EXPECT_EQ (kindOf (target), kinds[c.target]);
    }
}

TEST (SpecialFiles, AbcExportLeavesSpecialFilesInItsWayAlone)
{
    TemporaryHome home;
    const auto tune = home.folder().getChildFile ("tune.mid");
    juce::MidiMessageSequence track;
    // One note, 70, on at tick 0 and off at tick 96, which at 96 ticks per quarter is a single
    // quarter note.
    track.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8)100), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 70), 96);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (96);
    file.addTrack (track);
    {
        juce::FileOutputStream out (tune);
        ASSERT_TRUE (out.openedOk() && file.writeTo (out));
    }

    for (const char* extension : { ".abc", ".ps" })
    {
        SCOPED_TRACE (extension);
        // A pipe named as the tune plus the extension sits where the export would write.
        const auto inTheWay = juce::File (tune.getFullPathName() + extension);
        makePipe (inTheWay);
        juce::String output;
        EXPECT_EQ (runOffline ({ "abc", tune.getFullPathName(), "--typesetter", "true" }, output, secondsAllowed), 1)
            << output;
        EXPECT_TRUE (output.contains ("a named pipe, not a regular file; it was left alone")) << output;
        EXPECT_EQ (kindOf (inTheWay), "pipe");
        // Removed so that the next extension's run meets only its own pipe.
        inTheWay.deleteFile();
    }
}
} // namespace cornavox::test
