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
#include "params/OwnMessages.h"
#include "params/Translation.h"
#include "params/VornParameterManager.h"
#include "platform/AppFolders.h"
#include "platform/DeviceSettingsFile.h"
#include "platform/LibraryLock.h"
#include "platform/SafeFileWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

using namespace cornavox::test;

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

/** The temporary files under folder (".NAME.<hex>.tmp"), by path. */
juce::StringArray temporariesUnder (const juce::File& folder)
{
    juce::StringArray found;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, ".*.tmp", juce::File::findFiles))
        found.add (entry.getFile().getRelativePathFrom (folder));
    return found;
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
} // namespace

TEST (HeldLibrary, CommandsThatWriteItRefuseWhileItIsHeldAndChangeNothing)
{
    // "parameters" works on the library folder of CORNAVOX_HOME.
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
        { { "parameters" }, true },
        { { "make-test-library", path }, true, "TestArchive.VNL" },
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
// window says so once in its language (the core in English, which the
// window translates), and the folder now at the path is
// free for another window.
TEST (HeldLibrary, NothingIsSavedIntoAFolderThatTookTheHeldOnesPlace)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& library, const juce::File& aside)> replace;
        const char* language;
        OwnMessages::Language window;
        const char *title, *sentence;
    };
    const Case cases[] = {
        { "moved aside, a copy put back",
          [] (const juce::File& library, const juce::File& aside)
          {
              ASSERT_EQ (std::rename (library.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()), 0);
              ASSERT_TRUE (aside.copyDirectoryTo (library));
          },
          "english", OwnMessages::Language::english, "Library folder moved",
          "The library folder was moved or removed while Cornavox was running; the instruments, settings and devices "
          "of this window are not saved" },
        { "removed, another made in its place",
          [] (const juce::File& library, const juce::File&)
          {
              ASSERT_TRUE (library.deleteRecursively());
              ASSERT_TRUE (library.getChildFile ("local").createDirectory().wasOk());
          },
          "français", OwnMessages::Language::french, "Dossier de la bibliothèque déplacé",
          "Le dossier de la bibliothèque a été déplacé ou supprimé pendant que Cornavox fonctionnait" },
        { "removed", [] (const juce::File& library, const juce::File&) { ASSERT_TRUE (library.deleteRecursively()); },
          "español", OwnMessages::Language::spanish, "Carpeta de la biblioteca movida",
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
            alerts.warnings.clear();
            saveEverything();
            saveEverything();
        } // the shut-down saves once more

        EXPECT_TRUE (contentsOf (library) == standing);
        EXPECT_EQ (library.exists(), !standing.empty()); // a folder removed is not made again
        EXPECT_TRUE (contentsOf (aside) == movedAside);
        EXPECT_EQ (alerts.warnings.size(), 1) << alerts.warnings.joinIntoString ("\n");
        EXPECT_EQ (alerts.titles[0], "Library folder moved");
        const auto text = OwnMessages::translate (alerts.texts[0], c.window);
        EXPECT_EQ (OwnMessages::translate (alerts.titles[0], c.window), juce::String::fromUTF8 (c.title));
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
// temporary file stays behind in the folder moved aside.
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
    struct Swap
    {
        const char* name;
        bool removed;
    };
    const Swap swaps[] = { { "removed", true }, { "moved aside, another put in its place", false } };

    for (auto& save : saves)
        for (auto& swap : swaps)
            for (int step = 0;; ++step)
            {
                SCOPED_TRACE (juce::String (save.name) + ", " + swap.name + " before step " + juce::String (step));
                TemporaryHome home;
                const auto library = AppFolders::getLibraryFolder();
                const auto aside = library.getSiblingFile ("Library backup");
                LibraryLock window (library);
                ASSERT_EQ (window.getOutcome(), LibraryLock::Outcome::held);
                save.prepare (library);

                std::map<juce::String, juce::MemoryBlock> standing;
                stepSwap = { step, 0,
                             [&]
                             {
                                 if (swap.removed)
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

                    SafeFileWriter::beforeStep = swapAtChosenStep;
                    if (juce::String (save.file).startsWith ("local"))
                        devices.write (*setup);
                    else
                        VornParameterManager::saveConfig();
                    SafeFileWriter::beforeStep = nullptr;
                    if (stepSwap.seen <= step)
                        break; // the save had fewer steps: every one is tried

                    // The next saves of this window write nothing anywhere.
                    devices.write (*setup);
                    VornParameterManager::saveConfig();
                } // and neither does the shut-down's

                EXPECT_EQ (library.exists(), !swap.removed); // a folder removed is not made again
                EXPECT_TRUE (contentsOf (library) == standing);
                EXPECT_EQ (temporariesUnder (aside).joinIntoString (", "), "");
                // The window says once that it saves nothing more, and never that a save failed.
                EXPECT_EQ (alerts.titles.joinIntoString (" | "), "Library folder moved");
            }
}
