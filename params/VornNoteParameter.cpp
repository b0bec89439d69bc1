/*
 * Stores one clamped integer atomically and shows it as a note name or as "CC n". It posts a
 * change message whenever the notation changes, so widgets re-read the name.
 */
#include "params/VornNoteParameter.h"

#include "params/NotationManager.h"

#include <cmath>

VornNoteParameter::VornNoteParameter (const juce::String& k, const juce::String& l, const juce::String& g,
                                      int defaultNumber)
    : VornNumericalParameter (k, l, g)
    , value (defaultNumber)
{
    type = noteType;
    if (auto* notation = NotationManager::getInstance())
        notation->addChangeListener (this);
}

VornNoteParameter::~VornNoteParameter()
{
    if (auto* notation = NotationManager::getInstance())
        notation->removeChangeListener (this);
}

void VornNoteParameter::setValue (int newNumber, bool quiet)
{
    // For example 200 becomes 127 and -5 becomes -2.
    newNumber = juce::jlimit (lowest, highest, newNumber);
    if (value.exchange (newNumber) != newNumber)
        reportChange (quiet);
}

void VornNoteParameter::setShowAsNoteName (bool shouldShowNoteName)
{
    if (showAsNoteName.exchange (shouldShowNoteName) != shouldShowNoteName)
        postChange();
}

juce::String VornNoteParameter::getValueText() const
{
    auto number = getValue();
    if (isShownAsNoteName())
        return NotationManager::getNoteName (number);
    // Negative numbers show "-"; 5 shows "CC 5".
    return number < 0 ? juce::String ("-") : "CC " + juce::String (number);
}

// For example 64.7 stores 64, -1.5 stores -1 and 300 stores 127; NaN and infinities are ignored.
void VornNoteParameter::setDisplayValue (double displayValue, bool quiet)
{
    // Limited first, so the conversion to int is always defined.
    if (std::isfinite (displayValue))
        setValue (static_cast<int> (juce::jlimit<double> (lowest, highest, displayValue)), quiet);
}

void VornNoteParameter::setFromMidi (int midiValue)
{
    // Not quiet, so the owner is called for every MIDI change.
    setValue (midiValue, false);
}

void VornNoteParameter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != nullptr && source == NotationManager::getInstance())
        postChange();
}
