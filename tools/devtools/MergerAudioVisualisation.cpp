/*
 * Draws each sample as a one-pixel dot in its column. Testing secondMark first makes red win
 * wherever both marks are passed.
 */
#include "tools/devtools/MergerAudioVisualisation.h"

void MergerAudioVisualisation::paintSamples (juce::Graphics& g, const float* samples, int count)
{
    for (int x = 0; x < count; ++x)
    {
        const auto colour = x >= secondMark ? 0xffff0000 : x >= firstMark ? 0xff0000ff : 0xff90ee90;
        g.setColour (juce::Colour (colour));
        g.fillRect (x, rowOf (samples[x], false), 1, 1);
    }
}
