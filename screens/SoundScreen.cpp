/*
 * Passes the sound screens' background to FixedBackground, which composes it once for each scale
 * and copies it at each paint.
 */
#include "screens/SoundScreen.h"

SoundScreen::SoundScreen() = default;

SoundScreen::~SoundScreen() = default;

void SoundScreen::composeBackground (int width, int height, std::function<void (juce::Graphics&)> draw)
{
    background.setDrawing ({ width, height }, std::move (draw));
}

void SoundScreen::paintBackground (juce::Graphics& g)
{
    background.draw (g);
}
