#include "screens/SoundScreen.h"

SoundScreen::SoundScreen() = default;

SoundScreen::~SoundScreen() = default;

void SoundScreen::composeBackground (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    ++backgroundCompositions;
    background = juce::Image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (background);
    draw (g);
}

void SoundScreen::paintBackground (juce::Graphics& g) const
{
    g.setOpacity (1.0f);
    g.drawImageAt (background, 0, 0);
}
