#pragma once

#include "params/VornNumericalParameter.h"

/** A MIDI note or controller number (type code 2), -2..127; -1 usually means
    none. Shown as a note name in the current notation, or as "CC n". Its
    display side is fixed: -1..127 in steps of 1, fine drag factor 10.
*/
class VornNoteParameter : public VornNumericalParameter
{
public:
    static constexpr int lowest = -2;
    static constexpr int highest = 127;

    VornNoteParameter (const juce::String& key, const juce::String& label, const juce::String& group,
                       int defaultNumber);
    ~VornNoteParameter() override;

    /** ANY */
    int getValue() const noexcept { return value.load(); }
    /** ANY: clamps to -2..127, then the change protocol. */
    void setValue (int newNumber, bool quiet);

    /** ANY: whether getValueText names the note (true at construction) or writes "CC n". */
    bool isShownAsNoteName() const noexcept { return showAsNoteName.load(); }
    /** CT: stores the flag and posts a change message when it differs. */
    void setShowAsNoteName (bool shouldShowNoteName);

    /** The note name ("-" outside 0..127), or "-" / "CC n" when not shown as a note. */
    juce::String getValueText() const override;

    double getFineDragFactor() const override { return 10.0; }
    double getDisplayValue() const override { return getValue(); }
    double getDisplayMinimum() const override { return -1.0; }
    double getDisplayMaximum() const override { return 127.0; }
    double getDisplayInterval() const override { return 1.0; }
    int getRangeVersion() const override { return 1; }
    /** ANY: setValue with the display value truncated toward zero. */
    void setDisplayValue (double displayValue, bool quiet) override;

    /** RT: the MIDI value is the note number itself (no scaling, no inversion); calls the owner. */
    void setFromMidi (int midiValue) override;

    /** CT: follows the notation: posts a change message so widgets rename the note. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    std::atomic<int> value;
    std::atomic<bool> showAsNoteName { true };
};
