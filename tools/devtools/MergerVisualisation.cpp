/*
 * Draws each column's sample as a red dot on top of a full-height line wherever a period mark is
 * set; the line is green when that column's sample index lies inside the loop, ends included, and
 * white otherwise.
 */
#include "tools/devtools/MergerVisualisation.h"

void MergerVisualisation::clear()
{
    MergerView::clear();
    marks.fill (0);
}

void MergerVisualisation::setLoopAndPosition (int newLoopStart, int newLoopEnd, int newPosition) noexcept
{
    loopStart = newLoopStart;
    loopEnd = newLoopEnd;
    position = newPosition;
}

void MergerVisualisation::paintSamples (juce::Graphics& g, const float* samples, int count)
{
    const int h = getHeight();
    for (int x = 0; x < count; ++x)
    {
        if (marks[(size_t)x] == 1)
        {
            // Widened first so that position plus the column cannot overflow int.
            const juce::int64 at = static_cast<juce::int64> (position) + x;
            const bool inLoop = loopStart <= at && at <= loopEnd;
            g.setColour (juce::Colour (inLoop ? 0xff008000 : 0xffffffff));
            g.fillRect (x, 0, 1, h);
        }
        g.setColour (juce::Colour (0xffff0000));
        g.fillRect (x, rowOf (samples[x], true), 1, 1);
    }
}
