/*
 * Draws the metronome's beat row from three parameters looked up by name in the manager. The
 * constructor subscribes to each parameter it found and the destructor unsubscribes the same set
 * through parameters(), so a missing one is skipped on both sides. Every change message repaints;
 * one from the measure parameter first recomputes the ball count. paint reads the beat and on
 * values afresh each time and keeps only the count.
 */
#include "ui/BeatDisplay.h"

#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"

// dynamic_cast leaves a pointer null when the name is absent or of another type, and every later
// use checks for null.
BeatDisplay::BeatDisplay (VornParameterManager& manager)
    : beatParameter (dynamic_cast<VornDoubleParameter*> (manager.getParameter ("METRONOME_BEAT")))
    , measureParameter (dynamic_cast<VornStringEnumParameter*> (manager.getParameter ("METRONOME_MEASURE")))
    , onParameter (dynamic_cast<VornBoolParameter*> (manager.getParameter ("METRONOME_ON")))
{
    setInterceptsMouseClicks (false, false);
    for (auto* parameter : parameters())
        if (parameter != nullptr)
            parameter->addChangeListener (this);
    // The count must be known before the first paint; until a known measure id is read it stays 0
    // and paint draws nothing.
    updateBeatCount();
}

BeatDisplay::~BeatDisplay()
{
    for (auto* parameter : parameters())
        if (parameter != nullptr)
            parameter->removeChangeListener (this);
}

std::array<VornParameter*, 3> BeatDisplay::parameters() const noexcept
{
    return { beatParameter, measureParameter, onParameter };
}

void BeatDisplay::updateBeatCount()
{
    if (measureParameter == nullptr)
        return;

    switch (measureParameter->getSelectedId())
    {
    case 1:
        beatsPerMeasure = 1;
        break;
    case 2:
        beatsPerMeasure = 2;
        break;
    case 3:
        beatsPerMeasure = 3;
        break;
    case 4:
        beatsPerMeasure = 4;
        break;
    case 5:
        beatsPerMeasure = 6;
        break;
    default:
        break;
    }
}

void BeatDisplay::paint (juce::Graphics& g)
{
    if (beatsPerMeasure < 1)
        return;

    int current = -1;
    // Index of the last red ball. Example with 3 beats per measure and beat value 4: (4 - 1 + 3) %
    // 3 = 0, so only the first ball is red. Beat 16, or the metronome off, leaves -1 and every
    // ball black.
    if (onParameter != nullptr && onParameter->getValue() && beatParameter != nullptr
        && beatParameter->getValue() != 16.0)
        current = (static_cast<int> (beatParameter->getValue()) - 1 + beatsPerMeasure) % beatsPerMeasure;

    const int w = getWidth();
    // Six balls with five 5-pixel gaps fit the width: at width 205, (205 - 25) / 6 = 30 pixels per
    // ball, 35 per step, and six balls span 6 * 35 - 5 = 205.
    const int size = juce::jmin (getHeight(), (w - 25) / 6);
    const int pitch = size + 5;
    // Centres the row, which spans beatsPerMeasure * pitch - 5: at width 205 with 4 balls, x =
    // (205 - 140 + 5) / 2 = 35.
    const int x = (w - beatsPerMeasure * pitch + 5) / 2;

    for (int i = 0; i < beatsPerMeasure; ++i)
        juce::LookAndFeel_V2::drawGlassSphere (g, static_cast<float> (x + i * pitch), 0.0f, static_cast<float> (size),
                                               juce::Colour (i <= current ? 0xffff0000 : 0xff000000), 0.5f);
}

void BeatDisplay::resized()
{
    updateBeatCount();
}

void BeatDisplay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != nullptr && source == measureParameter)
        updateBeatCount();
    repaint();
}
