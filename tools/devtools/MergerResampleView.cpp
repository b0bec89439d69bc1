/*
 * Draws each shown sample as one red pixel per column, positive values downward.
 */
#include "tools/devtools/MergerResampleView.h"

void MergerResampleView::paintSamples (juce::Graphics& g, const float* samples, int count)
{
    g.setColour (juce::Colour (0xffff0000));
    for (int x = 0; x < count; ++x)
        g.fillRect (x, rowOf (samples[x], false), 1, 1);
}
