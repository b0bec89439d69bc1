// The preferences screen: preset import and export through the file chooser
// (scripted), and the folder, manual and links handed to the opener.

#include "ShellFixtures.h"
#include "SmokeHarness.h"
#include "engine/PreferencesFile.h"
#include "engine/PresetLibrary.h"
#include "platform/AppFolders.h"
#include "screens/AboutPanel.h"
#include "screens/VnPreferencesPanel.h"
#include "screens/VornSavePreset.h"
#include "support/OpenerFixtures.h"
#include "ui/FileChoice.h"
#include "ui/LinkButton.h"
#include "ui/VornFileBrowser.h"
#include "ui/VornTextButton.h"
#include "ui/VornTextEditor.h"
#include "ui/WindowAlerts.h"

#include <gtest/gtest.h>

namespace cornavox::test
{

namespace
{
// The three addresses every PreferencesRig hands to its screen unless given others; the link cases
// below expect exactly these to reach the opener.
const MakerLinks testLinks { "help@example.org", "https://social.example.org/cornavox",
                             "https://cornavox.example.org/" };

// Because base classes are built before members, parameters() and engine are ready when the
// AboutPanel member is built over them.
struct PreferencesRig : GuiEngine
{
    explicit PreferencesRig (const MakerLinks& links = testLinks)
        : screen (parameters(), *engine, links)
    {
    }

    // The path the screen keeps between choosers; each test reads it after a click to see what
    // import or export stored.
    juce::String remembered() const { return parameters().getStringValue ("PRESET_LAST_IMPORT_EXPORT"); }

    /** Clicks button, the chooser answering answer (nullopt: cancel); the request it got. */
    FileChoice::Request click (juce::Button& button, std::optional<juce::File> answer)
    {
        // This stays default-built when no chooser is opened, so a click that asks nothing returns
        // an empty request.
        FileChoice::Request asked;
        // The lambda captures answer and asked by reference, so both must outlive the click; they
        // are locals of this call, which ends only after the changes are delivered.
        FileChoice::Script user (
            [&] (juce::Component& over, const FileChoice::Request& request)
            {
                // The chooser must be shown over the preferences screen itself, not over another
                // component.
                EXPECT_EQ (&over, &screen);
                asked = request;
                return answer;
            });
        button.triggerClick();
        // Delivering pending changes lets the button's work and any messages it posts finish
        // before the request is returned.
        deliverChanges();
        return asked;
    }

    AboutPanel screen;
};

} // namespace

// The cases trace how the extension is added: "mine" is written as mine.PST, "mine.pst" and
// "MINE.Pst" keep the case they were typed in, and "mine.xml" gets .PST appended rather than
// replaced.
TEST (PreferencesScreen, ExportWritesTheChosenFileWithItsExtensionAndRemembersThePathAsChosen)
{
    PreferencesRig rig;
    ScratchFolder scratch;
    // The start file need not exist; it only has to be a full path the chooser can start from.
    const auto start = scratch.file ("start.PST").getFullPathName();
    struct Case
    {
        const char* chosen; // nullptr: cancelled
        const char* written;
    };
    const Case cases[] = {
        { nullptr, nullptr },           { "mine", "mine.PST" },     { "mine.pst", "mine.pst" },
        { "mine.xml", "mine.xml.PST" }, { "MINE.Pst", "MINE.Pst" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.chosen != nullptr ? c.chosen : "cancel");
        // Resetting the remembered path before each case keeps the expected start the same
        // whatever the previous case stored.
        rig.parameters().setStringValue ("PRESET_LAST_IMPORT_EXPORT", start);
        // Each case gets its own folder, so the files found afterwards are only those this case
        // wrote.
        const auto folder = scratch.file (juce::String ("case ") + (c.chosen != nullptr ? c.chosen : "cancel"));
        ASSERT_TRUE (folder.createDirectory());
        std::optional<juce::File> answer;
        if (c.chosen != nullptr)
            answer = folder.getChildFile (c.chosen);

        const auto asked = rig.click (rig.screen.getExportButton(), answer);
        EXPECT_TRUE (asked.save);
        EXPECT_EQ (asked.extension, ".PST");
        EXPECT_EQ (asked.filePatterns, "*.PST");
        EXPECT_EQ (asked.titleLabel, "_export_preset");
        EXPECT_EQ (asked.start.getFullPathName(), start);

        juce::StringArray written;
        for (auto& file : folder.findChildFiles (juce::File::findFiles, false))
            written.add (file.getFileName());
        // Joining with commas makes the check fail if a case writes two files, or a file under
        // another name.
        EXPECT_EQ (written.joinIntoString (","), c.written != nullptr ? c.written : "");
        // The path is remembered as chosen, without the added extension: for "mine" it is the
        // folder's mine, not mine.PST. A cancel keeps the start.
        EXPECT_EQ (rig.remembered(), answer.has_value() ? answer->getFullPathName() : start);
        // A written file must hold a preset list, not just exist.
        if (c.written != nullptr)
            EXPECT_TRUE (folder.getChildFile (c.written).loadFileAsString().contains ("VORN_PRESET_LIST"));
    }

    // The next import starts where the last export went.
    const auto asked = rig.click (rig.screen.getImportButton(), std::nullopt);
    EXPECT_FALSE (asked.save);
    // The last case chose MINE.Pst, so the import starts at that path.
    EXPECT_EQ (asked.start.getFullPathName(), scratch.file ("case MINE.Pst/MINE.Pst").getFullPathName());

    // A remembered path that is not a full one names no start: the framework
    // would take it from the working directory.
    rig.parameters().setStringValue ("PRESET_LAST_IMPORT_EXPORT", "presets/mine.PST");
    // A relative remembered path yields an empty start rather than one resolved against the
    // working directory.
    EXPECT_EQ (rig.click (rig.screen.getImportButton(), std::nullopt).start.getFullPathName(), "");
}

// A first start where there is no ~/Documents finds the library folder as the
// documents folder, and keeps nothing of it for the choosers: once ~/Documents
// is made, the preset chooser and the program-change list's open there.
TEST (PreferencesScreen, TheChoosersOpenInTheDocumentsFolderMadeAfterTheFirstStart)
{
    const UserHome user;
    PreferencesRig rig;
    // A configuration with only its version is written into the library folder, as the first start
    // would find it.
    ASSERT_TRUE (rig.library.file ("vorn_config.xml").replaceWithText ("<VORN_CONFIG version=\"3\"/>"));
    rig.engine->getPreferences().read(); // as the first start reads the configuration
    // Saving after the read would keep any start the first start found; the checks below show that
    // none was kept.
    rig.engine->savePreferences();

    const auto documents = user.file ("Documents");
    // Documents is made only after the preferences were saved.
    ASSERT_TRUE (documents.createDirectory());
    const auto asked = rig.click (rig.screen.getImportButton(), std::nullopt);
    EXPECT_EQ (VornFileBrowser::startingPoint (asked.start).getFullPathName(), documents.getFullPathName());
    // The program-change list's remembered path goes through the same resolution as the preset
    // chooser's.
    const auto midi = FileChoice::rememberedStart (rig.parameters().getStringValue ("MIDI_LAST_IMPORT_EXPORT"));
    EXPECT_EQ (VornFileBrowser::startingPoint (midi).getFullPathName(), documents.getFullPathName());
}

TEST (PreferencesScreen, AOnePresetFileOpensTheSavePresetDialogAndATwoPresetFileDoesNot)
{
    PreferencesRig rig;
    ScratchFolder scratch;
    const auto one = scratch.file ("one.PST");
    // Exporting the current preset gives a list of exactly one preset, which the next lines
    // verify.
    ASSERT_TRUE (rig.engine->getPresetLibrary().exportCurrentPreset (one).wasOk());
    auto list = juce::parseXML (one);
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->getNumChildElements(), 1);
    const auto name = list->getChildElement (0)->getStringAttribute ("NAME");
    // The copy is given a new name and added as a second preset; the list takes ownership of it.
    auto* second = new juce::XmlElement (*list->getChildElement (0));
    second->setAttribute ("NAME", "Second");
    list->addChildElement (second);
    const auto two = scratch.file ("two.PST");
    ASSERT_TRUE (list->writeTo (two));

    auto& dialog = rig.screen.getSavePreset();
    // A two-preset file opens no dialog, yet its path is still remembered.
    rig.click (rig.screen.getImportButton(), two);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (rig.remembered(), two.getFullPathName()); // stored all the same

    rig.click (rig.screen.getImportButton(), std::nullopt);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (rig.remembered(), two.getFullPathName());

    // The start is the two-preset file, remembered from the first click, even though that import
    // failed.
    const auto asked = rig.click (rig.screen.getImportButton(), one);
    EXPECT_EQ (asked.titleLabel, "_import_preset");
    EXPECT_EQ (asked.filePatterns, "*.PST");
    EXPECT_EQ (asked.start, two);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 1024, 490));
    // The dialog is handed the chosen file and fills its name editor with the preset's own name.
    EXPECT_EQ (dialog.getImportFile(), one.getFullPathName());
    EXPECT_EQ (dialog.getNameEditor().getText(), name);
    EXPECT_EQ (rig.remembered(), one.getFullPathName());
}

TEST (PreferencesScreen, FolderManualAndLinksReachTheOpenerAsExactArgumentLists)
{
    PreferencesRig rig;
    const auto manuals = AppFolders::getLibraryFolder().getChildFile ("manuals");
    ASSERT_TRUE (manuals.createDirectory());
    for (auto* name : { "manual_en.pdf", "manuel_fr.pdf" })
        ASSERT_TRUE (manuals.getChildFile (name).replaceWithText ("%PDF-1.4"));

    RecordingOpener opener;
    auto& s = rig.screen;
    struct Case
    {
        const char* what;
        // Each case refers to the screen's button itself, so clicking it in the loop clicks the
        // real button.
        juce::Button& button;
        juce::String launched;
    };
    // Each expected launch is the program and its one argument joined by a bar, so a missing or
    // extra argument changes the string.
    const Case cases[] = {
        { "folder", s.getOpenFolderButton(), "xdg-open|" + rig.library.folder().getFullPathName() },
        { "manual", s.getManualButton(), "xdg-open|" + manuals.getChildFile ("manual_en.pdf").getFullPathName() },
        { "mail", s.getContactButton(), "xdg-open|mailto:help@example.org" },
        { "social", s.getSocialButton(), "xdg-open|https://social.example.org/cornavox" },
        { "web site", s.getWebSiteLink(), "xdg-open|https://cornavox.example.org/" },
    };
    for (auto& c : cases)
    {
        // Clearing before each click keeps one case's launch from showing up in the next.
        opener.launched.clear();
        c.button.triggerClick();
        deliverChanges();
        EXPECT_EQ (opener.launched.joinIntoString ("\n"), c.launched) << c.what;
    }
    // The link shows its address both as its text and as its tooltip.
    EXPECT_EQ (s.getWebSiteLink().getButtonText(), "https://cornavox.example.org/");
    EXPECT_EQ (s.getWebSiteLink().getTooltip(), "https://cornavox.example.org/");

    // The manual follows the language; a language without its manual opens nothing.
    for (auto [language, launched] :
         { std::pair { "français", "xdg-open|" + manuals.getChildFile ("manuel_fr.pdf").getFullPathName() },
           std::pair { "español", juce::String() } })
    {
        // Only an English and a French manual exist, so Spanish must launch nothing at all.
        GuiModel::setLanguage (language);
        opener.launched.clear();
        s.getManualButton().triggerClick();
        deliverChanges();
        EXPECT_EQ (opener.launched.joinIntoString ("\n"), launched) << language;
    }
}

TEST (PreferencesScreen, AnExecutableAtTheManualsPathIsNotRun)
{
    PreferencesRig rig;
    ScratchFolder scratch;
    // A stand-in opener program that records its arguments, on a PATH of its own.
    const auto bin = scratch.file ("bin");
    const auto record = scratch.file ("opener.txt");
    // The opener program writes its arguments to record, so whether it was started at all can be
    // seen on disk.
    ASSERT_TRUE (writeStandInOpener (bin, record));
    // The scoped PATH puts bin first for this test only.
    ScopedPath path (bin);

    const auto manual = AppFolders::getLibraryFolder().getChildFile ("manuals/manual_en.pdf");
    ASSERT_TRUE (manual.getParentDirectory().createDirectory());
    const auto ran = scratch.file ("ran");
    // A shell script that creates ran is written at the manual's path, with plain line feeds and
    // no Unicode header, so it would run if executed.
    ASSERT_TRUE (manual.replaceWithText ("#!/bin/sh\ntouch '" + ran.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (manual.setExecutePermission (true));

    rig.screen.getManualButton().triggerClick();
    // A fixed pump gives any launch time to happen; neither ran nor record may appear afterwards.
    pumpMessages (500);
    EXPECT_FALSE (ran.exists());
    EXPECT_FALSE (record.exists());

    // The same file as a document is handed to the opener, as one argument.
    ASSERT_TRUE (manual.setExecutePermission (false));
    rig.screen.getManualButton().triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return record.existsAsFile(); }));
    // The record must show a single argument, the manual's full path.
    EXPECT_EQ (record.loadFileAsString(), "1|" + manual.getFullPathName());
    EXPECT_FALSE (ran.exists());
}

TEST (PreferencesScreen, EmptyAddressesDisableTheirButtonsAndTheBackgroundSwitchNeverShows)
{
    const auto shipped = MakerLinks::fromResource();
    EXPECT_EQ (shipped.supportMail + shipped.socialPage + shipped.webSite, ""); // the project has none yet
    // Spaces around the address are trimmed before the mailto link is built.
    EXPECT_EQ (
        MakerLinks::parse ("<MAKER_LINKS support_mail=\" a@b.org \" web_site=\"https://b.org/\"/>").supportMailLink(),
        "mailto:a@b.org");
    // A root tag other than the expected one yields empty addresses, as input that is not XML
    // does.
    EXPECT_EQ (MakerLinks::parse ("<OTHER support_mail=\"a@b.org\"/>").supportMail, "");
    EXPECT_EQ (MakerLinks::parse ("not xml").webSite, "");

    PreferencesRig rig (shipped);
    auto& s = rig.screen;
    EXPECT_FALSE (s.getContactButton().isEnabled());
    EXPECT_FALSE (s.getSocialButton().isEnabled());
    EXPECT_FALSE (s.getWebSiteLink().isEnabled());
    // The manual and folder buttons do not depend on the addresses, so they stay enabled.
    EXPECT_TRUE (s.getManualButton().isEnabled());
    EXPECT_TRUE (s.getOpenFolderButton().isEnabled());

    RecordingOpener opener;
    // The casts give the initializer list one element type, since the buttons have different
    // classes.
    for (juce::Button* button :
         { static_cast<juce::Button*> (&s.getContactButton()), static_cast<juce::Button*> (&s.getSocialButton()),
           static_cast<juce::Button*> (&s.getWebSiteLink()) })
        button->triggerClick();
    deliverChanges();
    // Disabled buttons launch nothing; on failure the message lists whatever was launched.
    EXPECT_TRUE (opener.launched.isEmpty()) << opener.launched.joinIntoString ("\n");

    auto& background = rig.get<VornBoolParameter> ("BACKGROUND_ALLOWED");
    // Switching the parameter both ways checks that neither value ever shows children 2 and 3.
    for (bool value : { true, false, true })
    {
        background.setValue (value, true);
        deliverChanges();
        for (auto index : { 2, 3 })
            EXPECT_FALSE (s.getLaidOutChild (index).isVisible()) << s.getLaidOutChild (index).getName();
    }
    // Pinning the count to 19 keeps indexes 2 and 3 meaningful, since adding or removing a child
    // would shift them.
    EXPECT_EQ (s.getNumLaidOutChildren(), 19);
}

TEST (PreferencesScreen, TheMenuButtonsShowTheHardwareAndPreferencesScreens)
{
    FrameRig rig;
    auto& frame = *rig.frame;
    // A child is matched by both its name and its x position; every child matching both is
    // clicked, and a match that is not a button throws.
    auto clickMenu = [&] (const char* name, int x)
    {
        for (auto* child : frame.getChildren())
            if (child->getName() == name && child->getX() == x)
                dynamic_cast<juce::Button&> (*child).triggerClick();
        deliverChanges();
    };

    clickMenu ("playerButtonMenu", 819);
    EXPECT_EQ (frame.getScreen(), VnMainFrame::hardwareScreen);
    auto* hardware = dynamic_cast<VnPreferencesPanel*> (&frame.getScreenComponent (VnMainFrame::hardwareScreen));
    ASSERT_NE (hardware, nullptr);
    EXPECT_TRUE (hardware->isVisible());
    EXPECT_EQ (hardware->getBounds(), juce::Rectangle<int> (0, 114, 1024, 490));

    clickMenu ("aboutButtonMenu", 920);
    EXPECT_EQ (frame.getScreen(), VnMainFrame::preferencesScreen);
    auto* preferences = dynamic_cast<AboutPanel*> (&frame.getScreenComponent (VnMainFrame::preferencesScreen));
    ASSERT_NE (preferences, nullptr);
    EXPECT_TRUE (preferences->isVisible());
    EXPECT_FALSE (hardware->isVisible());
    // The hardware screen keeps its timer running while it is hidden.
    EXPECT_TRUE (hardware->isTimerRunning()); // the poll goes on while another screen shows
}

// A file that is no preset list, or a list of two presets, opens no dialog:
// a warning in the piper's language says why, as a failed export's does.
TEST (PreferencesScreen, AnImportThatCannotBeMadeSaysWhyInThePipersLanguage)
{
    // Alert windows need a display, so the process switches to a virtual one first.
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    PreferencesRig rig;
    WindowAlerts alerts;
    ScratchFolder scratch;
    const auto two = scratch.file ("two.PST"), broken = scratch.file ("broken.PST");
    // The file parses but holds two presets; the next file stops in the middle of a tag.
    ASSERT_TRUE (two.replaceWithText ("<VORN_PRESET_LIST NAME=\"x\"><PRESET NAME=\"p\"/><PRESET NAME=\"q\"/>"
                                      "</VORN_PRESET_LIST>"));
    ASSERT_TRUE (broken.replaceWithText ("<VORN_PRESET_LIST><PRESET"));
    const struct
    {
        const char* language;
        juce::File file;
        const char *title, *why; // the text: the file's path, then why
    } cases[] = {
        { "français", two, "Instrument non importé",
          "\u00a0: la liste contient plus d'un instrument (un instrument exporté est une liste d'un seul)" },
        { "français", broken, "Instrument non importé", "\u00a0: le document est tronqué" },
        { "español", two, "Instrumento no importado",
          ": la lista contiene más de un instrumento (un instrumento exportado es una lista de uno solo)" },
        { "español", broken, "Instrumento no importado", ": el documento está truncado" },
    };
    // The alerts are modal, so the modal manager is where each test finds them.
    auto* modals = juce::ModalComponentManager::getInstance();
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String::fromUTF8 (c.language) + " " + c.file.getFileName());
        GuiModel::setLanguage (c.language);
        rig.click (rig.screen.getImportButton(), c.file);
        EXPECT_FALSE (rig.screen.getSavePreset().isVisible());
        // Exactly one modal must appear; the alert is shown asynchronously, hence the wait.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return modals->getNumModalComponents() == 1; }));
        auto* alert = modals->getModalComponent (0);
        EXPECT_EQ (alert->getName(), juce::String::fromUTF8 (c.title));
        const auto said = textOfAlert (*alert);
        // The text ends with the file's name and then the reason; French puts a no-break space
        // before the colon, Spanish does not.
        EXPECT_TRUE (said.endsWith (c.file.getFileName() + juce::String::fromUTF8 (c.why))) << said;
        // Closing the alert before the next case lets the count of modals return to one rather
        // than grow.
        alert->exitModalState (0);
        deliverChanges();
    }
}
} // namespace cornavox::test
