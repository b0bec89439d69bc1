#pragma once

#include "ArtCatalogue.h"

#include <juce_graphics/juce_graphics.h>

/** Makes the picture of one catalogue entry: a registered painter's drawing,
    or an SVG file of the art folder drawn to fill the stated size. */
struct PictureRenderer
{
    explicit PictureRenderer (const juce::File& artFolder)
        : folder (artFolder)
    {
    }

    /** The picture at exactly the entry's size, or an invalid image with the
        reason in error (unknown painter, unreadable SVG, wrong size). */
    juce::Image render (const ArtCatalogue::Entry& entry, juce::String& error) const;

private:
    juce::Image renderSvg (const ArtCatalogue::Entry& entry, juce::String& error) const;

    juce::File folder;
};
