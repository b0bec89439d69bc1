// The player and recorder screen: a tune opened through it fills the
// comments and enables rewind, the save-recording button follows the
// temporary practice recording, a recording is kept under the name the file
// chooser asked about, and a WAV target chosen again still reaches the engine.

#include "ModalScript.h"
#include "ShellFixtures.h"
#include "SmokeHarness.h"

#include "core/SoundFixtures.h"
#include "engine/EngineRecorder.h"
#include "params/Translation.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "screens/AabcConverterPanel.h"
#include "screens/SimplePlayerPanel.h"
#include "tunes/BWWReader.h"
#include "ui/FileChoice.h"
#include "ui/VornFileChooserDialogBox.h"
#include "ui/VornImageButton.h"
#include "ui/VornLookAndFeel.h"
#include "ui/WindowAlerts.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace cornavox::test
{
namespace
{
// A short BWW tune. The test expects the comments box to hold its second and third quoted texts,
// each ending in a newline, but not the first (the one tagged T); the third text has no closing
// quote and still appears.
const char* const marchWithComments = "Bagpipe Music Writer Gold:1.0\n"
                                      "\"Scotland's Pride\",(T,L,0,0,Times New Roman,16,700,0,0,18,0,0,0)\n"
                                      "\"March\",(Y,C,0,0,Times New Roman,14,400,0,0,18,0,0,0)\n"
                                      "\"Arr. by nobody\n"
                                      "& LA_4 B_4\n";

// The main frame showing the player screen, plus a scratch folder for tunes and recorded alerts,
// all living as long as the rig.
struct PlayerRig : FrameRig
{
    PlayerRig()
    {
        frame->setScreen (VnMainFrame::playerScreen);
        // Pending changes are delivered so the screen has taken in the parameters before any test
        // reads its buttons.
        deliverChanges();
    }

    SimplePlayerPanel& screen() const
    {
        // The cast to a reference throws std::bad_cast instead of returning null if that screen is
        // not a SimplePlayerPanel.
        return dynamic_cast<SimplePlayerPanel&> (frame->getScreenComponent (VnMainFrame::playerScreen));
    }

    BWWReader& player() const { return engine->getTunePlayer(); }

    void click (juce::Button& button) const
    {
        button.triggerClick();
        // Delivering after the click lets the parameter changes the click caused reach the screen
        // before the caller checks its state.
        deliverChanges();
    }

    /** A practice recording just made: "tempo.MID" held by the player. */
    juce::File makeTemporaryRecording() const
    {
        const auto file = engine->getRecorder().getTemporaryRecordingFile();
        writeMidiTune (file, 4);
        // The player loading the file is what the save button follows: a later test loads another
        // tune and finds save disabled again.
        player().loadTuneFile (file.getFullPathName());
        deliverChanges();
        return file;
    }

    ScratchFolder scratch;
    // Collects warnings, questions and alert messages instead of showing windows; its answer field
    // decides the overwrite question.
    RecordedAlerts alerts;
};
} // namespace

TEST (PlayerScreen, ABuiltScreenShowsNeitherRewindNorSaveNorTheAbcDialog)
{
    PlayerRig rig;
    auto& screen = rig.screen();
    EXPECT_EQ (screen.getBounds(), juce::Rectangle<int> (0, 114, 1024, 490));
    EXPECT_FALSE (screen.getRewindButton().isEnabled());
    EXPECT_FALSE (screen.getSaveRecordingButton().isEnabled());
    // The ABC button is hidden on a freshly built screen, and so is the dialog it would open.
    EXPECT_FALSE (screen.getAbcButton().isVisible());
    EXPECT_FALSE (screen.getAbcDialog().isVisible());
    EXPECT_EQ (screen.getAbcDialog().getBounds(), juce::Rectangle<int> (0, 0, 1024, 488));
    EXPECT_EQ (screen.getComments().getText(), "");
    // The titles are created last and lie above everything else.
    EXPECT_EQ (screen.getChild (SimplePlayerPanel::numChildren).getName(), "audioRecorderTitle");
    // The title is child numChildren by the screen's own numbering but sits at index numChildren -
    // 1 in the component list, the last slot, so it is painted above the rest.
    EXPECT_EQ (screen.getIndexOfChildComponent (&screen.getChild (SimplePlayerPanel::numChildren)),
               SimplePlayerPanel::numChildren - 1);
}

TEST (PlayerScreen, AGoodTuneFillsTheCommentsAndEnablesRewindABrokenOneLeavesBoth)
{
    PlayerRig rig;
    ASSERT_TRUE (rig.scratch.file ("march.bww").replaceWithText (marchWithComments));
    ASSERT_TRUE (rig.scratch.file ("broken.mid").replaceWithText ("not a MIDI file"));
    writeMidiTune (rig.scratch.file ("reel.mid"), 4);

    // Steps run in order, so each depends on the last: a broken file leaves the previous tune's
    // comments and rewind as they were, while a MIDI tune empties the comments.
    const struct
    {
        const char* file;
        const char* comments; // a MIDI tune has none
        bool rewind;
    } steps[] = {
        { "broken.mid", "", false },
        { "march.bww", "March\nArr. by nobody\n", true },
        { "broken.mid", "March\nArr. by nobody\n", true },
        { "reel.mid", "", true },
        { "march.bww", "March\nArr. by nobody\n", true }, // filled afresh, not added to
    };
    auto& screen = rig.screen();
    // Where each file browser started, one entry per step.
    juce::StringArray startedIn;
    for (auto& step : steps)
    {
        SCOPED_TRACE (step.file);
        // The script stands in for the user for the life of this iteration: it checks that the
        // request is shown over the screen with these label keys, then picks the step's file.
        FileChoice::Script user (
            [&] (juce::Component& over, const FileChoice::Request& asked)
            {
                EXPECT_EQ (&over, &screen);
                EXPECT_EQ (asked.titleLabel, "_mid_and_bww_file_selection");
                EXPECT_EQ (asked.instructionsLabel, "_please_select_the_file_to_play");
                EXPECT_EQ (asked.filePatterns, "*.mid;*.bww");
                EXPECT_FALSE (asked.save);
                startedIn.add (asked.start.getFullPathName());
                return std::optional<juce::File> (rig.scratch.file (step.file));
            });
        rig.click (screen.getOpenButton());
        // Only broken.mid fails to load; the other names here are valid files.
        EXPECT_EQ (rig.player().lastLoadSucceeded(), juce::String (step.file) != "broken.mid");
        EXPECT_EQ (screen.getComments().getText(), step.comments);
        EXPECT_EQ (screen.getRewindButton().isEnabled(), step.rewind);
    }
    // One warning for each of the two broken.mid steps.
    EXPECT_EQ (rig.alerts.warnings.size(), 2);
    // The first browser starts where the framework starts without a file;
    // later ones in the folder of the last tune.
    EXPECT_EQ (startedIn[0], "");
    EXPECT_EQ (startedIn[1], rig.scratch.folder().getFullPathName());

    // A cancel loads nothing; rewind stops the tune and returns to its start.
    FileChoice::Script cancelling ([] (juce::Component&, const FileChoice::Request&) { return std::nullopt; });
    rig.click (screen.getOpenButton());
    // The cancel leaves the last loaded tune as the remembered file.
    EXPECT_EQ (rig.parameters().getStringValue ("PLAYER_LAST_FILE"), rig.scratch.file ("march.bww").getFullPathName());
    rig.get<VornBoolParameter> ("PLAYER_ISPLAYING").setValue (true, false);
    rig.click (screen.getRewindButton());
    EXPECT_FALSE (rig.get<VornBoolParameter> ("PLAYER_ISPLAYING").getValue());
}

// A named pipe chosen in the open dialog is said to be one, as every reader
// says it, and is never waited on: it is no broken tune.
TEST (PlayerScreen, ATuneThatIsANamedPipeIsSaidToBeOne)
{
    PlayerRig rig;
    for (const char* name : { "pipe.bww", "pipe.mid" })
    {
        SCOPED_TRACE (name);
        const auto pipe = rig.scratch.file (name);
        // Opening a FIFO for reading with no writer would block, so finishing at all shows the
        // loader never waits on it.
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
        // Cleared each time so the count below is for this pipe alone.
        rig.alerts.warnings.clear();
        FileChoice::Script user ([&] (juce::Component&, const FileChoice::Request&)
                                 { return std::optional<juce::File> (pipe); });
        rig.click (rig.screen().getOpenButton());
        EXPECT_FALSE (rig.player().lastLoadSucceeded());
        ASSERT_EQ (rig.alerts.warnings.size(), 1);
        const auto& said = rig.alerts.warnings[0];
        // The message names the full path and says what the file is, not that it is corrupted.
        EXPECT_TRUE (said.contains (pipe.getFullPathName() + ": a named pipe, not a regular file")) << said;
        EXPECT_FALSE (said.contains ("corrupted")) << said;
    }
}

// A tune that cannot be read is said in the piper's language, in the alert
// window the program shows (a picture of each kept for review), its name
// whole whatever it holds: "Lesson: it is hard.mid" holds the words a
// message of ours puts after a name.
TEST (PlayerScreen, ATuneThatCannotBeReadIsSaidInTheInterfacesLanguage)
{
    // Real alert windows are drawn and captured from the screen in this test, so it needs a
    // display.
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    PlayerRig rig;
    // A name with an accented letter, kept whole through every message; its content is a BWW
    // header and nothing else.
    const auto empty = rig.scratch.file (juce::String::fromUTF8 ("Marche é.bww"));
    ASSERT_TRUE (empty.replaceWithText ("Bagpipe Music Writer Gold:1.0\n"));
    const auto pipe = rig.scratch.file ("pipe.mid");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    // A colon inside the name, so the expected text checks that the name is not cut at the colon.
    const auto lesson = rig.scratch.file ("Lesson: it is hard.mid");
    ASSERT_TRUE (lesson.replaceWithText ("not a MIDI file"));
    // Messages are captured once and shown again under each language, so the translation happens
    // when an alert is shown, not when the load fails.
    std::vector<Message> titles, texts;
    for (auto& tune : { empty, pipe, lesson })
    {
        FileChoice::Script user ([&] (juce::Component&, const FileChoice::Request&)
                                 { return std::optional<juce::File> (tune); });
        rig.click (rig.screen().getOpenButton());
        // Each failed open gives exactly one alert title.
        ASSERT_EQ (rig.alerts.titleMessages.size(), 1u);
        titles.push_back (rig.alerts.titleMessages[0]);
        texts.push_back (rig.alerts.textMessages[0]);
        rig.alerts.titleMessages.clear();
        rig.alerts.textMessages.clear();
    }

    // Titles follow the order empty, pipe, lesson: the pipe is reported as not read, the other two
    // as damaged.
    const struct
    {
        int languageId;
        const char *language, *titles, *lessonText;
    } cases[] = {
        { 2, "fr", "Fichier BWW endommagé | Fichier MIDI non lu | Fichier MIDI endommagé",
          "Lesson: it is hard.mid\nce n'est pas un fichier MIDI standard" },
        { 3, "es", "Archivo BWW dañado | Archivo MIDI no leído | Archivo MIDI dañado",
          "Lesson: it is hard.mid\nno es un archivo MIDI estándar" },
    };
    // Alerts are drawn with the program's look so the red check below can hold; it is reset to
    // nullptr at the end so later tests get the default.
    juce::LookAndFeel::setDefaultLookAndFeel (VornLookAndFeel::getInstance());
    for (auto& c : cases)
    {
        VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("LANGUAGE")
            .selectId (c.languageId, false);
        // Declared inside the loop so real alert windows are used for one language at a time and
        // gone before the next.
        WindowAlerts alerts;
        juce::StringArray shown, said;
        for (size_t i = 0; i < titles.size(); ++i)
        {
            Alerts::showWarning (titles[i], texts[i]);
            auto* modals = juce::ModalComponentManager::getInstance();
            // Waits for the alert to become the only modal component before reading its title and
            // text.
            ASSERT_TRUE (pumpMessagesUntil ([&] { return modals->getNumModalComponents() == 1; }));
            auto* alert = modals->getModalComponent (0);
            shown.add (alert->getName());
            said.add (textOfAlert (*alert));
            // Once drawn on the display: a warning of the program's look is red.
            juce::Image picture;
            EXPECT_TRUE (pumpMessagesUntil (
                [&]
                {
                    const auto screen = screenOfThisDisplay();
                    picture = screen.isValid() ? screen.getClippedImage (alert->getScreenBounds()) : juce::Image();
                    // Polls until the capture shows pure red four pixels in from the right edge,
                    // half-way down, meaning the alert has really been drawn.
                    return picture.isValid()
                        && picture.getPixelAt (picture.getWidth() - 4, picture.getHeight() / 2)
                        == juce::Colour (0xffff0000);
                }));
            // Files are numbered from 1 in the order empty, pipe, lesson, with the language code
            // last.
            keepForReview (
                picture, "alert-tune-not-read-" + juce::String (static_cast<int> (i) + 1) + "-" + c.language + ".png");
            // Closing the alert lets the next one be the single modal component again.
            alert->exitModalState (0);
            deliverChanges();
        }
        EXPECT_EQ (shown.joinIntoString (" | "), juce::String::fromUTF8 (c.titles));
        // The third text is the full path, a newline, then the translated reason.
        EXPECT_EQ (said[2], rig.scratch.folder().getFullPathName() + "/" + juce::String::fromUTF8 (c.lessonText));
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (PlayerScreen, ThePlayButtonShowsPauseWhilePlaying)
{
    PlayerRig rig;
    auto& playing = rig.get<VornBoolParameter> ("PLAYER_ISPLAYING");
    auto& button = rig.screen().getPlayButton();
    const auto pause = VornLookAndFeel::getEmbeddedImage ("PAUSE_54X48_png"),
               play = VornLookAndFeel::getEmbeddedImage ("PLAY_47X41_png");
    for (bool on : { true, false, true })
    {
        // Notifying listeners stands for a change made elsewhere, not by the button itself.
        playing.setValue (on, true); // changed elsewhere: the engine, a MIDI control
        deliverChanges();
        const auto& expected = on ? pause : play;
        for (const auto& image : { button.getNormalImage(), button.getOverImage(), button.getDownImage() })
        {
            // Bounds are asserted first: the pause and play images differ in size, so this tells
            // them apart, and the pixel compare below then reads a point inside both.
            ASSERT_EQ (image.getBounds(), expected.getBounds()) << (on ? "pause" : "play");
            EXPECT_EQ (image.getPixelAt (20, 20), expected.getPixelAt (20, 20));
        }
    }
}

TEST (PlayerScreen, SaveRecordingFollowsTheTemporaryRecording)
{
    PlayerRig rig;
    writeMidiTune (rig.scratch.file ("reel.mid"), 4);
    auto& save = rig.screen().getSaveRecordingButton();

    rig.makeTemporaryRecording();
    EXPECT_TRUE (rig.engine->getRecorder().hasTemporaryRecording());
    EXPECT_TRUE (save.isEnabled());

    rig.player().loadTuneFile (rig.scratch.file ("reel.mid").getFullPathName());
    deliverChanges();
    // Loading any other tune ends the temporary recording's claim on the save button.
    EXPECT_FALSE (save.isEnabled()) << "another tune";

    rig.makeTemporaryRecording();
    EXPECT_TRUE (save.isEnabled());
    // Kept under a name of its own, it is no longer the temporary recording.
    FileChoice::Script user ([&] (juce::Component&, const FileChoice::Request&)
                             { return std::optional<juce::File> (rig.scratch.file ("kept.MID")); });
    rig.click (save);
    EXPECT_TRUE (rig.scratch.file ("kept.MID").existsAsFile());
    // Once kept, the recording no longer counts as the temporary one, so save is disabled.
    EXPECT_FALSE (save.isEnabled());
}

TEST (PlayerScreen, ARecordingIsKeptUnderTheNameTheChooserAskedAbout)
{
    // The real file chooser dialog is opened and driven here, so a display is needed.
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    PlayerRig rig;
    auto& screen = rig.screen();

    const struct
    {
        const char* description;
        const char* existing; // a take there before, or nullptr
        const char* typed;
        const char* answer; // the overwrite question's button, or nullptr when none comes
        const char* written; // nullptr: nothing written
    } cases[] = {
        { "a new name gets the extension", nullptr, "take1", nullptr, "take1.MID" },
        { "an extension in small letters is kept", nullptr, "take1.mid", nullptr, "take1.mid" },
        { "an existing take is asked about, then replaced", "take1.MID", "take1", "_Overwrite", "take1.MID" },
        { "an existing take is asked about and kept", "take1.MID", "take1", "_cancel", nullptr },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // A new folder each case, so a take made for one case never meets another.
        ScratchFolder folder;
        if (c.existing != nullptr)
            ASSERT_TRUE (folder.file (c.existing).replaceWithText ("kept"));
        const auto recording = rig.makeTemporaryRecording();
        ASSERT_TRUE (screen.getSaveRecordingButton().isEnabled());

        // The chooser while it is the modal component, or nullptr once it has closed or before it
        // opens.
        auto box = [] { return dynamic_cast<VornFileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()); };
        rig.alerts.questions.clear();
        // The recorded overwrite question is answered yes only when the case expects "_Overwrite";
        // "_cancel" declines.
        rig.alerts.answer = c.answer != nullptr && juce::String (c.answer) == "_Overwrite";
        // Each step waits for its condition, then acts: here it names the file in the open chooser
        // and presses OK.
        std::vector<ModalScript::Step> steps { { [&] { return box() != nullptr; },
                                                 [&]
                                                 {
                                                     EXPECT_EQ (box()->getName(), Translation::translate ("_mid_file_selection"));
                                                     auto& browser = box()->getContent().browser;
                                                     browser.setRoot (folder.folder()); // never the user's own folder
                                                     browser.setFileName (c.typed);
                                                     box()->getContent().okButton.triggerClick();
                                                 } } };
        // Declining the overwrite question leaves the chooser open, so a second step presses
        // cancel.
        if (c.written == nullptr) // the dialog stayed open: cancel it
            steps.push_back ({ [&] { return box() != nullptr; },
                               [&] { box()->getContent().cancelButton.triggerClick(); } });
        ModalScript script (std::move (steps));
        // The click runs the chooser modally while the script plays its steps.
        rig.click (screen.getSaveRecordingButton());
        EXPECT_TRUE (script.finished());

        const auto& questions = rig.alerts.questions;
        // A question comes only when a take of that name is already there, and it names that
        // take's full path.
        EXPECT_EQ (questions.size(), c.answer != nullptr ? 1 : 0);
        if (c.answer != nullptr)
            EXPECT_TRUE (questions[0].contains (folder.file (c.existing).getFullPathName())) << questions[0];
        if (c.written != nullptr)
        {
            juce::MemoryBlock saved, made;
            ASSERT_TRUE (folder.file (c.written).loadFileAsData (saved));
            ASSERT_TRUE (recording.loadFileAsData (made));
            // The kept file holds the same bytes as the temporary recording.
            EXPECT_EQ (saved, made) << "the practice recording itself";
            // The saved recording becomes the remembered player file.
            EXPECT_EQ (rig.parameters().getStringValue ("PLAYER_LAST_FILE"), folder.file (c.written).getFullPathName());
        }
        else
            EXPECT_EQ (folder.file (c.existing).loadFileAsString(), "kept");
        juce::Array<juce::File> files;
        folder.folder().findChildFiles (files, juce::File::findFiles, false);
        // One file in every case: the new take, the replaced one, or the one kept untouched.
        EXPECT_EQ (files.size(), 1) << "one file, under one name";
    }
}

TEST (PlayerScreen, TheSameWavTargetChosenTwiceTellsTheEngineTwice)
{
    PlayerRig rig;
    auto& screen = rig.screen();
    auto& target = rig.get<VornStringParameter> ("RECORDER_LAST_FILE");
    auto& record = rig.get<VornBoolParameter> ("RECORDER_ISRECORDING");
    ASSERT_FALSE (record.isEnabled()) << "no target yet";
    // Before any target is chosen, recording is disabled and the target parameter hidden.
    ASSERT_TRUE (target.isHidden());

    std::vector<FileChoice::Request> asked;
    // Read by the script on each request, so resetting it later turns the next choice into a
    // cancel.
    std::optional<juce::File> answer = rig.scratch.file ("session.WAV");
    FileChoice::Script user (
        [&] (juce::Component&, const FileChoice::Request& request)
        {
            asked.push_back (request);
            return answer;
        });
    rig.click (screen.getWavTargetButton());
    EXPECT_EQ (target.getValue(), rig.scratch.file ("session.WAV").getFullPathName());
    EXPECT_TRUE (record.isEnabled());
    EXPECT_FALSE (target.isHidden());

    // The engine is told again even though the path does not change: it
    // enables recording once more after something disabled it.
    record.setEnabled (false);
    target.setHidden (true);
    rig.click (screen.getWavTargetButton());
    EXPECT_TRUE (record.isEnabled());
    EXPECT_FALSE (target.isHidden());

    answer.reset(); // cancelled: nothing changes
    record.setEnabled (false);
    rig.click (screen.getWavTargetButton());
    // A cancelled choice leaves recording disabled.
    EXPECT_FALSE (record.isEnabled());

    // Three requests: the two choices and the cancelled one.
    ASSERT_EQ (asked.size(), 3u);
    for (auto& request : asked)
    {
        EXPECT_EQ (request.titleLabel, "_wav_file_selection");
        EXPECT_EQ (request.instructionsLabel, "_please_enter_the_wav_file_you_want_to_record");
        EXPECT_EQ (request.filePatterns, "*.wav");
        EXPECT_TRUE (request.save);
        EXPECT_EQ (request.extension, ".WAV") << "the chooser asks about the file with its extension";
    }
    // The first browser starts from an empty file; the second starts in the folder of the target
    // chosen before.
    EXPECT_EQ (asked[0].start, juce::File()) << "no target yet";
    EXPECT_EQ (asked[1].start, rig.scratch.folder());
}
} // namespace cornavox::test
