/*
 * Paints the component's whole area opaque white on every repaint.
 */
#include "ui/VornRessources.h"

void VornRessources::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xffffffff));
}
