/*
 * Holds a view's rendered audio, counts the samples visible from its display offset and maps
 * values to pixel rows for the subclasses' paintSamples.
 */
#include "tools/devtools/MergerView.h"

#include <cmath>

MergerView::MergerView()
    : buffer (std::make_unique<juce::AudioBuffer<float>>())
{
    setOpaque (true);
}

void MergerView::clear()
{
    displayOffset = 0;
    buffer->setSize (2, 0);
}

juce::AudioBuffer<float>& MergerView::prepareBuffer()
{
    displayOffset = 0;
    // Resizing does not promise zeroed samples, so the clear that follows zeroes them all.
    buffer->setSize (2, columns, false, false, true);
    buffer->clear();
    return *buffer;
}

void MergerView::setData (std::unique_ptr<juce::AudioBuffer<float>> data)
{
    // A null argument becomes an empty buffer, so buffer is never null.
    buffer = data != nullptr ? std::move (data) : std::make_unique<juce::AudioBuffer<float>>();
}

int MergerView::getCount() const noexcept
{
    const int available = buffer->getNumChannels() > 0 ? buffer->getNumSamples() : 0;
    // The offset is clamped first, e.g. 1500 samples at offset 1200 draw 300, and at offset 2000
    // none.
    return juce::jlimit (0, columns, available - juce::jlimit (0, available, displayOffset));
}

void MergerView::scaleShown (float factor)
{
    // Scales from index 0, not from the display offset.
    const int count = juce::jmin (columns, buffer->getNumSamples());
    for (int c = 0; c < buffer->getNumChannels(); ++c)
        buffer->applyGain (c, 0, count, factor);
}

int MergerView::rowOf (float v, bool upward) const noexcept
{
    const float half = static_cast<float> (getHeight()) / 2.0f;
    // Beyond four half-heights nothing is visible anyway; NaN goes to the centre.
    const float limited = std::isnan (v) ? 0.0f : juce::jlimit (-4.0f, 4.0f, v);
    // Example: height 200, v 0.5 gives row 50 upward, 150 downward.
    return static_cast<int> (upward ? half - limited * half : limited * half + half);
}

void MergerView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
    const int count = getCount();
    g.setColour (juce::Colour (0xffffffff));
    g.drawLine (0.0f, static_cast<float> (getHeight() / 2), static_cast<float> (count),
                static_cast<float> (getHeight() / 2));
    if (count > 0)
        paintSamples (g, buffer->getReadPointer (0, juce::jlimit (0, buffer->getNumSamples(), displayOffset)), count);
}
