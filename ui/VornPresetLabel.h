#pragma once

#include "ui/VornLabel.h"

class VornBoolParameter;

/** The label of the current preset's name: a VornLabel (the screen binds the
    name) over the display-bar picture "ECRAN_png", whose text turns amber
    (0xdcffae27) while PRESET_MODIFIED is on and teal (0xff87d0d0) otherwise.
    Narrower than 400 pixels it draws the picture stretched behind its text.
    While its parameter is hidden (no preset is current) it shows no name,
    its picture still in place. */
class VornPresetLabel : public VornLabel
{
public:
    /** Listens to PRESET_MODIFIED of manager from now on. */
    VornPresetLabel (VornParameterManager& manager, const juce::String& componentName, const juce::String& textLabel);
    ~VornPresetLabel() override;

    void paint (juce::Graphics& g) override;

    /** PRESET_MODIFIED: the text colour follows it; every source: refresh. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void applyModifiedColour();

    VornParameter* presetModified = nullptr;
    juce::Image background;
    bool colourPending = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornPresetLabel)
};
