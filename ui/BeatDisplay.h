#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VornBoolParameter;
class VornDoubleParameter;
class VornParameter;
class VornParameterManager;
class VornStringEnumParameter;

/** The metronome's beat row: one glass ball per beat of METRONOME_MEASURE,
    centred; while METRONOME_ON is on, the balls up to METRONOME_BEAT are red
    (16 means no beat: all black). Repaints on every change message of the
    three parameters and takes no input. */
class BeatDisplay : public juce::Component, public juce::ChangeListener
{
public:
    /** Finds and listens to METRONOME_BEAT, METRONOME_MEASURE and METRONOME_ON of manager. */
    explicit BeatDisplay (VornParameterManager& manager);
    ~BeatDisplay() override;

    /** Balls per measure from the selected measure id: 1 "click" 1, 2 "2:4" 2,
        3 "3:4" 3, 4 "4:4" 4, 5 "6:8" 6; another id keeps the count. */
    void updateBeatCount();
    int getBeatsPerMeasure() const noexcept { return beatsPerMeasure; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    std::array<VornParameter*, 3> parameters() const noexcept;

    VornDoubleParameter* beatParameter = nullptr;
    VornStringEnumParameter* measureParameter = nullptr;
    VornBoolParameter* onParameter = nullptr;
    int beatsPerMeasure = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BeatDisplay)
};
