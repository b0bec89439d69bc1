// The save-preset dialog on the test library (folder "Test" with the user
// preset 1001 "Test Pipes", factory folder "Factory" with the read-only 2001
// "Archive Pipes"), with the alerts recorded and questions answered by script.

#include "ShellFixtures.h"

#include "engine/EngineHandles.h"
#include "engine/PresetLibrary.h"
#include "params/Translation.h"
#include "screens/VornSavePreset.h"
#include "ui/VornTextButton.h"
#include "ui/VornTextEditor.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
// Both parts are translated, so the expected text matches what the dialog records whatever the
// language.
juce::String alert (const char* title, const char* text)
{
    return Translation::translate (title) + ": " + Translation::translate (text);
}

juce::String question (const char* title, const char* text, const char* ok, const char* cancel)
{
    // The result is the alert text followed by " [ok/cancel]" with both button texts translated.
    // shown() builds the recorded side in the same way.
    return alert (title, text) + " [" + Translation::translate (ok) + "/" + Translation::translate (cancel) + "]";
}

/** Warnings, then questions with their buttons, as question () writes them. */
juce::StringArray shown (const RecordedAlerts& alerts)
{
    // Warnings come first. Each question is then paired with the button texts recorded at the same
    // index.
    auto all = alerts.warnings;
    for (int i = 0; i < alerts.questions.size(); ++i)
        all.add (alerts.questions[i] + " [" + alerts.buttons[i] + "]");
    return all;
}

struct SaveRig : GuiEngine
{
    // The dialog is added hidden. prepare() is what shows it.
    SaveRig() { parent.addChildComponent (dialog); }

    PresetLibrary& library() const { return engine->getPresetLibrary(); }
    const EngineHandles& handles() const { return engine->getHandles(); }
    juce::String folderOf (int id) const { return library().getPresetFolderName (id); }

    void click (juce::Button& button)
    {
        button.triggerClick();
        deliverChanges();
    }

    juce::Component parent;
    VornSavePreset dialog { {}, true, parameters(), *engine };
};

/** Types text into an editable combo box's own text field, as a user does:
    the box keeps its selected id, and reports id 0 while the texts differ. */
void typeIntoEditor (juce::ComboBox& box, const juce::String& text)
{
    // The first Label child is taken as the combo box's text field. setText notifies
    // synchronously, so the box reacts before the helper returns. FAIL only leaves this helper.
    for (auto* child : box.getChildren())
        if (auto* field = dynamic_cast<juce::Label*> (child))
            return field->setText (text, juce::sendNotificationSync);
    FAIL() << "the box has no text field";
}

/** A preset list file holding the presets named. */
juce::File writeList (const juce::File& file, const juce::StringArray& names)
{
    // The list is named "Imports", and each name becomes a version-3 preset with one chanter
    // voice. The import test uses lists of one name and of two names.
    juce::String text ("<VORN_PRESET_LIST NAME=\"Imports\">");
    for (auto& name : names)
        text << "<PRESET VERSION=\"3\" NAME=\"" << name << "\"><VOICE ISCHANTER=\"1\"/></PRESET>";
    file.replaceWithText (text + "</VORN_PRESET_LIST>");
    return file;
}

struct SaveCase
{
    const char* description;
    int current; ///< the preset loaded before save as
    bool toggleOnEarlier; ///< the move toggle left on at an earlier save as of 1001
    bool moveOn; ///< the move toggle switched on in this dialog
    const char* name; ///< typed over the proposed name; nullptr keeps it
    int folderId; ///< folder item chosen; 0 keeps the proposed one
    const char* typedFolder; ///< typed into the folder box after that; nullptr types nothing
    bool answer; ///< to every question
    const char* storedIn; ///< folder of the stored (and now current) preset; nullptr: nothing stored
    // This function gives the alerts expected in the order shown() lists them: warnings, then
    // questions.
    std::vector<juce::String> (*alerts)();
    int folders; ///< folder count afterwards
};

std::vector<juce::String> none()
{
    return {};
}
std::vector<juce::String> overwriteQuestion()
{
    return { question ("_Overwrite_confirmation", "_Do_you_want_to_overwrite_the_preset?", "_Overwrite", "_cancel") };
}
std::vector<juce::String> nameInOtherFolder()
{
    return { alert ("_Existing_preset", "_A_preset_with_the_same_name_already_exists_in_other_folder") };
}
std::vector<juce::String> noCopyOfSameName()
{
    return { alert ("_Existing_preset", "_You_can't_make_a_copy_of_a_preset_with_the_same_name") };
}
std::vector<juce::String> needsAName()
{
    // This text is compared as it stands, with no translation.
    return { "Preset not saved: A preset needs a name: nothing was saved." };
}
std::vector<juce::String> deleteQuestion()
{
    return { question ("_deletation_confirmation", "_do_you_want_to_delete_the_preset", "", "") };
}

// Before each case there are two folders, "Test" and "Factory". For example, the hint case types
// "", which leaves the box at its "USER" hint. The preset is then stored in a new "USER" folder,
// so three folders remain.
const SaveCase saveCases[] = {
    { "a copy goes into the current folder", 1001, false, false, nullptr, 0, nullptr, true, "Test", none, 2 },
    { "a typed new folder name makes that folder", 1001, false, false, nullptr, 0, "Fresh", true, "Fresh", none, 3 },
    { "a typed name of an existing folder chooses that folder", 2001, false, false, nullptr, 0, "Test", true, "Test",
      none, 2 },
    { "an empty name stores nothing and says why", 1001, false, false, "", 0, nullptr, true, nullptr, needsAName, 2 },
    { "a folder box left at its hint stores into the folder it names", 1001, false, false, nullptr, 0, "", true, "USER",
      none, 3 },
    { "an existing name in the chosen folder is overwritten after the question", 1001, false, false, "Test Pipes", 0,
      nullptr, true, "Test", overwriteQuestion, 2 },
    { "cancelling the overwrite question stores nothing", 1001, false, false, "Test Pipes", 0, nullptr, false, nullptr,
      overwriteQuestion, 2 },
    { "a name of another folder is refused", 1001, false, false, "Archive Pipes", 0, nullptr, true, nullptr,
      nameInOtherFolder, 2 },
    { "a copy of the same name into another folder is refused", 1001, false, false, "Test Pipes", 2, nullptr, true,
      nullptr, noCopyOfSameName, 2 },
    { "move renames the preset into another folder", 1001, false, true, nullptr, 0, "Moved", true, "Moved",
      deleteQuestion, 3 },
    { "a disabled move toggle left on counts as off", 2001, true, false, nullptr, 0, "Fresh", true, "Fresh", none, 3 },
};

class SavePresetCases : public ::testing::TestWithParam<SaveCase>
{
};
} // namespace

TEST_P (SavePresetCases, StoresWhereTheUserChoseOrNothing)
{
    const auto& c = GetParam();
    SaveRig rig;
    RecordedAlerts alerts;
    alerts.answer = c.answer;
    auto& dialog = rig.dialog;

    // The move toggle is switched on for 1001 and the dialog is cancelled, so the toggle is still
    // on at the next prepare. There 2001 is current, and the toggle must count as off.
    if (c.toggleOnEarlier)
    {
        ASSERT_TRUE (dialog.prepare());
        rig.click (dialog.getMoveToggle());
        rig.click (dialog.getCancelButton());
    }
    rig.engine->loadPresetById (c.current);
    // Marking the preset modified lets the test tell afterwards whether a stored preset was
    // loaded, which clears the mark, or nothing was.
    rig.handles().presetModified.setValue (true, false);
    deliverChanges();
    // The proposed name is the current name plus " CPY", for example "Test Pipes CPY".
    const auto proposed = rig.library().getPresetName (c.current) + " CPY";

    ASSERT_TRUE (dialog.prepare());
    EXPECT_TRUE (dialog.isVisible());
    if (c.moveOn)
        rig.click (dialog.getMoveToggle());
    if (c.name != nullptr)
        dialog.getNameEditor().setText (c.name, false);
    // The folder is selected without notification. The save button then reads the box as it
    // stands.
    if (c.folderId > 0)
        dialog.getFolderBox().setSelectedId (c.folderId, juce::dontSendNotification);
    if (c.typedFolder != nullptr)
        typeIntoEditor (dialog.getFolderBox(), c.typedFolder);
    // The name is read just before Save, so the expectations compare with what was really
    // submitted.
    const auto name = dialog.getNameEditor().getText();
    rig.click (dialog.getSaveButton());

    // The dialog closes on every path, stored, refused or cancelled.
    EXPECT_FALSE (dialog.isVisible()) << "closed whatever the engine did";
    const auto expectedAlerts = c.alerts();
    EXPECT_EQ (shown (alerts), juce::StringArray (expectedAlerts.data(), static_cast<int> (expectedAlerts.size())));
    EXPECT_EQ (rig.library().getNumFolders(), c.folders);

    const int currentId = rig.library().getCurrentId();
    // A stored preset becomes current under the submitted name and in the expected folder.
    // Otherwise 1001 or 2001 stays current and still modified.
    if (c.storedIn != nullptr)
    {
        EXPECT_EQ (rig.library().getPresetName (currentId), name);
        EXPECT_EQ (rig.folderOf (currentId), c.storedIn);
        EXPECT_FALSE (rig.handles().presetModified.getValue()) << "the stored preset was loaded";
    }
    else
    {
        EXPECT_EQ (currentId, c.current);
        EXPECT_TRUE (rig.handles().presetModified.getValue()) << "nothing was loaded";
    }
    // The read-only factory preset must stay in "Factory" in every case.
    EXPECT_EQ (rig.folderOf (rig.library().findPresetId ("Archive Pipes")), "Factory") << "the factory preset stays";
    // After a move, the name "Test Pipes" is still found, and it now belongs to the current
    // preset.
    if (c.moveOn)
        EXPECT_EQ (rig.library().findPresetId ("Test Pipes"), currentId) << "moved, not copied";
    if (c.name == nullptr && !c.moveOn)
        EXPECT_EQ (name, proposed);
}

INSTANTIATE_TEST_SUITE_P (SaveAs, SavePresetCases, ::testing::ValuesIn (saveCases),
                          [] (const auto& info) { return testNameOf (info.param.description); });

TEST (VornSavePreset, ProposesTheCurrentFolderAndACopyNameAndTheToggleRenames)
{
    SaveRig rig;
    auto& dialog = rig.dialog;
    EXPECT_FALSE (dialog.isVisible());
    // The toggle is visible even while the dialog is hidden. Whether it is enabled depends on the
    // current preset.
    EXPECT_TRUE (dialog.getMoveToggle().isVisible());

    struct Expected
    {
        int current, folderId;
        const char* folderText;
        bool toggleEnabled;
    };
    // 1001 lies in "Test", which is item 1, and its toggle is enabled. 2001 lies in the read-only
    // "Factory", which is item 2, and its toggle is disabled.
    for (auto e : { Expected { 1001, 1, "Test", true }, Expected { 2001, 2, "Factory", false } })
    {
        SCOPED_TRACE (e.current);
        rig.engine->loadPresetById (e.current);
        deliverChanges();
        ASSERT_TRUE (dialog.prepare());
        auto& box = dialog.getFolderBox();
        EXPECT_EQ (box.getNumItems(), 2);
        EXPECT_EQ (box.getSelectedId(), e.folderId);
        EXPECT_EQ (box.getText(), e.folderText);
        EXPECT_EQ (dialog.getNameEditor().getText(), rig.library().getPresetName (e.current) + " CPY");
        EXPECT_EQ (dialog.getMoveToggle().isEnabled(), e.toggleEnabled);
        rig.click (dialog.getCancelButton());
        EXPECT_FALSE (dialog.isVisible());
    }

    rig.engine->loadPresetById (1001);
    deliverChanges();
    ASSERT_TRUE (dialog.prepare());
    // Switching the toggle on replaces "Test Pipes CPY" with the preset's own name. Switching it
    // off leaves whatever was typed.
    rig.click (dialog.getMoveToggle());
    EXPECT_EQ (dialog.getNameEditor().getText(), "Test Pipes") << "switched on: the name itself";
    dialog.getNameEditor().setText ("Typed", false);
    rig.click (dialog.getMoveToggle());
    EXPECT_EQ (dialog.getNameEditor().getText(), "Typed") << "switched off: unchanged";
    rig.click (dialog.getCancelButton());
    // Cancel loads nothing, so 1001 stays current.
    EXPECT_EQ (rig.library().getCurrentId(), 1001);
}

TEST (VornSavePreset, ImportPreselectsTheFolderOfAStoredNameOrTheHintedOneAndRefusesSeveralPresets)
{
    SaveRig rig;
    RecordedAlerts alerts;
    auto& dialog = rig.dialog;
    ScratchFolder scratch;

    const auto two = writeList (scratch.file ("two.PST"), { "One", "Two" });
    dialog.setImportFile (two.getFullPathName());
    // A list of two presets is refused at prepare. The dialog stays hidden, and the warning names
    // the file.
    EXPECT_FALSE (dialog.prepare());
    EXPECT_FALSE (dialog.isVisible());
    const auto why = ": more than one preset in the list (an exported preset is a list of one)";
    EXPECT_EQ (shown (alerts), juce::StringArray ("Preset not imported: " + two.getFullPathName() + why));
    alerts.warnings.clear();

    dialog.setImportFile (writeList (scratch.file ("known.PST"), { "Archive Pipes" }).getFullPathName());
    ASSERT_TRUE (dialog.prepare());
    // A known name preselects the folder holding it, "Factory" as item 2. Its move toggle is
    // disabled, as for the factory preset itself.
    EXPECT_EQ (dialog.getFolderBox().getSelectedId(), 2);
    EXPECT_EQ (dialog.getNameEditor().getText(), "Archive Pipes");
    EXPECT_FALSE (dialog.getMoveToggle().isEnabled());
    rig.click (dialog.getCancelButton());

    dialog.setImportFile (writeList (scratch.file ("new.PST"), { "Imported" }).getFullPathName());
    ASSERT_TRUE (dialog.prepare());
    // An unknown name selects no folder, and the box shows only its "USER" hint. Saving like that
    // still stores the preset into a folder named "USER".
    EXPECT_EQ (dialog.getFolderBox().getSelectedId(), 0);
    EXPECT_EQ (dialog.getFolderBox().getText(), "") << "\"USER\" is only the hint";
    EXPECT_EQ (dialog.getFolderBox().getTextWhenNothingSelected(), "USER");
    rig.click (dialog.getSaveButton());
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (rig.folderOf (rig.library().findPresetId ("Imported")), "USER") << "stored where the hint said";
    EXPECT_EQ (shown (alerts), juce::StringArray());

    // The next one left at the hint joins that folder rather than making a second of its name.
    dialog.setImportFile (writeList (scratch.file ("next.PST"), { "Imported too" }).getFullPathName());
    ASSERT_TRUE (dialog.prepare());
    EXPECT_EQ (dialog.getFolderBox().getText(), "");
    rig.click (dialog.getSaveButton());
    EXPECT_EQ (rig.folderOf (rig.library().findPresetId ("Imported too")), "USER");
    // Test, Factory and USER make three folders, so the second import joined USER instead of
    // adding a fourth.
    EXPECT_EQ (rig.library().getNumFolders(), 3);
    EXPECT_EQ (shown (alerts), juce::StringArray());
}
} // namespace cornavox::test
