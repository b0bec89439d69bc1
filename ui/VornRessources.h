/*
 * Declares a component with no children, whose layout step does nothing and whose painting fills
 * it white.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A plain white filler. */
class VornRessources : public juce::Component
{
public:
    VornRessources() = default;

    void paint (juce::Graphics& g) override;
    void resized() override { }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornRessources)
};
