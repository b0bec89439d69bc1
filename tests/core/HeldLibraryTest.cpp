// The commands of cornavox-offline beside a Cornavox that holds the library
// folder: those that write its shared files (the user's preset list, the
// configuration, the preferences) would write their own copies over what the
// holder saves meanwhile, and the test library's pipes and archive would
// change under the holder as it plays them, so they refuse before anything
// changes; those that only read run as ever. And a holder whose folder is
// moved aside or removed while it holds it saves nothing into what stands at
// the path afterwards.

#include "SoundFixtures.h"
#include "engine/PresetLibrary.h"
#include "engine/VornSource.h"
#include "params/ApplicationModel.h"
#include "params/Translation.h"
#include "params/VornParameterManager.h"
#include "platform/AppFolders.h"
#include "platform/DeviceSettingsFile.h"
#include "platform/LibraryLock.h"
#include "platform/SafeFileWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cornavox::test
{

namespace
{
/** Every entry under folder (hidden ones too), by path, with its bytes (a
    folder's path ends with '/' and holds none). */
std::map<juce::String, juce::MemoryBlock> contentsOf (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> contents;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto path = entry.getFile().getRelativePathFrom (folder);
        if (entry.isDirectory())
            contents[path + "/"];
        else
            entry.getFile().loadFileAsData (contents[path]);
    }
    return contents;
}

/** What the writer's seam does: at the step numbered at (from 0), once. */
struct StepSwap
{
    int at = 0;
    int seen = 0;
    std::function<void()> swap;
};
StepSwap stepSwap;

void swapAtChosenStep (const char*)
{
    if (stepSwap.seen++ == stepSwap.at)
        stepSwap.swap();
}

/** What the writer's seam does at every step. */
std::function<void()> atEachStep;

void callAtEachStep (const char*)
{
    atEachStep();
}

/** The four writers of the library's own files, as a window has them. */
struct OwnFileWriters
{
    explicit OwnFileWriters (const juce::File& library)
        : model (VornSource::applicationCompanions (library))
        , engine (library)
    {
    }

    ApplicationModel model;
    VornSource engine;
    DeviceSettingsFile devices;
    const std::unique_ptr<juce::XmlElement> setup = juce::parseXML ("<DEVICESETUP deviceType=\"JACK\"/>");
};

/** One of them: the file it saves, below the library folder, and its save. */
struct OwnFileWriter
{
    const char* file;
    std::function<void (OwnFileWriters&)> save;
};

const OwnFileWriter ownFileWriters[] = {
    { "vorn_config.xml", [] (OwnFileWriters&) { VornParameterManager::saveConfig(); } },
    { "local/vorn_prefs.xml", [] (OwnFileWriters& writers) { writers.engine.savePreferences(); } },
    { "local/vorn_audio_midi_conf_V3.xml", [] (OwnFileWriters& writers) { writers.devices.write (*writers.setup); } },
    { "vorn_preset.PST",
      [] (OwnFileWriters& writers) { ASSERT_TRUE (writers.engine.getPresetLibrary().savePresetLists().wasOk()); } },
};

} // namespace

// A save replaces its file with a new one, which keeps the permission bits
// of the file it replaces, its group and its access list, so that a file
// the user made private is never left readable by all, nor one shared with
// another user left open to the group and closed to that user; the new
// file, while it is written beside it, is open to no one else the old one
// is closed to. A file saved where none stood is made as any new file, under
// the umask.
TEST (HeldLibrary, SavesKeepThePermissionsAndGroupOfTheFilesTheyReplace)
{
    const auto group = anotherGroupOfTheUser();
    const struct
    {
        const char* what;
        bool stands;
        mode_t mode;
        bool anotherGroup;
        const char* list = ""; // its access list; its mask is the group bits of mode
    } befores[] = {
        { "made private by the user", true, 0600, false },
        { "shared with another group of the user's", true, 0640, true },
        { "made readable by all, read-only", true, 0444, false },
        { "shared with one other user through an access list", true, 0660, false,
          "u::rw-,u:1001:rw-,g::---,m::rw-,o::---" },
        { "missing", false, 0, false },
    };
    const Umask mask (027);

    for (auto& writer : ownFileWriters)
        for (auto& before : befores)
        {
            SCOPED_TRACE (juce::String (writer.file) + ", " + before.what);
            TemporaryHome home;
            const auto library = AppFolders::getLibraryFolder();
            LibraryLock window (library);
            ASSERT_EQ (window.getOutcome(), LibraryLock::Outcome::held);
            const auto file = library.getChildFile (writer.file);
            const auto path = file.getFullPathName().toStdString();
            OwnFileWriters writers (library);
            writer.save (writers);
            ASSERT_TRUE (file.existsAsFile());

            const auto gid = before.anotherGroup && group.has_value() ? *group : ::getegid();
            if (before.stands)
            {
                ASSERT_EQ (::chown (path.c_str(), static_cast<uid_t> (-1), gid), 0);
                ASSERT_EQ (::chmod (path.c_str(), before.mode), 0);
                if (*before.list != 0)
                    ASSERT_TRUE (setAccessList (file, before.list));
            }
            else
            {
                ASSERT_TRUE (file.deleteFile());
            }
            const auto old = statusOf (file);

            // What each step of the save finds beside the file, open to others beyond the old one (the
            // temporary file is its writer's alone until it is in place).
            mode_t opened = 0;
            atEachStep = [&]
            {
                for (const auto& entry : juce::RangedDirectoryIterator (file.getParentDirectory(), false,
                                                                        "." + file.getFileName() + ".*.tmp"))
                    opened |= statusOf (entry.getFile()).st_mode & 0077 & ~before.mode;
            };
            SafeFileWriter::beforeStep = callAtEachStep;
            writer.save (writers);
            SafeFileWriter::beforeStep = nullptr;

            const auto now = statusOf (file);
            ASSERT_TRUE (S_ISREG (now.st_mode));
            if (!before.stands)
            {
                EXPECT_EQ (octal (now.st_mode & 07777), octal (0640)); // 0644 under the umask
                EXPECT_EQ (now.st_gid, ::getegid());
                continue;
            }
            EXPECT_NE (now.st_ino, old.st_ino) << "replaced by a new file";
            EXPECT_EQ (octal (now.st_mode & 07777), octal (before.mode));
            EXPECT_EQ (now.st_gid, gid);
            EXPECT_EQ (accessListOf (file), before.list);
            EXPECT_EQ (octal (opened), octal (0));
        }
}

TEST (HeldLibrary, CommandsThatWriteItRefuseWhileItIsHeldAndChangeNothing)
{
    // "parameters" lists the library folder of CORNAVOX_HOME.
    TemporaryHome home;
    const auto library = home.folder().getChildFile ("Cornavox/Library");
    const auto path = library.getFullPathName();
    juce::String output;
    ASSERT_EQ (runOffline ({ "make-test-library", path }, output), 0) << output;
    const auto rendered = home.folder().getChildFile ("out.wav").getFullPathName();

    struct Case
    {
        juce::StringArray args;
        bool writes;
        const char* remade = nullptr; // a file the command writes, removed first so that its work shows
    };
    const Case cases[] = {
        { { "preset-save-loop", "--library", path, "--seconds", "0.2" }, true },
        { { "make-test-library", path }, true, "TestArchive.VNL" },
        { { "parameters" }, false },
        { { "presets", "--library", path }, false },
        { { "render", "--library", path, "--seconds", "0.1", "--out", rendered }, false },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.args.joinIntoString (" "));
        if (c.remade != nullptr)
            ASSERT_TRUE (library.getChildFile (c.remade).deleteFile());
        const auto before = contentsOf (library);
        {
            // This process holds it, as a window would: the command is another process.
            LibraryLock holder (library);
            ASSERT_EQ (holder.getOutcome(), LibraryLock::Outcome::held);
            const int status = runOffline (c.args, output);
            if (c.writes)
            {
                EXPECT_EQ (status, 1) << output;
                const auto refusal = "is using the library folder " + path + ", and only that one saves into it";
                EXPECT_TRUE (output.contains (refusal + "; nothing was changed")) << output;
            }
            else
            {
                EXPECT_EQ (status, 0) << output;
            }
            EXPECT_TRUE (contentsOf (library) == before);
        }

        if (c.writes)
        {
            // Once nobody holds it, the command does its work.
            EXPECT_EQ (runOffline (c.args, output), 0) << output;
            EXPECT_FALSE (contentsOf (library) == before);
        }
    }
}

// The hold is on the folder itself, the saves go by path: once the folder
// held no longer stands there, whatever took its place (a backup put back,
// which another window may hold and save into) is left as it is, and so is
// the folder moved aside. Each writer of the library's own files asks, the
// window says so once in its language (the core raises the message, the
// window writes it in its language), and the folder now at the path is
// free for another window.
TEST (HeldLibrary, NothingIsSavedIntoAFolderThatTookTheHeldOnesPlace)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& library, const juce::File& aside)> replace;
        const char* language;
        MessageTable::Language window;
        const char *title, *sentence;
    };
    const Case cases[] = {
        { "moved aside, a copy put back",
          [] (const juce::File& library, const juce::File& aside)
          {
              ASSERT_EQ (std::rename (library.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()), 0);
              ASSERT_TRUE (aside.copyDirectoryTo (library));
          },
          "english", MessageTable::Language::english, "Library folder moved",
          "The library folder was moved or removed while Cornavox was running; the instruments, settings and devices "
          "of this window are not saved" },
        { "removed, another made in its place",
          [] (const juce::File& library, const juce::File&)
          {
              ASSERT_TRUE (library.deleteRecursively());
              ASSERT_TRUE (library.getChildFile ("local").createDirectory().wasOk());
          },
          "français", MessageTable::Language::french, "Dossier de la bibliothèque déplacé",
          "Le dossier de la bibliothèque a été déplacé ou supprimé pendant que Cornavox fonctionnait" },
        { "removed", [] (const juce::File& library, const juce::File&) { ASSERT_TRUE (library.deleteRecursively()); },
          "español", MessageTable::Language::spanish, "Carpeta de la biblioteca movida",
          "La carpeta de la biblioteca se movió o se eliminó mientras Cornavox estaba en marcha" },
    };
    const juce::StringArray ownFiles { "vorn_config.xml", "local/vorn_prefs.xml", "local/vorn_audio_midi_conf_V3.xml",
                                       "vorn_preset.PST" };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        const auto library = AppFolders::getLibraryFolder();
        const auto aside = library.getSiblingFile ("Library backup");
        RecordedAlerts alerts;
        LibraryLock window (library);
        ASSERT_EQ (window.getOutcome(), LibraryLock::Outcome::held);

        std::map<juce::String, juce::MemoryBlock> standing, movedAside;
        {
            ApplicationModel model (VornSource::applicationCompanions (library));
            Translation::getInstance()->setLanguage (juce::String::fromUTF8 (c.language));
            VornSource engine (library);
            DeviceSettingsFile devices;
            const auto setup = juce::parseXML ("<DEVICESETUP deviceType=\"JACK\"/>");
            auto saveEverything = [&]
            {
                VornParameterManager::saveConfig();
                engine.savePreferences();
                devices.write (*setup);
                engine.getPresetLibrary().savePresetLists();
            };

            // In place, the folder takes every save.
            saveEverything();
            for (auto& file : ownFiles)
                ASSERT_TRUE (library.getChildFile (file).existsAsFile()) << file;

            // Whatever now stands at the path has files of its own (another
            // window saved them), which a save of this one would replace.
            c.replace (library, aside);
            for (auto& file : ownFiles)
                if (library.isDirectory())
                    ASSERT_TRUE (library.getChildFile (file).replaceWithText ("saved by another window"));
            standing = contentsOf (library);
            movedAside = contentsOf (aside);
            alerts.titles.clear();
            alerts.texts.clear();
            alerts.titleMessages.clear();
            alerts.textMessages.clear();
            alerts.warnings.clear();
            saveEverything();
            saveEverything();
        } // the shut-down saves once more

        EXPECT_TRUE (contentsOf (library) == standing);
        EXPECT_EQ (library.exists(), !standing.empty()); // a folder removed is not made again
        EXPECT_TRUE (contentsOf (aside) == movedAside);
        EXPECT_EQ (alerts.warnings.size(), 1) << alerts.warnings.joinIntoString ("\n");
        EXPECT_EQ (alerts.titles[0], "Library folder moved");
        const auto text = alerts.textMessages.at (0).in (c.window);
        EXPECT_EQ (alerts.titleMessages.at (0).in (c.window), juce::String::fromUTF8 (c.title));
        EXPECT_TRUE (text.startsWith (juce::String::fromUTF8 (c.sentence))) << text;
        EXPECT_TRUE (text.endsWith ("\n" + library.getFullPathName())) << text;

        // What stands there now is another window's to hold.
        if (!standing.empty())
            EXPECT_EQ (LibraryLock (library).getOutcome(), LibraryLock::Outcome::held);
    }
}

// The same, with the folder taken away in the midst of a save, between two of
// its steps (its folder made, its temporary file made, the rename): the save
// goes on in the folder held wherever it now stands, or nowhere, so nothing is
// made again at the path, a folder put in its place is left as it is, and no
// temporary file stays behind in the folder moved aside. And where but one
// descriptor is left to open from a step on, the save that makes its folder
// either finishes or fails saying so, and leaves nothing of its own behind,
// not even the folder it made (and may not have opened).
TEST (HeldLibrary, ASaveReachesOnlyTheHeldFolderWhateverTakesItsPlaceBetweenTwoOfItsSteps)
{
    struct Save
    {
        const char* name;
        const char* file;
        std::function<void (const juce::File& library)> prepare;
    };
    const Save saves[] = {
        // Its folder, local, is made by the save.
        { "device settings", "local/vorn_audio_midi_conf_V3.xml",
          [] (const juce::File& library) { ASSERT_TRUE (library.getChildFile ("local").deleteRecursively()); } },
        // A copy of the unreadable one is kept first, through a temporary file of its own.
        { "configuration, an unreadable one kept", "vorn_config.xml",
          [] (const juce::File& library)
          { ASSERT_TRUE (library.getChildFile ("vorn_config.xml").replaceWithText ("<VORN")); } },
    };
    enum class Fault
    {
        removed,
        replaced,
        oneDescriptorLeft
    };
    struct Swap
    {
        const char* name;
        Fault fault;
    };
    const Swap swaps[] = { { "removed", Fault::removed },
                           { "moved aside, another put in its place", Fault::replaced },
                           { "one descriptor left to open", Fault::oneDescriptorLeft } };

    for (auto& save : saves)
        for (auto& swap : swaps)
            for (int step = 0;; ++step)
            {
                const bool makesItsFolder = juce::String (save.file).startsWith ("local");
                if (swap.fault == Fault::oneDescriptorLeft && !makesItsFolder)
                    break;
                SCOPED_TRACE (juce::String (save.name) + ", " + swap.name + " before step " + juce::String (step));
                TemporaryHome home;
                const auto library = AppFolders::getLibraryFolder();
                const auto aside = library.getSiblingFile ("Library backup");
                LibraryLock window (library);
                ASSERT_EQ (window.getOutcome(), LibraryLock::Outcome::held);
                save.prepare (library);

                std::map<juce::String, juce::MemoryBlock> standing;
                std::optional<rlimit> descriptors; // the limit as it was, once lowered
                stepSwap = { step, 0,
                             [&]
                             {
                                 if (swap.fault == Fault::oneDescriptorLeft)
                                 {
                                     // A descriptor takes the lowest number free: the limit lets that one be taken.
                                     const int lowestFree = ::open ("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                                     ASSERT_GE (lowestFree, 0);
                                     ::close (lowestFree);
                                     rlimit limit {};
                                     ASSERT_EQ (::getrlimit (RLIMIT_NOFILE, &limit), 0);
                                     descriptors = limit;
                                     limit.rlim_cur = static_cast<rlim_t> (lowestFree) + 1;
                                     ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &limit), 0);
                                     return;
                                 }
                                 if (swap.fault == Fault::removed)
                                 {
                                     ASSERT_TRUE (library.deleteRecursively());
                                     return;
                                 }
                                 // Another window's folder, with a file of its own where the save writes.
                                 ASSERT_EQ (std::rename (library.getFullPathName().toRawUTF8(),
                                                         aside.getFullPathName().toRawUTF8()),
                                            0);
                                 ASSERT_TRUE (library.getChildFile (save.file).create().wasOk());
                                 ASSERT_TRUE (library.getChildFile (save.file).replaceWithText ("another window's"));
                                 standing = contentsOf (library);
                             } };
                RecordedAlerts alerts;
                {
                    ApplicationModel model;
                    DeviceSettingsFile devices;
                    const auto setup = juce::parseXML ("<DEVICESETUP deviceType=\"JACK\"/>");
                    alerts.titles.clear(); // the configuration's own report of what it could not read
                    const auto before = contentsOf (library);

                    SafeFileWriter::beforeStep = swapAtChosenStep;
                    if (makesItsFolder)
                        devices.write (*setup);
                    else
                        VornParameterManager::saveConfig();
                    SafeFileWriter::beforeStep = nullptr;
                    if (descriptors.has_value())
                        ASSERT_EQ (::setrlimit (RLIMIT_NOFILE, &*descriptors), 0);
                    if (stepSwap.seen <= step)
                        break; // the save had fewer steps: every one is tried

                    if (swap.fault == Fault::oneDescriptorLeft)
                    {
                        const bool saved = library.getChildFile (save.file).existsAsFile();
                        if (step == 0) // its folder to make and open, and then its temporary file
                            EXPECT_TRUE (devices.getLastError().inEnglish().endsWithIgnoreCase ("too many open files"))
                                << devices.getLastError();
                        if (!saved)
                            EXPECT_TRUE (contentsOf (library) == before)
                                << "something of the failed save was left: " << devices.getLastError();
                        EXPECT_EQ (alerts.titles.joinIntoString (" | "), saved ? "" : "Device settings not saved");
                        continue;
                    }

                    // The next saves of this window write nothing anywhere.
                    devices.write (*setup);
                    VornParameterManager::saveConfig();
                } // and neither does the shut-down's

                EXPECT_EQ (library.exists(), swap.fault != Fault::removed); // a folder removed is not made again
                EXPECT_TRUE (contentsOf (library) == standing);
                EXPECT_EQ (temporariesUnder (aside).joinIntoString (", "), "");
                // The window says once that it saves nothing more, and never that a save failed.
                EXPECT_EQ (alerts.titles.joinIntoString (" | "), "Library folder moved");
            }
}

// The copy kept of a file that could not be read takes a name of its own
// beside it (and the file's permissions). A file put at that name while the
// save is under way, before any of its steps in turn (by the user, or by a
// folder-sync program), is kept as it is, the copy takes the next number,
// and the save goes on.
TEST (HeldLibrary, TheCopyOfAnUnreadableFileNeverReplacesAFilePutAtItsNameMeanwhile)
{
    const struct
    {
        const char* what;
        const char* file;
        const char *copy, *next; // the copy's name, and the next number's
        bool link; // what is kept is a symbolic link to nothing, moved aside
    } saves[] = {
        { "configuration, its bytes copied", "vorn_config.xml", "vorn_config.unreadable.xml",
          "vorn_config.unreadable2.xml", false },
        { "device settings, a link to nothing moved aside", "local/vorn_audio_midi_conf_V3.xml",
          "vorn_audio_midi_conf_V3.unreadable.xml", "vorn_audio_midi_conf_V3.unreadable2.xml", true },
    };

    for (auto& save : saves)
        for (int step = 0;; ++step)
        {
            SCOPED_TRACE (juce::String (save.what) + ", put there before step " + juce::String (step));
            TemporaryHome home;
            const auto library = AppFolders::getLibraryFolder();
            LibraryLock window (library);
            ASSERT_EQ (window.getOutcome(), LibraryLock::Outcome::held);
            const auto file = library.getChildFile (save.file);
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
            if (save.link)
                ASSERT_EQ (::symlink ("nowhere", file.getFullPathName().toRawUTF8()), 0);
            else
            {
                ASSERT_TRUE (file.replaceWithText ("<VORN"));
                ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);
            }
            const auto copy = file.getSiblingFile (save.copy), next = file.getSiblingFile (save.next);

            bool put = false;
            stepSwap = { step, 0,
                         [&]
                         {
                             if (statusOf (copy).st_mode != 0)
                                 return; // the copy is made: nothing can take its name any more
                             ASSERT_TRUE (copy.replaceWithText ("the user's own"));
                             put = true;
                         } };
            RecordedAlerts alerts;
            {
                ApplicationModel model;
                DeviceSettingsFile devices;
                devices.read();
                const auto setup = juce::parseXML ("<DEVICESETUP deviceType=\"JACK\"/>");
                alerts.titles.clear(); // the reports of what could not be read

                SafeFileWriter::beforeStep = swapAtChosenStep;
                if (save.link)
                    EXPECT_TRUE (devices.write (*setup).wasOk());
                else
                    VornParameterManager::saveConfig();
                SafeFileWriter::beforeStep = nullptr;
            }
            if (stepSwap.seen <= step)
                break; // the save had fewer steps: every one is tried

            EXPECT_EQ (alerts.titles.joinIntoString (" | "), "");
            EXPECT_TRUE (S_ISREG (statusOf (file).st_mode)) << "saved";
            if (put)
                EXPECT_EQ (copy.loadFileAsString(), juce::String ("the user's own"));
            const auto kept = put ? next : copy;
            if (save.link)
                EXPECT_EQ (kept.getNativeLinkedTarget(), juce::String ("nowhere"));
            else
            {
                EXPECT_EQ (kept.loadFileAsString(), juce::String ("<VORN"));
                EXPECT_EQ (octal (statusOf (kept).st_mode & 07777), octal (0600)) << "as private as the file";
            }
            if (!put)
                EXPECT_FALSE (next.exists() || next.isSymbolicLink());
        }
}
} // namespace cornavox::test
