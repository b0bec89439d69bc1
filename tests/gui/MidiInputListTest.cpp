// The list of MIDI inputs, on the device manager's MIDI ports made up by the
// test: plugging, unplugging, clicks, and the empty list; and on switches of
// the test's own in place of the device manager.

#include "ShellFixtures.h"

#include "midi/MidiInputSwitches.h"
#include "params/Translation.h"
#include "ui/VornMIDIControlTab.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cornavox::test
{
namespace
{
/** The application-wide model and the device manager on made-up MIDI ports. */
struct InputsRig
{
    explicit InputsRig (std::initializer_list<const char*> inputs)
    {
        for (auto* name : inputs)
            midi.addInput (name);
        VornAudioDeviceManager::createInstance (testDevices ({ { "Stereo" } }, &midi));
    }
    ~InputsRig() { VornAudioDeviceManager::deleteInstance(); }

    bool enabled (const char* name) const { return midi.enabled.count (juce::String ("id-") + name) > 0; }
    void unplug (const char* name)
    {
        midi.inputs.removeIf ([name] (const juce::MidiDeviceInfo& info) { return info.name == name; });
    }

    GuiModel model;
    FakeMidiSystem midi;
};

/** Switches made up by the test, installed while they exist: inputs by
    name, those on, and the names each refresh was handed. */
struct StandInSwitches final : MidiInputSwitches
{
    StandInSwitches() { MidiInputSwitches::install (this); }
    ~StandInSwitches() override { MidiInputSwitches::install (nullptr); }

    juce::StringArray getMidiInputNames() const override { return inputs; }
    bool isMidiInputEnabled (const juce::String& name) const override { return on.contains (name); }
    void setMidiInputEnabled (const juce::String& name, bool enabled) override
    {
        on.removeString (name);
        if (enabled)
            on.add (name);
    }
    void refreshMidiDevices (const juce::StringArray& knownNames) override
    {
        refreshes.add (knownNames.joinIntoString ("|"));
    }

    juce::StringArray inputs, on, refreshes;
};

/** Pixels of image inside area of the "No Device" grey. */
int greyPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            count += std::abs (pixel.getRed() - 0x80) < 24 && std::abs (pixel.getGreen() - 0x80) < 24
                && std::abs (pixel.getBlue() - 0x80) < 24;
        }
    return count;
}

/** How wide the "No Device" grey spreads across area of image. */
int greyWidth (const juce::Image& image, juce::Rectangle<int> area)
{
    int left = area.getRight(), right = area.getX();
    for (int x = area.getX(); x < area.getRight(); ++x)
        if (greyPixels (image, area.withX (x).withWidth (1)) > 0)
        {
            left = std::min (left, x);
            right = x + 1;
        }
    return std::max (0, right - left);
}
} // namespace

TEST (VornMIDIControlTab, WithoutInputsShowsNoDeviceInTheUpperHalf)
{
    GuiModel model;
    InputsRig rig ({});
    VornMIDIControlTab list;
    list.setBounds (0, 0, 416, 154);
    EXPECT_EQ (list.getNumRows(), 0);
    auto picture = snapshotOf (list);
    const juce::Rectangle<int> upper (2, 2, 412, 75), lower (2, 79, 412, 73);
    EXPECT_GT (greyPixels (picture, upper.withSizeKeepingCentre (100, 20)), 20);
    EXPECT_EQ (greyPixels (picture, lower), 0);

    // In French, "Aucun appareil": wider than "No Device".
    GuiModel::setLanguage ("français");
    const auto french = snapshotOf (list);
    GuiModel::setLanguage ("english");
    EXPECT_GT (greyWidth (french, upper), greyWidth (picture, upper) + 20) << "the text follows the language";

    rig.midi.addInput ("Chanter");
    list.refreshDevices();
    EXPECT_EQ (greyPixels (snapshotOf (list), upper.withSizeKeepingCentre (100, 20)), 0) << "a device, no text";
}

TEST (VornMIDIControlTab, TickSquareDoubleClickAndReturnSwitchTheNameOnlySelects)
{
    InputsRig rig ({ "Chanter", "Keyboard" });
    VornMIDIControlTab list;
    list.setBounds (0, 0, 416, 154);
    ASSERT_EQ (list.getNumRows(), 2);
    EXPECT_EQ (list.getRowHeight(), VornMIDIControlTab::rowHeight);

    struct Case
    {
        const char* name;
        int row;
        std::function<void (juce::Component& row)> act;
        bool switches;
    };
    // A click at x in a row: the tick square ends at the row height, the name follows.
    auto clickAt = [] (int x)
    {
        return [x] (juce::Component& row)
        {
            Finger finger (row, row.getPosition() + juce::Point<int> (x, 18));
            finger.press();
            finger.lift();
        };
    };
    const Case cases[] = {
        { "click in the tick square", 0, clickAt (12), true },
        { "click on the name", 1, clickAt (120), false },
        { "double-click on the name", 1,
          [] (juce::Component& row) { Finger (row, row.getPosition() + juce::Point<int> (120, 18)).doubleClick(); },
          true },
        { "Return", 1, [&] (juce::Component&) { list.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, true },
        { "click in the tick square again", 0, clickAt (30), true },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const char* name = c.row == 0 ? "Chanter" : "Keyboard";
        const char* other = c.row == 0 ? "Keyboard" : "Chanter";
        const bool before = rig.enabled (name), otherBefore = rig.enabled (other);
        c.act (listRow (list, c.row));
        EXPECT_EQ (list.getSelectedRow(), c.row);
        EXPECT_EQ (rig.enabled (name), c.switches ? !before : before);
        EXPECT_EQ (rig.enabled (other), otherBefore);
    }
}

TEST (VornMIDIControlTab, DeviceChangesArePlugUnplugOrNothing)
{
    InputsRig rig ({ "Chanter" });
    VornMIDIControlTab list;
    VornAudioDeviceManager::instance()->setMidiInputEnabled ("Chanter", true);
    const auto added = Translation::translate ("_new_midi_input"),
               removed = Translation::translate ("_removed_midi_input");

    struct Case
    {
        const char* name;
        std::function<void()> change;
        juce::String text;
        juce::StringArray listed;
    };
    const Case cases[] = {
        { "no change", [] {}, "", { "Chanter" } },
        { "plugged", [&] { rig.midi.addInput ("Pads"); }, added + " Pads\n", { "Chanter", "Pads" } },
        { "plugged and unplugged",
          [&]
          {
              rig.unplug ("Chanter");
              rig.midi.addInput ("Keys");
          },
          added + " Keys\n" + removed + " Chanter\n",
          { "Pads", "Keys" } },
        { "again no change", [] {}, "", { "Pads", "Keys" } },
        { "unplugged", [&] { rig.unplug ("Pads"); }, removed + " Pads\n", { "Keys" } },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.change();
        EXPECT_EQ (list.checkDeviceChanges(), c.text);
        EXPECT_EQ (list.getDeviceNames(), c.listed);
        EXPECT_EQ (list.getNumRows(), c.listed.size());
    }
    // Plugged inputs were switched on by the refresh.
    EXPECT_TRUE (rig.enabled ("Keys"));
}
TEST (VornMIDIControlTab, WorksThroughTheInstalledSwitchesAndKeepsNoStateOfItsOwn)
{
    GuiModel model;
    StandInSwitches switches;
    switches.inputs = { "Chanter", "Keyboard" };
    VornMIDIControlTab list;
    auto text = [] (const juce::StringArray& names) { return names.joinIntoString ("|"); };
    EXPECT_EQ (text (list.getDeviceNames()), "Chanter|Keyboard");

    list.toggleInput (1);
    EXPECT_EQ (text (switches.on), "Keyboard");
    // Switched elsewhere: the list asks before it switches.
    switches.on = { "Chanter", "Keyboard" };
    list.toggleInput (0);
    EXPECT_EQ (text (switches.on), "Keyboard");

    // A refresh hands over the names listed so far, then lists the inputs anew.
    switches.inputs.add ("Pads");
    list.refreshDevices();
    ASSERT_EQ (switches.refreshes.size(), 1);
    EXPECT_EQ (switches.refreshes[0], "Chanter|Keyboard");
    EXPECT_EQ (text (list.getDeviceNames()), "Chanter|Keyboard|Pads");

    // Without switches there is nothing to switch.
    MidiInputSwitches::install (nullptr);
    list.toggleInput (2);
    EXPECT_EQ (text (switches.on), "Keyboard");
}
} // namespace cornavox::test
