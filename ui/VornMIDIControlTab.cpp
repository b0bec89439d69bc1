/*
 * Lists MIDI input names in a list box that is its own model, and switches those inputs through
 * the installed MidiInputSwitches. The only state is deviceNames: it is read at construction and
 * replaced by refreshDevices, which checkDeviceChanges calls once the present names differ from
 * it. Paint and toggle ask the switches about each name, so the ticks follow the switches, not a
 * copy kept here.
 */
#include "ui/VornMIDIControlTab.h"

#include "midi/MidiInputSwitches.h"
#include "params/Translation.h"
#include "ui/TextFit.h"

#include <juce_audio_devices/juce_audio_devices.h>

// The names are filled in before setModel and updateContent, so the first getNumRows already
// counts them.
VornMIDIControlTab::VornMIDIControlTab()
    : deviceNames (currentDeviceNames())
{
    setModel (this);
    setOutlineThickness (1);
    setRowHeight (rowHeight);
    getViewport()->setSingleStepSizes (20, rowHeight);
    updateContent();
}

VornMIDIControlTab::~VornMIDIControlTab()
{
    // The ListBox base is destroyed after this object's own part, so the model pointer to this is
    // cleared first, or the base could call back into a half-destroyed model.
    setModel (nullptr);
}

juce::StringArray VornMIDIControlTab::currentDeviceNames()
{
    // When switches are installed their list wins, even if it differs from the system's devices;
    // the framework's device list is only the fallback.
    if (auto* switches = MidiInputSwitches::installed())
        return switches->getMidiInputNames();

    juce::StringArray names;
    for (auto& input : juce::MidiInput::getAvailableDevices())
        names.add (input.name);
    return names;
}

// Without switches every tick box paints unticked.
bool VornMIDIControlTab::isEnabled (const juce::String& name)
{
    auto* switches = MidiInputSwitches::installed();
    return switches != nullptr && switches->isMidiInputEnabled (name);
}

void VornMIDIControlTab::refreshDevices()
{
    // The switches get the names listed so far before they are replaced, since they need the old
    // list to tell which inputs are new.
    if (auto* switches = MidiInputSwitches::installed())
        switches->refreshMidiDevices (deviceNames);
    deviceNames = currentDeviceNames();
    updateContent();
    repaint();
}

juce::String VornMIDIControlTab::checkDeviceChanges()
{
    // Example: listed {A, B}, present {B, C} gives a line for C as new, then a line for A as
    // removed. Names are compared as whole strings, so a renamed input shows as one removed and
    // one new.
    const auto current = currentDeviceNames();
    juce::String changes;
    for (auto& name : current)
        if (!deviceNames.contains (name))
            changes << Translation::translate ("_new_midi_input") << " " << name << "\n";
    for (auto& name : deviceNames)
        if (!current.contains (name))
            changes << Translation::translate ("_removed_midi_input") << " " << name << "\n";

    // refreshDevices reads the names again rather than reusing current.
    if (changes.isNotEmpty())
        refreshDevices();
    return changes;
}

void VornMIDIControlTab::toggleInput (int row)
{
    // Rejects -1, which means no row, and rows past the end.
    if (!juce::isPositiveAndBelow (row, deviceNames.size()))
        return;
    // Without switches nothing is switched, but the list still repaints.
    if (auto* switches = MidiInputSwitches::installed())
        switches->setMidiInputEnabled (deviceNames[row], !isEnabled (deviceNames[row]));
    repaint();
}

int VornMIDIControlTab::getNumRows()
{
    return deviceNames.size();
}

void VornMIDIControlTab::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (!juce::isPositiveAndBelow (row, deviceNames.size()))
        return;

    if (rowIsSelected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.6f));

    const bool enabled = isEnabled (deviceNames[row]);
    // The tick box is 0.75 of the row height and ends at x = rowHeight. For height 36 that is a
    // 27-pixel box at x 9, y 4.5, which lies inside the strip where a click toggles.
    const float side = static_cast<float> (height) * 0.75f;
    getLookAndFeel().drawTickBox (g, *this, static_cast<float> (rowHeight) - side,
                                  (static_cast<float> (height) - side) * 0.5f, side, side, enabled, true, true, false);

    // The name starts after that strip, 2 pixels short of the right edge, and fades to 60% while
    // its input is off.
    g.setFont (static_cast<float> (height) * 0.6f);
    g.setColour (findColour (juce::ListBox::textColourId).withMultipliedAlpha (enabled ? 1.0f : 0.6f));
    TextFit::draw (g, deviceNames[row], { rowHeight, 0, width - rowHeight - 2, height },
                   juce::Justification::centredLeft);
}

void VornMIDIControlTab::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // Every click selects the row, but only a click in the tick-box strip left of rowHeight also
    // toggles.
    selectRow (row);
    if (event.x < rowHeight)
        toggleInput (row);
}

void VornMIDIControlTab::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    toggleInput (row);
}

void VornMIDIControlTab::returnKeyPressed (int row)
{
    toggleInput (row);
}

void VornMIDIControlTab::paintOverChildren (juce::Graphics& g)
{
    // Over the rows' viewport, which is opaque and would hide what paint draws.
    juce::ListBox::paintOverChildren (g);
    // The grey text is drawn in the top half only, and only while no name is listed.
    if (!deviceNames.isEmpty())
        return;

    g.setColour (juce::Colour (0xff808080));
    g.setFont (13.0f);
    TextFit::draw (g, Translation::translate ("_no_device"), { 0, 0, getWidth(), getHeight() / 2 },
                   juce::Justification::centred);
}
