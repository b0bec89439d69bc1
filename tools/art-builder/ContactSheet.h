#pragma once

#include "ArtCatalogue.h"

#include <juce_graphics/juce_graphics.h>

/** One picture of every image for a person to look over: each on a
    checkerboard with its name and size (small ones also three times larger,
    large ones reduced), then a line of sample text in each of the five font styles. */
struct ContactSheet
{
    static constexpr int sheetWidth = 1800;

    static juce::Image make (const std::vector<std::pair<ArtCatalogue::Entry, juce::Image>>& pictures);
};
