/*
 * Reads the art catalogue text line by line into entries, checking each line in turn and stopping
 * at the first bad one with a message that starts with its line number. parse clears result first,
 * so after a failure it holds the entries of the lines before the bad one. load only checks that
 * the file exists and hands its text to parse.
 */
#include "ArtCatalogue.h"

#include <set>

juce::Result ArtCatalogue::parse (const juce::String& text, ArtCatalogue& result)
{
    result.entries.clear();
    // Holds each accepted entry's resource name, so two files whose names differ only by '.'
    // against '_' ("a.b.png" and "a_b.png" both give "a_b_png") count as listed twice.
    std::set<juce::String> seen;
    const auto lines = juce::StringArray::fromLines (text);

    for (int i = 0; i < lines.size(); ++i)
    {
        const auto line = lines[i].trim();
        if (line.isEmpty() || line.startsWithChar ('#'))
            continue;

        // Numbers count every line of the text from 1, blank and comment lines included, so they
        // match what an editor shows.
        const auto where = "line " + juce::String (i + 1) + ": ";
        // Fields may be split by any run of spaces and tabs; removing the empty tokens keeps
        // doubled separators from counting as fields.
        auto fields = juce::StringArray::fromTokens (line, " \t", "");
        fields.removeEmptyStrings();
        if (fields.size() != 4)
            return juce::Result::fail (where + "expected FILE.png WIDTH HEIGHT SOURCE");

        // The sizes are converted before they are checked; the digit test below is what rejects
        // text such as "12px" or "-5", which getIntValue would still turn into a number.
        Entry entry { fields[0], fields[1].getIntValue(), fields[2].getIntValue(), fields[3] };
        // The length test rejects a bare ".png" with no name before it.
        if (!entry.file.endsWith (".png") || entry.file.containsAnyOf ("/\\") || entry.file.length() <= 4)
            return juce::Result::fail (where + "the file must be a plain name ending in .png");
        if (!fields[1].containsOnly ("0123456789") || !fields[2].containsOnly ("0123456789") || entry.width < 1
            || entry.height < 1 || entry.width > 4096 || entry.height > 4096)
            return juce::Result::fail (where + "width and height must be whole numbers from 1 to 4096");
        if (entry.source.contains ("..") || entry.source.startsWithChar ('/'))
            return juce::Result::fail (where + "an SVG source must lie inside the art folder");
        const auto tint = entry.source.fromFirstOccurrenceOf ("@", false, false);
        // A tint needs an SVG before the '@' and exactly eight hex digits after it:
        // "icons/x.svg@80ffffff" passes, while a painter key with an '@' or "x.svg@fff" fails.
        if (entry.isTinted() && (!entry.isSvg() || tint.length() != 8 || !tint.containsOnly ("0123456789abcdefABCDEF")))
            return juce::Result::fail (where + "a tint follows an SVG file as @AARRGGBB");
        if (!seen.insert (entry.resourceName()).second)
            return juce::Result::fail (where + entry.file + " is listed twice");

        result.entries.push_back (entry);
    }
    return juce::Result::ok();
}

juce::Result ArtCatalogue::load (const juce::File& file, ArtCatalogue& result)
{
    if (!file.existsAsFile())
        return juce::Result::fail ("no catalogue at " + file.getFullPathName());
    return parse (file.loadFileAsString(), result);
}
