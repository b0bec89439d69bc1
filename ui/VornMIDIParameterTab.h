#pragma once

#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class MidiControlRecord;
class VornEnumParameter;
class VornParameter;
class VornParameterManager;

/** The table of the MIDI-mappable parameters and their assignments: one row
    per MidiControlRecord in registry order (one per item of
    MIDI_CONTROL_PARAMETER), with its group, caption, kind (continuous or
    on/off), controller or note, inversion and switch type.

    Selecting row r selects item r + 1 of MIDI_CONTROL_PARAMETER, telling its
    owner (the MIDI mapper), which then shows that record in the editor
    parameters. The table repaints whenever one of those parameters changes
    (learning, editing or clearing an assignment changes them) and translates
    its header again after a change of language. Message thread only.
*/
class VornMIDIParameterTab : public juce::Component, public juce::TableListBoxModel, public juce::ChangeListener
{
public:
    /** The table lies this far inside the tab on every side. */
    static constexpr int margin = 8;
    static constexpr int headerHeight = 40;

    /** Columns, by id from 1. */
    enum Column
    {
        groupColumn = 1,
        parameterColumn,
        kindColumn,
        numberColumn,
        inversionColumn,
        switchTypeColumn
    };

    /** Listens to the editor parameters of manager and selects row 0. */
    explicit VornMIDIParameterTab (VornParameterManager& manager);
    ~VornMIDIParameterTab() override;

    /** The text of a cell (empty for a row without a record). */
    static juce::String cellText (const MidiControlRecord& record, int column);

    juce::TableListBox& getTable() noexcept { return table; }

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void sortOrderChanged (int, bool) override { }
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

private:
    void translateHeader();

    VornEnumParameter* controlParameter = nullptr;
    std::array<VornParameter*, 5> watched {};
    juce::TableListBox table;
    const juce::Font cellFont { 20.0f, juce::Font::plain };
    TranslationFollower translation { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornMIDIParameterTab)
};
