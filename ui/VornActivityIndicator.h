#pragma once

#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VornDoubleParameter;

/** A lamp showing a double parameter bound by key: a rounded rectangle over
    the whole component (corner 0.4 x its width), dark (0xcc000000) at 0,
    light green at 1, yellow at 3 and red at any other value. Repaints on the
    parameter's change messages and takes no input. */
class VornActivityIndicator : public juce::Component, public juce::ChangeListener
{
public:
    explicit VornActivityIndicator (const juce::String& componentName = {});
    ~VornActivityIndicator() override;

    /** The binding rule (release, empty key stops, look up, listen), then repaint. */
    void setParameter (const juce::String& key, VornParameterManager& manager);

    /** The lamp colour for a value. */
    static juce::Colour colourFor (double value) noexcept;

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    ParameterBinding binding { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornActivityIndicator)
};
