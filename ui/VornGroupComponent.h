#pragma once

#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A group box whose title is a translation label, translated again after
    every change of language. Clicks pass through to its children. */
class VornGroupComponent : public juce::GroupComponent, public juce::ChangeListener
{
public:
    VornGroupComponent (const juce::String& componentName = {}, const juce::String& textLabel = {});
    ~VornGroupComponent() override;

    /** Listens to Translation and translates the title; for boxes built in place. */
    void initialise();

    const juce::String& getTextLabel() const noexcept { return textLabel; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::String textLabel;
    TranslationFollower translation { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornGroupComponent)
};
