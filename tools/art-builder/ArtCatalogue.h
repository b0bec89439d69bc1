#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The list of pictures the art builder makes, read from "pictures.txt" in the
    art folder: one picture a line, "FILE.png WIDTH HEIGHT SOURCE", where SOURCE
    is either a painter's key or an SVG file in the art folder ("icons/x.svg"),
    optionally followed by "@AARRGGBB": the SVG's colours and alpha multiplied
    by that colour (a darker or tinted variant of the same drawing).
    Blank lines and lines starting with '#' are skipped. The build reads the same
    file to know what the builder writes. */
struct ArtCatalogue
{
    struct Entry
    {
        juce::String file; // output file name, "NAME.png"
        int width = 0;
        int height = 0;
        juce::String source; // painter key, or SVG path relative to the art folder with an optional "@AARRGGBB"

        juce::String svgPath() const { return source.upToFirstOccurrenceOf ("@", false, false); }
        bool isSvg() const { return svgPath().endsWithIgnoreCase (".svg"); }
        bool isTinted() const { return source.containsChar ('@'); }
        juce::Colour tint() const
        {
            return juce::Colour (
                static_cast<juce::uint32> (source.fromFirstOccurrenceOf ("@", false, false).getHexValue64()));
        }
        /** The name the embedded data goes by: the file name with "." as "_". */
        juce::String resourceName() const { return file.replaceCharacter ('.', '_'); }
    };

    std::vector<Entry> entries;

    /** Reads a catalogue text. A malformed line, a duplicate file or a size
        outside 1..4096 fails with the line number in the message. */
    static juce::Result parse (const juce::String& text, ArtCatalogue& result);
    static juce::Result load (const juce::File& file, ArtCatalogue& result);
};
