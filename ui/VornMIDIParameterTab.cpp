/*
 * Shows one table row per item of MIDI_CONTROL_PARAMETER and fetches the record of each row from
 * MidiControlRegistry by row index, keeping no copy of the records. The constructor looks up five
 * editor parameters by key and listens to all of them. Any change repaints the table, and a change
 * from the translation follower also renames the header columns. Selecting row r writes id r + 1
 * into the control parameter.
 */
#include "ui/VornMIDIParameterTab.h"

#include "params/MidiControlRecord.h"
#include "params/MidiControlRegistry.h"
#include "params/NotationManager.h"
#include "params/Translation.h"
#include "params/VornEnumParameter.h"
#include "params/VornParameterManager.h"
#include "ui/TextFit.h"

namespace
{
// A column's translation key, its starting width and its maximum width.
struct ColumnSpec
{
    const char* label;
    int width, maximumWidth;
};

// Column ids come from position, starting at groupColumn, so this order must match the Column
// enum.
constexpr ColumnSpec columns[] = {
    { "_group", 290, 100 },  { "_parameter", 290, 400 }, { "_parameter_type", 90, 400 },
    { "_CC_note", 70, 400 }, { "_inversed", 70, 400 },   { "_midi_control_switch_type", 110, 400 },
};

// The index into this list matches the index into watched. Entry 0 must stay
// MIDI_CONTROL_PARAMETER, because the constructor casts watched[0] into the row source.
constexpr const char* watchedKeys[] = { "MIDI_CONTROL_PARAMETER", "MIDI_CONTROL_SWITCH_TYPE", "MIDI_CONTROL_INVERSED",
                                        "MIDI_CONTROL_CC_NOTE", "MIDI_CONTROL_VALUE" };

const juce::Colour selectedRow (173, 216, 230), middleGrey (0xff808080);

// An unknown switch type gives an empty key, which cellText turns into an empty cell.
juce::String switchTypeLabel (int type)
{
    switch (type)
    {
    case MidiControlRecord::moment:
        return "_moment";
    case MidiControlRecord::toggle:
        return "_toggle";
    case MidiControlRecord::autoSwitch:
        return "_auto";
    default:
        return {};
    }
}
} // namespace

VornMIDIParameterTab::VornMIDIParameterTab (VornParameterManager& manager)
{
    // A key the manager does not know leaves a null slot, which is skipped here and again in the
    // destructor.
    for (size_t i = 0; i < watched.size(); ++i)
    {
        watched[i] = manager.getParameter (watchedKeys[i]);
        if (watched[i] != nullptr)
            watched[i]->addChangeListener (this);
    }
    // If that parameter is not an enum parameter this is null, and the table shows no rows.
    controlParameter = dynamic_cast<VornEnumParameter*> (watched[0]);

    addAndMakeVisible (table);
    table.setModel (this);
    table.setOutlineThickness (1);
    table.setColour (juce::ListBox::outlineColourId, middleGrey);
    table.setColour (juce::TableHeaderComponent::highlightColourId, juce::Colour (190, 190, 190));
    table.setMultipleSelectionEnabled (false);

    auto& header = table.getHeader();
    header.setPopupMenuActive (false);
    table.setHeaderHeight (headerHeight);
    // Ids run 1 to 6 in columns order, each column with a minimum width of 20.
    int id = groupColumn;
    for (auto& column : columns)
        header.addColumn (Translation::translate (column.label), id++, column.width, 20, column.maximumWidth);
    // Marked as sorted without sorting anything: the rows keep the registry's order.
    header.setSortColumnId (groupColumn, true);

    // Selecting row 0 goes through selectedRowsChanged, so the control parameter starts on id 1.
    table.selectRow (0);
}

VornMIDIParameterTab::~VornMIDIParameterTab()
{
    for (auto* parameter : watched)
        if (parameter != nullptr)
            parameter->removeChangeListener (this);
    table.setModel (nullptr);
}

juce::String VornMIDIParameterTab::cellText (const MidiControlRecord& record, int column)
{
    // A number of -1 means no assignment, which blanks both the number cell and the switch-type
    // cell.
    const int number = record.getNumber();
    switch (column)
    {
    case groupColumn:
        return Translation::translate (record.getGroup());
    case parameterColumn:
        return Translation::translate (record.getLabel());
    case kindColumn:
        return Translation::translate (record.isContinuous() ? "_linear" : "_on_off");
    case numberColumn:
        if (number == -1)
            return {};
        // A controller reads like "CC 7"; a note takes its name from NotationManager in the
        // current notation.
        return record.isController() ? "CC " + juce::String (number) : NotationManager::getNoteName (number);
    case inversionColumn:
        return record.isInverted() ? Translation::translate ("_yes") : juce::String();
    case switchTypeColumn:
    {
        const auto label = switchTypeLabel (record.getSwitchType());
        // A switch type shows only for an assigned on/off record whose type has a label.
        if (number == -1 || record.isContinuous() || label.isEmpty())
            return {};
        return Translation::translate (label);
    }
    default:
        return {};
    }
}

int VornMIDIParameterTab::getNumRows()
{
    // The row count comes from the parameter's items, not from the registry, which is why
    // paintCell also checks that the registry returns a record.
    return controlParameter != nullptr ? controlParameter->getNumItems() : 0;
}

void VornMIDIParameterTab::paintRowBackground (juce::Graphics& g, int, int, int, bool rowIsSelected)
{
    if (rowIsSelected)
        g.fillAll (selectedRow);
}

void VornMIDIParameterTab::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    // Out-of-range rows and rows without a record leave the cell blank, but the separator below is
    // still drawn.
    if (row >= 0 && row < getNumRows())
        if (auto* record = MidiControlRegistry::getMidiControl (row))
        {
            g.setColour (juce::Colours::black);
            g.setFont (cellFont);
            TextFit::draw (g, cellText (*record, column), { 2, 0, width - 4, height },
                           juce::Justification::centredLeft);
        }

    // A 1-pixel line at the right edge of every cell, at 20% black.
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRect (width - 1, 0, 1, height);
}

void VornMIDIParameterTab::selectedRowsChanged (int lastRowSelected)
{
    // Example: row 2 selects id 3. No selection, reported as -1, gives id 0.
    if (controlParameter != nullptr)
        controlParameter->selectId (lastRowSelected + 1, false);
}

void VornMIDIParameterTab::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Any other source is one of the watched parameters, and that needs only the repaint.
    if (TranslationFollower::isSource (source))
        translateHeader();
    repaint();
}

void VornMIDIParameterTab::translateHeader()
{
    auto& header = table.getHeader();
    // Uses the same id numbering as the constructor, so each name lands on its own column.
    int id = groupColumn;
    for (auto& column : columns)
        header.setColumnName (id++, Translation::translate (column.label));
}

void VornMIDIParameterTab::resized()
{
    table.setBounds (getLocalBounds().reduced (margin));
}
