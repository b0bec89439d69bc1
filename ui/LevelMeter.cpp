/*
 * Draws two segment columns from two level parameters that are looked up once by name. A missing
 * parameter, or one of another type, leaves a null pointer, and that column stays unlit. Listening
 * starts in the constructor and stops in the destructor. Every change message only triggers a
 * repaint, and paint reads the current display values.
 */
#include "ui/LevelMeter.h"

#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"

#include <cmath>

LevelMeter::LevelMeter (VornParameterManager& manager)
    : leftLevel (dynamic_cast<VornDoubleParameter*> (manager.getParameter ("LEVEL_LEFT")))
    , rightLevel (dynamic_cast<VornDoubleParameter*> (manager.getParameter ("LEVEL_RIGHT")))
{
    setInterceptsMouseClicks (false, false);
    for (auto* level : { leftLevel, rightLevel })
        if (level != nullptr)
            level->addChangeListener (this);
}

LevelMeter::~LevelMeter()
{
    for (auto* level : { leftLevel, rightLevel })
        if (level != nullptr)
            level->removeChangeListener (this);
}

juce::Colour LevelMeter::litColour (int segment) noexcept
{
    if (segment == numSegments - 1)
        return juce::Colour (0xffff0000);
    if (segment == numSegments - 2)
        return juce::Colour (0xffffff00);
    return juce::Colour (0xff3edef2);
}

void LevelMeter::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // A 3-pixel margin at the top and bottom leaves h - 6 pixels, split into 12 slots. With h =
    // 126 the pitch is 10: each segment is 5 pixels tall and starts 1 pixel into its slot.
    const float pitch = static_cast<float> (h - 6) / static_cast<float> (numSegments);
    const float columnWidth = static_cast<float> (w / 2 - 6);

    int channel = 0;
    for (auto* level : { leftLevel, rightLevel })
    {
        // Halves round to even, as the display value is an integer in practice.
        const int lit = level != nullptr ? static_cast<int> (std::nearbyint (level->getDisplayValue())) : 0;
        // Each channel takes half the width, inset 3 pixels from the half's left edge, with 6
        // pixels taken off its width.
        const float left = static_cast<float> (3 + channel * (w / 2));
        for (int k = numSegments - 1; k >= 0; --k)
        {
            const float top = 3.0f + static_cast<float> (numSegments - 1 - k) * pitch + 0.1f * pitch;
            // A level of 0 lights no segment, and any level of 12 or more lights them all.
            g.setColour (k < lit ? litColour (k) : juce::Colour (darkColour));
            g.fillRect (juce::Rectangle<float> (left, top, columnWidth, 0.5f * pitch));
        }
        ++channel;
    }
}

void LevelMeter::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}
