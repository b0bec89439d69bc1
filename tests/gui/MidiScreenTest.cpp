// The MIDI screen and its three pages, with MIDI fed to the engine as a
// device would: tabs and language, the assignment table and its editor, the
// program-change list files, the chanter and keyboard switches, the chanter
// learn, and the console.

#include "ShellFixtures.h"
#include "SmokeHarness.h"

#include "engine/PresetLibrary.h"
#include "midi/MidiConsole.h"
#include "midi/MidiMapper.h"
#include "params/ConfigFile.h"
#include "params/MidiControlRecord.h"
#include "params/MidiControlRegistry.h"
#include "params/NotationManager.h"
#include "params/Translation.h"
#include "screens/FingeringControlPanel.h"
#include "screens/KorvelControlPanel.h"
#include "screens/MIDIComponent.h"
#include "screens/MIDIConsole.h"
#include "screens/MIDIControllerPanel.h"
#include "screens/MidiChanterPanel.h"
#include "ui/FileChoice.h"
#include "ui/VornComboBox.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornMIDIParameterTab.h"
#include "ui/VornTabGroup.h"
#include "ui/VornTextButton.h"
#include "ui/VornTextEditor.h"

#include <gtest/gtest.h>

#include <thread>

namespace cornavox::test
{
namespace
{
struct MidiScreenRig
{
    GuiEngine rig;
    // Members are built in declaration order and destroyed in reverse, so rig must stay above
    // panel: the panel is constructed from rig's parameters and engine and is destroyed before
    // them.
    MidiChanterPanel panel { rig.parameters(), *rig.engine };

    VornTabGroup& tabs() const { return panel.getTabs(); }
    // A reference dynamic_cast throws std::bad_cast when the tab at index is not a Page, so a page
    // in the wrong place fails the test with an exception instead of being used as the wrong type.
    template <typename Page> Page& page (int index) const
    {
        return dynamic_cast<Page&> (*tabs().getTabContentComponent (index));
    }
    MIDIComponent& mapping() const { return page<MIDIComponent> (MidiChanterPanel::mappingPage); }
    MIDIControllerPanel& chanter() const { return page<MIDIControllerPanel> (MidiChanterPanel::chanterPage); }
    MIDIConsole& console() const { return page<MIDIConsole> (MidiChanterPanel::consolePage); }

    template <typename Parameter> Parameter& get (const char* key) const { return rig.get<Parameter> (key); }
    // The console's text lives in this string parameter; the console tests compare it with "" to
    // learn whether anything was logged at all.
    juce::String log() const { return get<VornStringParameter> ("MIDI_LAST_INPUT").getValue(); }

    /** One audio block of the engine with message, stamped now, as a MIDI input delivers it. */
    void play (juce::MidiMessage message) const
    {
        // getMillisecondCounterHiRes gives milliseconds and the stamp is set in seconds on the
        // same clock, e.g. 12345.6 ms becomes 12.3456 s.
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
        // The null first argument means the engine receives the message with no MidiInput attached
        // as its source.
        rig.engine->handleIncomingMidiMessage (nullptr, message);
        // No audio device runs in the test to call getNextAudioBlock, so one block is rendered by
        // hand straight after each message.
        renderBlock();
    }

    void renderBlock() const
    {
        // A stereo buffer of 256 samples; the channel info built from it spans the whole buffer,
        // and what the engine writes into it is never read.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::AudioSourceChannelInfo region (buffer);
        rig.engine->getNextAudioBlock (region);
    }
};

// A mismatched widget type throws std::bad_cast, so a child index that points at another kind of
// widget fails loudly.
template <typename Widget> Widget& as (juce::Component& component)
{
    return dynamic_cast<Widget&> (component);
}

/** A finger's click on a button (handled at once, as the framework does),
    then what it changed delivered. */
void tap (juce::Component& button)
{
    // getBounds is in the parent's coordinates, so this aims at the button's centre as the parent
    // sees it, the same way the row clicks in the other test add the row's position.
    Finger finger (button, button.getBounds().getCentre());
    finger.press();
    finger.lift();
    deliverChanges();
}

juce::String labelText (juce::Component& component)
{
    // Throws std::bad_cast when the component is not a VornLabel, instead of returning some other
    // text.
    return as<VornLabel> (component).getText();
}

/** The row of the first record of the given kind. */
int firstRecord (bool continuous)
{
    // Scans the registry in row order and returns the first index whose continuity matches: if row
    // 0 is a switch and row 1 is continuous, firstRecord (true) gives 1. When no record matches it
    // throws, and gtest reports the uncaught exception as a failure of that test.
    for (int i = 0; i < MidiControlRegistry::getNumMidiControls(); ++i)
        if (MidiControlRegistry::getMidiControl (i)->isContinuous() == continuous)
            return i;
    throw std::runtime_error ("no such record");
}
} // namespace

//==============================================================================
TEST (MidiChanterPanel, ThreeTranslatedTabsInOrderFollowingTheLanguage)
{
    MidiScreenRig screen;
    auto& tabs = screen.tabs();
    EXPECT_EQ (screen.panel.getBounds(), juce::Rectangle<int> (0, 0, 1024, 488));
    EXPECT_EQ (tabs.getBounds(), juce::Rectangle<int> (0, 8, 1024, 488));
    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtBottom);
    EXPECT_EQ (tabs.getTabBarDepth(), 40);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    // All three tabs must share this one background colour, whose alpha byte is zero.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (tabs.getTabBackgroundColour (i), juce::Colour (0x00232323));

    struct Case
    {
        const char* language;
        juce::StringArray names;
    };
    // Where a language has an empty name, only the comparison with the translation is made; the
    // English middle name is itself taken from the translation rather than written out.
    const Case cases[] = {
        { "english", { "MIDI MAPPING", Translation::translate ("_midi_chanter"), "MIDI CONSOLE" } },
        { "français", { "AFFECTATIONS MIDI", "", "CONSOLE MIDI" } },
        { "español", { "ASIGNACIONES MIDI", "", "CONSOLA MIDI" } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.language);
        // The language is switched while the tab group already exists, so the tabs must be renamed
        // in place.
        GuiModel::setLanguage (c.language);
        ASSERT_EQ (tabs.getNumTabs(), 3);
        // The translation keys, in tab order, that every language is checked against.
        const juce::StringArray labels { "_midi_parameter", "_midi_chanter", "_midi_console" };
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (tabs.getTabNames()[i], Translation::translate (labels[i]));
            if (c.names[i].isNotEmpty())
                EXPECT_EQ (tabs.getTabNames()[i], c.names[i]);
        }
    }
    // Switches back to English so that later tests in the same process start from English text.
    GuiModel::setLanguage ("english");

    // Each page fills the content area above the tab bar, whatever size it gave itself.
    const auto area = tabs.getTabContentComponent (0)->getBounds();
    // 488 minus the 40-pixel tab bar is 448, so the content area has to end at or above the bar
    // and still be taller than 440.
    EXPECT_LE (area.getBottom(), 488 - 40);
    EXPECT_GT (area.getHeight(), 440);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ (tabs.getTabContentComponent (i)->getBounds(), area) << i;
}

TEST (MidiChanterPanel, NoSensorPanelOutlivesTheConstructionNorListens)
{
    MidiScreenRig screen;
    ASSERT_EQ (screen.tabs().getNumTabs(), 3);
    // Held in a std::function captured by reference so the lambda can call itself on each child.
    std::function<int (juce::Component&)> sensorPanels = [&] (juce::Component& component)
    {
        // The bool converts to 0 or 1, so each call adds up the matches in the component and in
        // all its descendants.
        int found = dynamic_cast<FingeringControlPanel*> (&component) != nullptr
            || dynamic_cast<KorvelControlPanel*> (&component) != nullptr;
        for (auto* child : component.getChildren())
            found += sensorPanels (*child);
        return found;
    };
    EXPECT_EQ (sensorPanels (screen.panel), 0);

    // A panel still listening would be called here after its deletion
    // (AddressSanitizer reports it).
    auto& follow = screen.get<VornBoolParameter> ("SENSOR_FOLLOW");
    auto& note = screen.get<VornNoteParameter> ("SENSOR_NOTE");
    // Three rounds, each flipping SENSOR_FOLLOW and setting SENSOR_NOTE to 60, 61 and 62, with
    // changes delivered every time, so that any listener left behind would be called.
    for (int i = 0; i < 3; ++i)
    {
        follow.setValueNotifying (!follow.getValue());
        note.setValue (60 + i, false);
        deliverChanges();
    }
    // Apart from this check, a failure shows up only as a sanitizer report during the loop above.
    EXPECT_EQ (screen.tabs().getNumTabs(), 3);
}

TEST (MidiChanterPanel, ReachedFromItsMenuButtonAndTheOpenTabSurvivesHiding)
{
    FrameRig rig;
    auto& menuButton = *rig.frame->findHeaderChild ("midiButtonMenu");
    // Tapping the header's MIDI button must open the MIDI screen on its mapping page.
    tap (menuButton);
    EXPECT_EQ (rig.frame->getScreen(), VnMainFrame::midiScreen);
    auto& panel = dynamic_cast<MidiChanterPanel&> (rig.frame->getScreenComponent (VnMainFrame::midiScreen));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getPosition(), juce::Point<int> (0, 114));
    EXPECT_EQ (panel.getTabs().getCurrentTabIndex(), MidiChanterPanel::mappingPage);

    // Chooses the console page, leaves for another screen, and comes back through the same button;
    // the console page must still be the current one and the only visible page.
    panel.getTabs().setCurrentTabIndex (MidiChanterPanel::consolePage);
    rig.frame->setScreen (VnMainFrame::harmonyScreen);
    EXPECT_FALSE (panel.isVisible());
    tap (menuButton);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getTabs().getCurrentTabIndex(), MidiChanterPanel::consolePage);
    EXPECT_TRUE (panel.getTabs().getTabContentComponent (MidiChanterPanel::consolePage)->isVisible());
    EXPECT_FALSE (panel.getTabs().getTabContentComponent (MidiChanterPanel::mappingPage)->isVisible());
}

//==============================================================================
TEST (MIDIComponent, TableOfSixtyFourRowsOpensOnTheFirst)
{
    MidiScreenRig screen;
    auto& table = screen.mapping().getTable();
    EXPECT_EQ (table.getName(), "parameterTab");
    EXPECT_EQ (table.getBounds(), juce::Rectangle<int> (16, 72, 1000, 232));
    EXPECT_EQ (table.getTable().getBounds(), juce::Rectangle<int> (8, 8, 984, 216));
    EXPECT_EQ (table.getNumRows(), 64);
    EXPECT_EQ (MidiControlRegistry::getNumMidiControls(), 64);
    EXPECT_EQ (table.getTable().getSelectedRow(), 0);
    // With row 0 selected, the parameter's selected id reads 1.
    EXPECT_EQ (screen.get<VornStringEnumParameter> ("MIDI_CONTROL_PARAMETER").getSelectedId(), 1);

    // Label 20 shows the switch type's caption, never its own text.
    EXPECT_NE (labelText (screen.mapping().getChild (20)), Translation::translate ("_volume"));
}

TEST (MIDIComponent, ControllerLearntThroughTheEnginesMidiShowsInItsRow)
{
    MidiScreenRig screen;
    auto& table = screen.mapping().getTable();
    // Picks a continuous record so that the learnt controller is a level and not a switch.
    const int row = firstRecord (true);
    table.getTable().selectRow (row);
    // Delivering after selectRow lets the editor widgets follow the new selection before child 6
    // is tapped.
    deliverChanges();
    auto& record = *MidiControlRegistry::getMidiControl (row);

    tap (screen.mapping().getChild (6)); // learn
    deliverChanges();
    ASSERT_TRUE (screen.get<VornBoolParameter> ("MIDI_CONTROL_LEARN").getValue());
    // CC 7 with value 64 on channel 1, fed through the engine as a device would send it.
    screen.play (juce::MidiMessage::controllerEvent (1, 7, 64));
    // The row's label is updated asynchronously, so messages are pumped until it reads "CC 7"; the
    // table cell is then checked straight from the record.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return labelText (screen.mapping().getChild (12)) == "CC 7"; }));
    EXPECT_EQ (VornMIDIParameterTab::cellText (record, VornMIDIParameterTab::numberColumn), "CC 7");

    // Clear takes the assignment away again.
    tap (screen.mapping().getChild (8));
    // -1 is the unassigned number, and the number cell then shows as empty.
    EXPECT_EQ (record.getNumber(), -1);
    EXPECT_EQ (VornMIDIParameterTab::cellText (record, VornMIDIParameterTab::numberColumn), "");
}

TEST (MIDIComponent, ContinuousRecordHidesTheSwitchWidgetsAndDisablesTheKindBox)
{
    MidiScreenRig screen;
    auto& mapping = screen.mapping();
    struct Case
    {
        bool continuous;
        const char* kind;
    };
    // Continuous, then switch, then continuous again, so the widgets are also shown to hide once
    // more after a switch record was selected.
    for (auto c : { Case { true, "_linear" }, Case { false, "_on_off" }, Case { true, "_linear" } })
    {
        SCOPED_TRACE (c.kind);
        const int row = firstRecord (c.continuous);
        mapping.getTable().getTable().selectRow (row);
        deliverChanges();
        // Labels 20 and 21 are visible only for switch records, and box 10 is enabled only for
        // them.
        EXPECT_EQ (mapping.getChild (20).isVisible(), !c.continuous) << "switch-type label";
        EXPECT_EQ (mapping.getChild (21).isVisible(), !c.continuous) << "switch-type box";
        EXPECT_EQ (mapping.getChild (10).isEnabled(), !c.continuous) << "controller-or-note box";
        auto& record = *MidiControlRegistry::getMidiControl (row);
        EXPECT_EQ (VornMIDIParameterTab::cellText (record, VornMIDIParameterTab::kindColumn),
                   Translation::translate (c.kind));
    }
}

TEST (VornMIDIParameterTab, CellTexts)
{
    GuiModel model;
    MidiControlRecord onOff (0, "DRONE_ON", false, "_drone_on", "_drone");
    // onOff gets false and level gets true as the third argument, and the cases expect "_on_off"
    // and "_linear" respectively as their kind text.
    MidiControlRecord level (1, "VOLUME", true, "_volume", "_general");

    struct Case
    {
        const char* name;
        MidiControlRecord& record;
        int number;
        bool controller, inverted;
        int switchType;
        // A leading "@" stands for the note name of the number after it, a leading "_" for a
        // translation key; any other text is compared as it stands.
        juce::StringArray cells; // columns 3 to 6
    };
    // Read as kind, number, inverted and switch type: -1 leaves the number empty; 64 on a
    // controller gives "CC 64", inverted gives "_yes", type 2 gives "_toggle"; note 60 gives its
    // note name and type 3 gives "_auto"; a continuous record shows no switch type even with type
    // 1; the unknown type 9 gives an empty cell.
    const Case cases[] = {
        { "unassigned switch", onOff, -1, true, false, 2, { "_on_off", "", "", "" } },
        { "switch on a controller", onOff, 64, true, true, 2, { "_on_off", "CC 64", "_yes", "_toggle" } },
        { "switch on a note", onOff, 60, false, false, 3, { "_on_off", "@60", "", "_auto" } },
        { "assigned level", level, 7, true, false, 1, { "_linear", "CC 7", "", "" } },
        { "unknown switch type", onOff, 5, true, false, 9, { "_on_off", "CC 5", "", "" } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The two records are reused from case to case, so every case sets all four fields instead
        // of relying on what the previous case left.
        c.record.setNumber (c.number);
        c.record.setIsCC (c.controller);
        c.record.setInverted (c.inverted);
        c.record.setSwitchType (c.switchType);
        for (int column = 3; column <= 6; ++column)
        {
            auto expected = c.cells[column - 3];
            if (expected.startsWith ("@"))
                expected = NotationManager::getNoteName (expected.substring (1).getIntValue());
            else if (expected.startsWith ("_"))
                expected = Translation::translate (expected);
            EXPECT_EQ (VornMIDIParameterTab::cellText (c.record, column), expected) << "column " << column;
        }
    }
    // The group and parameter cells show the translations of the last two strings the record was
    // constructed with.
    EXPECT_EQ (VornMIDIParameterTab::cellText (level, VornMIDIParameterTab::groupColumn),
               Translation::translate ("_general"));
    EXPECT_EQ (VornMIDIParameterTab::cellText (level, VornMIDIParameterTab::parameterColumn),
               Translation::translate ("_volume"));
}

TEST (MIDIComponent, ProgramChangeListExportAndImport)
{
    MidiScreenRig screen;
    auto& mapping = screen.mapping();
    auto& mapper = screen.rig.engine->getMidiMapper();
    auto& remembered = screen.get<VornStringParameter> ("MIDI_LAST_IMPORT_EXPORT");
    const auto preset = screen.get<VornStringParameter> ("PRESET_NAME").getValue();
    ScratchFolder scratch;

    struct Case
    {
        // A null choice stands for the user cancelling the dialog.
        const char* chosen; // nullptr: cancel
        const char* written;
    };
    // "list" gains ".CSV", while "list.csv" and "LIST.CSV" are written as chosen, so the extension
    // is added only when none is present, whatever its case.
    const Case cases[]
        = { { "list", "list.CSV" }, { "list.csv", "list.csv" }, { "LIST.CSV", "LIST.CSV" }, { nullptr, nullptr } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.chosen != nullptr ? c.chosen : "cancel");
        // Empties the scratch folder so that the file count afterwards covers only this case's
        // export.
        for (auto& file : scratch.folder().findChildFiles (juce::File::findFiles, false))
            file.deleteFile();
        // The remembered path is set first so the test can check that the dialog starts from it.
        remembered.setValue (scratch.file ("before").getFullPathName(), true);
        // Gives the current preset program 12, so the export has an entry to write and the import
        // has a number to restore.
        mapper.assignProgramToCurrentPreset (12);

        FileChoice::Request asked;
        // Answers the file dialog in the user's place: it records the request and returns the
        // chosen file, or nothing for a cancel.
        FileChoice::Script user (
            [&] (juce::Component& shownOver, const FileChoice::Request& request)
            {
                EXPECT_EQ (&shownOver, &mapping);
                asked = request;
                return c.chosen != nullptr ? std::optional<juce::File> (scratch.file (c.chosen)) : std::nullopt;
            });
        // Child 17 starts the export; child 18, below, starts the import.
        tap (mapping.getChild (17));

        EXPECT_EQ (asked.titleLabel, "_pc_list_export");
        EXPECT_EQ (asked.instructionsLabel, "_please_enter_the_file_name_you_want_to_export_to");
        EXPECT_EQ (asked.filePatterns, "*.CSV");
        EXPECT_EQ (asked.description, "Vn PC list files");
        EXPECT_TRUE (asked.save);
        EXPECT_EQ (asked.extension, ".CSV"); // the overwrite question concerns the file written
        EXPECT_EQ (asked.start, scratch.file ("before"));
        EXPECT_EQ (asked.fadeInMilliseconds, 400);

        const auto files = scratch.folder().findChildFiles (juce::File::findFiles, false);
        // A cancel writes no file and leaves the remembered path as it was; continue skips the
        // import part of the case.
        if (c.chosen == nullptr)
        {
            EXPECT_TRUE (files.isEmpty());
            EXPECT_EQ (remembered.getValue(), scratch.file ("before").getFullPathName());
            continue;
        }
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (files[0].getFileName(), c.written);
        EXPECT_EQ (remembered.getValue(), scratch.file (c.chosen).getFullPathName());
        EXPECT_TRUE (files[0].loadFileAsString().contains (preset));

        // Reading it back gives the preset its number again.
        mapper.removeCurrentPresetProgram();
        ASSERT_EQ (MidiMapper::programNumberForPreset (preset), -1);
        // Clearing the remembered path makes the import dialog start from an empty File, as
        // checked below.
        remembered.setValue ({}, true);
        FileChoice::Script opening (
            [&] (juce::Component&, const FileChoice::Request& request)
            {
                asked = request;
                return std::optional<juce::File> (files[0]);
            });
        tap (mapping.getChild (18));
        EXPECT_EQ (asked.titleLabel, "_pc_list_import");
        EXPECT_EQ (asked.instructionsLabel, "_please_select_the_file_you_want_to_import");
        EXPECT_EQ (asked.description, "PC list export");
        EXPECT_FALSE (asked.save);
        EXPECT_EQ (asked.start, juce::File());
        EXPECT_EQ (MidiMapper::programNumberForPreset (preset), 12);
        EXPECT_EQ (remembered.getValue(), files[0].getFullPathName());
    }

    // A cancelled import reads nothing.
    mapper.removeCurrentPresetProgram();
    // Every dialog in this scope answers with nothing, so the import is cancelled and the preset
    // keeps no number.
    FileChoice::Script cancelling ([] (juce::Component&, const FileChoice::Request&) { return std::nullopt; });
    tap (mapping.getChild (18));
    EXPECT_EQ (MidiMapper::programNumberForPreset (preset), -1);
}

TEST (MIDIComponent, ClearPcTakesTheCurrentPresetsNumberAndHidesIt)
{
    MidiScreenRig screen;
    auto& mapping = screen.mapping();
    screen.rig.engine->getMidiMapper().assignProgramToCurrentPreset (5);
    deliverChanges();
    // After 5 is assigned, label 15 shows it; tapping child 14 hides the label and removes the
    // preset's number.
    EXPECT_TRUE (mapping.getChild (15).isVisible());
    EXPECT_EQ (labelText (mapping.getChild (15)), "5");

    tap (mapping.getChild (14));
    EXPECT_FALSE (mapping.getChild (15).isVisible());
    EXPECT_EQ (MidiMapper::programNumberForPreset (screen.get<VornStringParameter> ("PRESET_NAME").getValue()), -1);
}

//==============================================================================
TEST (MIDIControllerPanel, EachLampAndButtonToggleTheirFlagTogether)
{
    MidiScreenRig screen;
    auto& tab = screen.chanter();
    struct Case
    {
        int button, lamp;
        const char* key;
    };
    // Each entry pairs a text button and a lamp with the bool parameter that both of them show.
    const Case cases[]
        = { { 33, 34, "MIDI_CHANTER_ON" },   { 31, 32, "MIDI_KEYBOARD_ON" }, { 29, 30, "MIDI_CHANTER_MODE_MGT_ON" },
            { 27, 28, "DRONE_AUTO_ON_OFF" }, { 25, 26, "MIDI_VELOCITY" },    { 23, 24, "MIDI_STACCATO" } };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        auto& flag = screen.get<VornBoolParameter> (c.key);
        auto& button = as<VornTextButton> (tab.getChild (c.button));
        auto& lamp = as<VornImageButton> (tab.getChild (c.lamp));
        EXPECT_EQ (button.getName(), "learnButton");
        EXPECT_EQ (lamp.getName(), "new button");
        // The button and then the lamp are clicked, so each flag flips twice and ends where it
        // started; after every click both widgets must agree with the flag.
        for (auto* clicked : { static_cast<juce::Button*> (&button), static_cast<juce::Button*> (&lamp) })
        {
            const bool before = flag.getValue();
            tap (*clicked);
            EXPECT_EQ (flag.getValue(), !before);
            EXPECT_EQ (button.getToggleState(), !before);
            EXPECT_EQ (lamp.getToggleState(), !before);
        }
    }
}

TEST (MIDIControllerPanel, LearnCountsDownShowsTheLastNoteThenEnds)
{
    MidiScreenRig screen;
    auto& tab = screen.chanter();
    auto& learnButton = as<VornTextButton> (tab.getChild (14));
    auto& countdown = tab.getChild (16);
    auto& mapper = screen.rig.engine->getMidiMapper();

    // Starting the learn lights the button and shows a countdown that begins at 5.
    tap (learnButton);
    EXPECT_TRUE (learnButton.getToggleState());
    EXPECT_TRUE (countdown.isVisible());
    EXPECT_EQ (labelText (countdown), "5");

    // Notes 62 and then 65; only the last one, 65, is expected to be shown and kept.
    for (int note : { 62, 65 })
        screen.play (juce::MidiMessage::noteOn (1, note, (juce::uint8)100));
    EXPECT_TRUE (
        pumpMessagesUntil ([&] { return labelText (tab.getChild (13)) == NotationManager::getNoteName (65); }));

    // The mapper's 200 ms steps, driven here: whole seconds left, rounded up.
    juce::StringArray shown;
    // 25 ticks of 200 ms add up to 5000 ms, enough to use up the whole countdown; shown gathers
    // each distinct number once, in the order it first appears.
    for (int tick = 0; tick < 25; ++tick)
    {
        mapper.timerCallback();
        deliverChanges();
        if (countdown.isVisible() && !shown.contains (labelText (countdown)))
            shown.add (labelText (countdown));
    }
    EXPECT_EQ (shown, juce::StringArray ({ "5", "4", "3", "2", "1" }));
    EXPECT_FALSE (countdown.isVisible());
    EXPECT_FALSE (learnButton.getToggleState());
    // The learn ends by storing the last note, 65, and not the first one.
    EXPECT_EQ (screen.get<VornNoteParameter> ("MIDI_BB3_EQUIV").getValue(), 65);
}

TEST (MIDIControllerPanel, DefaultChanterChoiceIsSavedAtOnce)
{
    MidiScreenRig screen;
    auto& box = as<VornComboBox> (screen.chanter().getChild (8));
    ASSERT_GE (box.getNumItems(), 2);
    // Picks the item at index 1 when index 0 is selected and the one at index 0 otherwise, so the
    // choice always changes.
    const int other = box.getItemId (box.getSelectedItemIndex() == 0 ? 1 : 0);

    // sendNotificationSync runs the box's change handler before the call returns; the config file
    // is then polled until it holds the attribute, and on failure the file's text is printed.
    box.setSelectedId (other, juce::sendNotificationSync);
    const auto attribute = "controlerType=\"" + juce::String (other) + "\"";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ConfigFile::getFile().loadFileAsString().contains (attribute); }))
        << ConfigFile::getFile().loadFileAsString();
}

TEST (MIDIControllerPanel, HoldTimeLabelShowsItsCaptionNeverTheValue)
{
    MidiScreenRig screen;
    auto& label = as<VornLabel> (screen.chanter().getChild (22));
    auto& holdTime = screen.get<VornDoubleParameter> ("MIDI_HOLDTIME");
    const auto caption = labelText (label);
    // Raising the hold time by 0.5 and delivering the change must leave the label's caption
    // exactly as it was.
    holdTime.setValue (holdTime.getValue() + 0.5, false);
    deliverChanges();
    EXPECT_EQ (labelText (label), caption);
    EXPECT_FALSE (caption.contains (holdTime.getValueText()));
}

//==============================================================================
TEST (MIDIConsole, NothingWhileOffThenConsoleOnAtTheTop)
{
    MidiScreenRig screen;
    auto& console = screen.console();
    auto& editor = console.getEditor();
    // The editor is a multi-line display only: read-only, with no caret and no popup menu.
    EXPECT_TRUE (editor.isReadOnly());
    EXPECT_FALSE (editor.isCaretVisible());
    EXPECT_FALSE (editor.isPopupMenuEnabled());
    EXPECT_TRUE (editor.isMultiLine());

    screen.play (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90));
    screen.play (juce::MidiMessage::controllerEvent (1, 7, 64));
    // While the console is off, the two messages must leave both the log and the editor empty even
    // after messages have been pumped.
    pumpMessages (50);
    EXPECT_EQ (screen.log(), "");
    EXPECT_EQ (editor.getText(), "");

    // Child 4 switches the console on, which writes a first line ending in "Console ON".
    tap (console.getChild (4));
    EXPECT_TRUE (screen.get<VornBoolParameter> ("MIDI_CONSOLE_ACTIVE").getValue());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.getText().isNotEmpty(); }));
    auto lines = juce::StringArray::fromLines (editor.getText());
    ASSERT_FALSE (lines.isEmpty());
    EXPECT_TRUE (lines[0].endsWith ("Console ON")) << lines[0];

    screen.play (juce::MidiMessage::noteOn (1, 60, (juce::uint8)90));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.getText().contains ("Note On"); }));
    lines = juce::StringArray::fromLines (editor.getText());
    // New lines are put above older ones, so the note sits above the "Console ON" line.
    EXPECT_TRUE (lines[0].contains ("Note On")) << "newest first";
    EXPECT_TRUE (lines[1].endsWith ("Console ON"));
}

TEST (MIDIConsole, ClearAlsoDropsLinesStillQueued)
{
    MidiScreenRig screen;
    auto& console = screen.console();
    // Switching the console on writes its "Console ON" line, so the log is not empty before the
    // notes arrive.
    screen.get<VornBoolParameter> ("MIDI_CONSOLE_ACTIVE").setValueNotifying (true);
    deliverChanges();
    ASSERT_NE (screen.log(), "");

    // Blocks on an audio thread of their own queue their lines for the message thread.
    std::thread audio (
        [&]
        {
            for (int note = 60; note < 64; ++note)
                screen.play (juce::MidiMessage::noteOn (1, note, (juce::uint8)90));
        });
    // Joining ensures that all four notes, 60 to 63, have been queued before the clear is clicked.
    audio.join();

    Finger finger (console.getChild (1), console.getChild (1).getBounds().getCentre());
    finger.press();
    finger.lift(); // before the console's next look at its queue
    // The clear must also drop the lines still queued from the audio thread, so the editor stays
    // empty after the wait below.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return console.getEditor().getText().isEmpty(); }));
    pumpMessages (150); // past the console's next look and the editor's next refresh
    EXPECT_EQ (screen.log(), "");
    EXPECT_EQ (console.getEditor().getText(), "");

    // The next message starts a new log.
    screen.play (juce::MidiMessage::noteOn (1, 64, (juce::uint8)90));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return console.getEditor().getText().contains ("Note On"); }));
    // trimEnd drops the final newline, so the log counts as exactly one line: the new note.
    EXPECT_EQ (juce::StringArray::fromLines (screen.log().trimEnd()).size(), 1);
}

// The framework's clipboard speaks to the X server, so this test has a display of its own.
TEST (MIDIConsole, CopyPutsTheWholeLogOnTheClipboard)
{
    // The test stops at once when no virtual display could be set up for the process.
    ASSERT_TRUE (useVirtualDisplayForThisProcess());
    MidiScreenRig screen;
    auto& copy = screen.console().getChild (2);
    auto& log = screen.get<VornStringParameter> ("MIDI_LAST_INPUT");

    juce::String longLog;
    // Appends lines for notes cycling from 60 to 71 until the text reaches the console's maximum
    // length, then cuts it to exactly that length, possibly partway through a line.
    for (int i = 0; longLog.length() < MidiConsole::maximumLength; ++i)
        longLog += MidiConsole::lineFor (juce::MidiMessage::noteOn (1, 60 + i % 12, (juce::uint8)90), 0);
    longLog = longLog.substring (0, MidiConsole::maximumLength);

    // An empty log, a single line and a log of maximum length.
    for (auto& text : { juce::String(), juce::String ("01:02:03.004     Console ON\n"), longLog })
    {
        SCOPED_TRACE (text.length());
        // The clipboard is seeded with other text first, so the empty case proves that the copy
        // overwrote it rather than leaving it untouched.
        juce::SystemClipboard::copyTextToClipboard ("left by someone else");
        log.setValue (text, true);
        deliverChanges();
        tap (copy);
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), text);
    }
}
} // namespace cornavox::test
