#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VornDoubleParameter;
class VornParameterManager;

/** The stereo output meter: two columns of 12 segments showing LEVEL_LEFT and
    LEVEL_RIGHT (0..7 from the engine, ten times a second); a level of n
    lights the n lowest segments. Repaints its own bounds on every change
    message of either level and takes no input. */
class LevelMeter : public juce::Component, public juce::ChangeListener
{
public:
    /** Finds and listens to LEVEL_LEFT and LEVEL_RIGHT of manager. */
    explicit LevelMeter (VornParameterManager& manager);
    ~LevelMeter() override;

    static constexpr int numSegments = 12;
    /** Lit colour of a segment: cyan below 10, yellow 10, red 11 (the top). */
    static juce::Colour litColour (int segment) noexcept;
    static constexpr juce::uint32 darkColour = 0xcc000000;

    void paint (juce::Graphics& g) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    VornDoubleParameter* leftLevel = nullptr;
    VornDoubleParameter* rightLevel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeter)
};
