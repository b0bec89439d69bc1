#pragma once

#include "params/VornParameter.h"

/** A text parameter (type code 1): file names, folder paths, preset names. */
class VornStringParameter : public VornParameter
{
public:
    VornStringParameter (const juce::String& key, const juce::String& label, const juce::String& group,
                         const juce::String& defaultText);

    /** ANY: a copy of the text. */
    juce::String getValue() const;

    /** ANY: the change protocol; with force, an equal text counts as a change. */
    void setValue (const juce::String& newText, bool quiet, bool force = false);

    /** The stored text. */
    juce::String getValueText() const override { return getValue(); }

private:
    juce::String value;
};
