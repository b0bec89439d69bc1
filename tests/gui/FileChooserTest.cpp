// The file chooser dialog run modally, its questions answered from inside
// the loop; and the one call through which screens choose a file.

#include "GuiFixtures.h"
#include "ModalScript.h"
#include "SmokeHarness.h"

#include "params/Translation.h"
#include "ui/AlertText.h"
#include "ui/FileChoice.h"
#include "ui/VornFileBrowser.h"
#include "ui/VornFileChooserDialogBox.h"
#include "ui/WindowAlerts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace cornavox::test
{
namespace
{
/** The box of a save or open dialog over a screen-sized parent, on a
    browser in a scratch folder, as FileChoice lays it out. */
struct FileDialogRig
{
    // Drives VornFileChooserDialogBox modally, with ModalScript steps that each pair a condition
    // (the box, or an alert over it, is in front) with an action run from inside the modal loop.
    // FileDialogRig builds a browser on a scratch folder and the box over a 1024x498 parent, as
    // FileChoice lays it out. Alerts answered through the rig are recorded, so tests can count
    // them and read their text. The cases cover the overwrite question, Return and Escape, when OK
    // may take a name, and New Folder. The last two tests check FileChoice::choose's start folder,
    // where it places the dialog and the extension it adds.
    FileDialogRig (bool save, bool warn, const juce::String& extension = {})
        : browser (juce::FileBrowserComponent::canSelectFiles
                       | (save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode),
                   scratch.folder(), &filter, nullptr)
        , box ("Title", "Instructions", browser, warn, extension)
    {
        // The box fills the parent's local bounds, the same placement that FileChoice is checked
        // for giving.
        screen.setBounds (0, 0, 1024, 498);
        screen.addAndMakeVisible (box);
        box.setBounds (screen.getLocalBounds());
    }

    // True only while runModal's loop is running and no alert sits over the box, so steps that
    // wait on it cannot fire into an alert.
    bool boxInFront() const { return juce::Component::getCurrentlyModalComponent() == &box; }

    /** A step: when the box is in front, type name into the browser. */
    ModalScript::Step type (const juce::String& name)
    {
        // The name is captured by value because the step runs later, inside the modal loop, after
        // type has returned.
        return { [this] { return boxInFront(); }, [this, name] { browser.setFileName (name); } };
    }
    ModalScript::Step click (juce::Button& button)
    {
        // The button is captured by reference, so it must outlive the script; every button used
        // here belongs to the box's content inside the rig.
        return { [this] { return boxInFront(); }, [&button] { button.triggerClick(); } };
    }
    ModalScript::Step press (int keyCode)
    {
        // Calls keyPressed directly with the key code, so Return and Escape reach the box without
        // any keyboard focus.
        return { [this] { return boxInFront(); }, [this, keyCode] { box.keyPressed (juce::KeyPress (keyCode)); } };
    }
    /** A step: answers the alert in front with the button of that label,
        remembering its title and message. */
    ModalScript::Step answer (const char* buttonLabel)
    {
        // Waits for any alert at all; which alert it is, is left to the order of the steps.
        return { [] { return alertInFront() != nullptr; },
                 [this, buttonLabel]
                 {
                     auto* alert = alertInFront();
                     // "title. message": the framework's own alerts hold
                     // their message, ours lay it out in a component.
                     const auto text = textOfAlert (*alert);
                     // Entries are added in the order the alerts were answered, so alerts[0] is
                     // the first question asked.
                     alerts.add (text.isEmpty() ? alert->getDescription() : alert->getName() + ". " + text);
                     // The label is a translation key, translated here so that the step matches
                     // the button in whatever language the model is set to.
                     alert->triggerButtonClick (Translation::translate (buttonLabel));
                 } };
    }

    // Declared before browser and box because members are built in declaration order and the
    // constructor hands scratch.folder() and &filter to the browser, and the browser to the box.
    ScratchFolder scratch;
    juce::WildcardFileFilter filter { "*.PST", "*.*", "Vn Preset files" };
    VornFileBrowser browser;
    juce::Component screen;
    VornFileChooserDialogBox box;
    juce::StringArray alerts;
};
} // namespace

TEST (VornFileChooserDialogBox, AsksAboutTheFileWithItsExtensionBeforeOverwriting)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    GuiModel model;
    WindowAlerts windowAlerts;

    // The expected extension is ".PST". For example, typing "take" over an existing take.PST asks
    // the question, and answering Overwrite accepts take.PST. "take.pst" typed over take.pst keeps
    // its own case with no extension added. "fresh" needs no question and becomes fresh.PST.
    const struct
    {
        const char* description;
        const char* existing; // a file made beforehand, or nullptr
        bool warn;
        const char* typed;
        const char* answer; // the question's button, or nullptr when none is expected
        bool accepted;
        const char* chosen;
    } cases[] = {
        { "existing with the extension, typed without", "take.PST", true, "take", "_Overwrite", true, "take.PST" },
        { "typed with the extension in another case", "take.pst", true, "take.pst", "_Overwrite", true, "take.pst" },
        { "a new name", "take.PST", true, "fresh", nullptr, true, "fresh.PST" },
        { "no warning asked for", "take.PST", false, "take", nullptr, true, "take.PST" },
        { "the question cancelled, then the dialog", "take.PST", true, "take", "_cancel", false, "" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // A new rig each pass gives a new scratch folder, so a file made for one case cannot show
        // up in the next.
        FileDialogRig rig (true, c.warn, ".PST");
        if (c.existing != nullptr)
            ASSERT_TRUE (rig.scratch.file (c.existing).replaceWithText ("kept"));

        // Steps run in order: type, click OK, then answer the question if one is expected, then
        // cancel the dialog if it must stay open.
        std::vector<ModalScript::Step> steps { rig.type (c.typed), rig.click (rig.box.getContent().okButton) };
        if (c.answer != nullptr)
            steps.push_back (rig.answer (c.answer));
        if (!c.accepted) // the dialog stays open: cancel it
            steps.push_back (rig.click (rig.box.getContent().cancelButton));
        ModalScript script (std::move (steps));

        // runModal returns true only when a file was accepted.
        EXPECT_EQ (rig.box.runModal(), c.accepted);
        EXPECT_TRUE (script.finished());
        EXPECT_EQ (rig.alerts.size(), c.answer != nullptr ? 1 : 0);
        if (c.answer != nullptr)
            EXPECT_TRUE (
                rig.alerts[0].contains (rig.scratch.file (c.chosen[0] ? c.chosen : c.existing).getFullPathName()))
                << rig.alerts[0];
        // Without acceptance the box must report the default juce::File rather than the name
        // typed.
        EXPECT_EQ (rig.box.getChosenFile(), c.accepted ? rig.scratch.file (c.chosen) : juce::File());
        EXPECT_FALSE (rig.box.isVisible());
        EXPECT_EQ (rig.box.getNumChildComponents(), 0) << "emptied after the loop";
        if (c.existing != nullptr)
            EXPECT_EQ (rig.scratch.file (c.existing).loadFileAsString(), "kept") << "the box writes nothing";
    }
}

// A file at the end of a path of 4,000 characters (a deep folder): the
// question shortens the folders in their middle, and the file's name, whole
// whenever the line has room for it, and the question itself show within the
// alert, in each language.
TEST (VornFileChooserDialogBox, TheOverwriteQuestionShowsTheFilesNameAndTheQuestionWhateverThePathsLength)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    GuiModel model;
    WindowAlerts windowAlerts;
    // The primary display's user area is the bound that the alert must fit inside.
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const juce::String longName (
        "The Battle of the Somme retreat march arranged for the practice chanter second part slow");

    const struct
    {
        const char *language, *question;
        juce::String name; // without the extension
    } cases[] = {
        { "english", "Are you sure you want to overwrite it?", "take" },
        { "français", "Voulez-vous vraiment l'écraser\u00a0?", "take" },
        { "español", "¿Seguro que quieres sobrescribirlo?", "take" },
        { "english", "Are you sure you want to overwrite it?", longName },
        { "français", "Voulez-vous vraiment l'écraser\u00a0?", longName },
        { "español", "¿Seguro que quieres sobrescribirlo?", longName },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE ((juce::String::fromUTF8 (c.language) + ", " + c.name).toStdString());
        // Set before the rig is built, so the question and its buttons come up in this case's
        // language.
        GuiModel::setLanguage (c.language);
        FileDialogRig rig (true, true, ".WAV");
        auto deep = rig.scratch.folder();
        // Nests the same folder name until the path reaches 3880 characters. With the file's name
        // and ".WAV" added, the full path goes past that, which the check below insists on.
        while (deep.getFullPathName().length() < 3880)
            deep = deep.getChildFile ("Lessons of the glen, recorded on the practice chanter");
        ASSERT_TRUE (deep.createDirectory().wasOk());
        const auto take = deep.getChildFile (c.name + ".WAV");
        ASSERT_TRUE (take.replaceWithText ("kept"));
        ASSERT_GT (take.getFullPathName().length(), 3880);

        juce::String title, said;
        bool fits = false;
        // The three steps are: inside the box, root the browser at the deep folder and press OK,
        // which raises the question; inside the alert, record it and cancel; then cancel the
        // dialog, which stays open.
        ModalScript script ({ { [&] { return rig.boxInFront(); },
                                [&]
                                {
                                    // The rig's browser was rooted at the top of the scratch
                                    // folder, so it is moved to the deep folder for the typed name
                                    // to land there.
                                    rig.browser.setRoot (deep);
                                    rig.browser.setFileName (c.name);
                                    rig.box.getContent().okButton.triggerClick();
                                } },
                              { [] { return alertInFront() != nullptr; },
                                [&]
                                {
                                    auto* alert = alertInFront();
                                    title = alert->getName();
                                    said = textOfAlert (*alert);
                                    // The alert must lie on the screen, each child must lie within
                                    // the alert, and each AlertText must show all of its text.
                                    fits = screen.contains (alert->getScreenBounds());
                                    for (auto* child : alert->getChildren())
                                    {
                                        fits = fits && alert->getLocalBounds().contains (child->getBoundsInParent());
                                        if (auto* text = dynamic_cast<AlertText*> (child))
                                            fits = fits && text->showsAll();
                                    }
                                    // Snapshots only the long name cases. Each is named by the
                                    // language's first two characters, so "français" gives
                                    // overwrite-question-fr.png.
                                    if (c.name == longName)
                                        keepForReview (snapshotOf (*alert),
                                                       "overwrite-question-"
                                                           + juce::String::fromUTF8 (c.language).substring (0, 2)
                                                           + ".png");
                                    // Cancelling the question leaves the dialog open, which the
                                    // third step then cancels.
                                    alert->triggerButtonClick (Translation::translate ("_cancel"));
                                } },
                              rig.click (rig.box.getContent().cancelButton) });
        EXPECT_FALSE (rig.box.runModal()) << "the question was cancelled, then the dialog";
        EXPECT_TRUE (script.finished());

        EXPECT_EQ (title, Translation::translate ("_file_already_exists"));
        // The question must close the text on its own line; the last 200 characters are printed on
        // failure.
        EXPECT_TRUE (said.endsWith ("\n" + juce::String::fromUTF8 (c.question))) << said.getLastCharacters (200);
        // The path is the text between the first and last line breaks, that is, the lines between
        // the title line and the question.
        const auto path = said.fromFirstOccurrenceOf ("\n", false, false).upToLastOccurrenceOf ("\n", false, false);
        // The path's start and its end around one ellipsis, in the folders.
        const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
        const auto start = path.upToFirstOccurrenceOf (ellipsis, false, false);
        // fromFirstOccurrenceOf gives an empty string when there is no ellipsis, so a path shown
        // unshortened fails the check that end is not empty.
        const auto end = path.fromFirstOccurrenceOf (ellipsis, false, false);
        EXPECT_TRUE (end.endsWith ("/" + take.getFileName())) << "the file's name whole: " << path;
        // start as a prefix and end as a suffix of the real path means only folders in the middle
        // were dropped.
        EXPECT_TRUE (start.isNotEmpty() && take.getFullPathName().startsWith (start)) << path;
        EXPECT_TRUE (end.isNotEmpty() && take.getFullPathName().endsWith (end)) << path;
        EXPECT_TRUE (fits) << "the whole question shows within the alert, the alert within the screen";
        EXPECT_EQ (take.loadFileAsString(), "kept");
    }
}

TEST (VornFileChooserDialogBox, ReturnAcceptsWhenOkIsEnabledEscapeCancels)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    GuiModel model;

    {
        // Open mode with no file yet: OK disabled, Return does nothing.
        FileDialogRig rig (false, false);
        ASSERT_TRUE (rig.scratch.file ("tune.PST").replaceWithText ("x"));
        // The file was written after the browser was built, so the listing is refreshed for the
        // browser to see tune.PST.
        rig.browser.refresh();
        EXPECT_FALSE (rig.box.getContent().newFolderButton.isVisible()) << "open mode";
        // The first Return must leave the dialog open, since missing.PST does not exist; otherwise
        // the script would not reach its last step. The second Return accepts tune.PST.
        ModalScript script ({ rig.type ("missing.PST"), rig.press (juce::KeyPress::returnKey), rig.type ("tune.PST"),
                              rig.press (juce::KeyPress::returnKey) });
        EXPECT_TRUE (rig.box.runModal());
        EXPECT_EQ (rig.box.getChosenFile(), rig.scratch.file ("tune.PST"));
    }
    {
        FileDialogRig rig (true, true, ".PST");
        EXPECT_TRUE (rig.box.getContent().newFolderButton.isVisible()) << "save mode in an existing folder";
        // Escape cancels even with a name typed, leaving no chosen file.
        ModalScript script ({ rig.type ("take"), rig.press (juce::KeyPress::escapeKey) });
        EXPECT_FALSE (rig.box.runModal());
        EXPECT_EQ (rig.box.getChosenFile(), juce::File());
    }
}

TEST (VornFileChooserDialogBox, OkTakesOnlyAFileInAFolderThatStands)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    GuiModel model;

    const struct
    {
        const char* description;
        bool save;
        const char* typed; // after "take"
        bool folderGone; // removed while the dialog is open
        // Save mode takes only a plain name, and open mode only an existing file, and both only
        // while the scratch folder still exists.
        const char* chosen; // nullptr: OK stays disabled
    } cases[] = {
        { "a name", true, "take", false, "take.PST" },
        { "the name box emptied", true, "", false, nullptr },
        { "a folder's name", true, "sub", false, nullptr },
        { "the parent folder", true, "..", false, nullptr },
        { "a name, the folder gone", true, "take", true, nullptr },
        { "the name box emptied, the folder gone", true, "", true, nullptr },
        { "a file to open", false, "tune.PST", false, "tune.PST" },
        { "no such file to open", false, "take.PST", false, nullptr },
        { "a file to open, the folder gone", false, "tune.PST", true, nullptr },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        FileDialogRig rig (c.save, true, ".PST");
        ASSERT_TRUE (rig.scratch.file ("sub").createDirectory());
        ASSERT_TRUE (rig.scratch.file ("tune.PST").replaceWithText ("x"));
        // Deletes the scratch folder with sub and tune.PST in it, before any name is typed.
        if (c.folderGone)
            ASSERT_TRUE (rig.scratch.folder().deleteRecursively());
        // Always types "take" first, so the emptied cases go from a name to none, and changes are
        // delivered after each name before OK's state is read.
        for (auto* name : { "take", c.typed })
        {
            rig.browser.setFileName (name);
            deliverChanges();
        }
        // OK is enabled exactly in the cases that choose a file.
        EXPECT_EQ (rig.box.getContent().okButton.isEnabled(), c.chosen != nullptr);

        // Return takes what OK would, and nothing while it is disabled.
        std::vector<ModalScript::Step> steps { rig.press (juce::KeyPress::returnKey) };
        if (c.chosen == nullptr)
            steps.push_back (rig.click (rig.box.getContent().cancelButton));
        ModalScript script (std::move (steps));
        EXPECT_EQ (rig.box.runModal(), c.chosen != nullptr);
        EXPECT_TRUE (script.finished());
        EXPECT_EQ (rig.box.getChosenFile().getFullPathName(),
                   c.chosen != nullptr ? rig.scratch.file (c.chosen).getFullPathName() : "");
    }

    // A folder removed once a name was typed: OK takes nothing, and says so by going disabled.
    FileDialogRig rig (true, false, ".PST");
    rig.browser.setFileName ("take");
    deliverChanges();
    ASSERT_TRUE (rig.box.getContent().okButton.isEnabled());
    ModalScript script ({ { [&] { return rig.boxInFront(); },
                            [&]
                            {
                                rig.scratch.folder().deleteRecursively();
                                rig.box.getContent().okButton.triggerClick();
                            } },
                          rig.click (rig.box.getContent().cancelButton) });
    EXPECT_FALSE (rig.box.runModal());
    EXPECT_TRUE (script.finished());
    EXPECT_EQ (rig.box.getChosenFile().getFullPathName(), "");
    // The failed OK must also leave the button disabled.
    EXPECT_FALSE (rig.box.getContent().okButton.isEnabled());
}

TEST (VornFileChooserDialogBox, NewFolderTakesTheLegalFormOfItsName)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    GuiModel model;

    const struct
    {
        // Only characters legal in a name are kept, so "take/2:b" becomes "take2b", and "?*|"
        // leaves nothing, so no folder is made. ".." is refused with a warning.
        const char* typed;
        const char* created; // nullptr: none
        bool warned;
    } cases[] = {
        { "take/2:b", "take2b", false },
        { "?*|", nullptr, false }, // nothing legal: nothing happens
        { "..", nullptr, true }, // would name the parent
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        FileDialogRig rig (true, true, ".PST");
        // Steps: press New Folder, type into the alert's "Folder Name" editor, then answer Create;
        // the typing step records nothing.
        std::vector<ModalScript::Step> steps {
            rig.click (rig.box.getContent().newFolderButton),
            { [] { return alertInFront() != nullptr; },
              [&] { alertInFront()->getTextEditor ("Folder Name")->setText (c.typed); } },
            rig.answer ("_create_folder"),
        };
        if (c.warned)
            steps.push_back (rig.answer ("_ok"));
        // Creating a folder never closes the dialog, so it is cancelled at the end of every case.
        steps.push_back (rig.click (rig.box.getContent().cancelButton)); // the dialog stayed open
        ModalScript script (std::move (steps));
        EXPECT_FALSE (rig.box.runModal());
        EXPECT_TRUE (script.finished());

        juce::Array<juce::File> folders;
        rig.scratch.folder().findChildFiles (folders, juce::File::findDirectories, false);
        EXPECT_EQ (folders.size(), c.created != nullptr ? 1 : 0);
        if (c.created != nullptr)
            EXPECT_TRUE (rig.scratch.file (c.created).isDirectory());
        // One alert recorded for the name prompt, two when a warning follows it.
        EXPECT_EQ (rig.alerts.size(), c.warned ? 2 : 1);
    }
}
} // namespace cornavox::test

namespace cornavox::test
{
TEST (FileChoice, OpensInTheDocumentsFolderWhenNothingIsRememberedWithOkWaitingForAName)
{
    // Started from a folder whose name is not UTF-8, as a terminal in an
    // unpacked Windows archive is: the framework would open in it as it names
    // it, a folder that does not exist, with OK taking its name.
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    GuiModel model;
    const UserHome user;
    // Documents under the user's home is where the dialog must open when no start folder is given.
    ASSERT_TRUE (user.file ("Documents").createDirectory());
    const auto odd = user.scratch.folder().getFullPathName().toStdString() + "/caf\xe9";
    // Made with ::mkdir on the raw bytes rather than through juce::String, so the name on disk
    // keeps its byte that is not valid UTF-8.
    ASSERT_EQ (::mkdir (odd.c_str(), 0755), 0);
    const WorkingDirectory inOdd (odd);
    // The test proves nothing unless the process really runs from the odd folder, hence the
    // assertion.
    ASSERT_TRUE (inOdd.changed);
    juce::Component screen;
    screen.setBounds (0, 0, 1024, 498);

    // No start is set, so the dialog must choose its own folder.
    FileChoice::Request request; // as the export of the program-change list asks with nothing remembered
    request.titleLabel = "_pc_list_export";
    request.instructionsLabel = "_please_enter_the_file_name_you_want_to_export_to";
    request.filePatterns = "*.CSV";
    request.description = "Vn PC list files";
    request.save = true;
    request.extension = ".CSV";

    juce::File root;
    // Starts true so that the test passes only if the box reported OK disabled.
    bool okEnabled = true;
    // Looked up each time, since the box exists only while choose runs its modal loop.
    auto box = [] { return dynamic_cast<VornFileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()); };
    ModalScript script ({ { [&] { return box() != nullptr; },
                            [&]
                            {
                                // Records the browser's root and OK's state before cancelling,
                                // since both are gone once the loop ends.
                                root = box()->getContent().browser.getRoot();
                                okEnabled = box()->getContent().okButton.isEnabled();
                                box()->getContent().cancelButton.triggerClick();
                            } } });
    EXPECT_EQ (FileChoice::choose (screen, request), std::nullopt);
    EXPECT_TRUE (script.finished());
    EXPECT_EQ (root.getFullPathName(), user.file ("Documents").getFullPathName());
    EXPECT_FALSE (okEnabled);
}

TEST (FileChoice, LaysTheDialogOverTheScreenAndGivesTheFileWithItsExtension)
{
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    GuiModel model;
    ScratchFolder scratch;
    juce::Component screen;
    screen.setBounds (0, 0, 1024, 498);

    FileChoice::Request request;
    request.titleLabel = "_export_preset";
    request.instructionsLabel = "_please_enter_the_file_name_you_want_to_export_to";
    request.filePatterns = "*.PST";
    request.description = "Vn Preset files";
    // Starts in the scratch folder, so an accepted name lands there.
    request.start = scratch.folder();
    request.save = true;
    request.extension = ".PST";

    // Runs once accepting and once cancelling, with the same request.
    for (bool accept : { true, false })
    {
        SCOPED_TRACE (accept ? "accepted" : "cancelled");
        juce::String name;
        juce::Rectangle<int> bounds;
        auto box
            = [] { return dynamic_cast<VornFileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()); };
        std::vector<ModalScript::Step> steps {
            { [&] { return box() != nullptr; },
              [&]
              {
                  name = box()->getName();
                  bounds = box()->getBoundsInParent();
                  EXPECT_EQ (box()->getParentComponent(), &screen);
                  // Typed without the extension: an accepted choose must give back mine.PST.
                  box()->getContent().browser.setFileName ("mine");
                  (accept ? box()->getContent().okButton : box()->getContent().cancelButton).triggerClick();
              } }
        };
        ModalScript script (std::move (steps));
        const auto chosen = FileChoice::choose (screen, request);
        EXPECT_TRUE (script.finished());
        EXPECT_EQ (name, Translation::translate ("_export_preset"));
        // The dialog fills the screen it was shown over.
        EXPECT_EQ (bounds, screen.getLocalBounds());
        EXPECT_EQ (chosen, accept ? std::optional<juce::File> (scratch.file ("mine.PST")) : std::nullopt);
        // The dialog is removed from the screen whether it was accepted or cancelled.
        EXPECT_EQ (screen.getNumChildComponents(), 0) << "the dialog is gone";
    }
}
} // namespace cornavox::test
