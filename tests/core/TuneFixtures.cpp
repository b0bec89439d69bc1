/*
 * Test helpers that turn a TuneModel into short text and feed bagpipe notation through
 * BwwFileReader, so that tests can compare all the notes of a tune as one string. describeNotes
 * writes one item per note. notesOfWords reads words into a fresh tune as a single measure.
 * readBww reads a whole file's text and hands any words the reader does not know to an optional
 * list.
 */
#include "TuneFixtures.h"

#include "platform/Utf8Text.h"
#include "tunes/BwwFileReader.h"

namespace
{
// Formats with four decimals, then trims trailing zeros and then the dot. For example, 0.5 becomes
// "0.5000" and then "0.5", while 1 becomes "1.0000", then "1." and finally "1".
juce::String length (float value)
{
    return juce::String (value, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}
} // namespace

juce::String describeNotes (const TuneModel& tune)
{
    juce::StringArray items;
    for (auto& note : tune.getNotes())
    {
        if (note.isGrace)
            items.add ("g" + juce::String (note.pitch)
                       + (note.duration == -1.0f ? juce::String() : ":" + length (note.duration)));
        else if (note.pitch == TuneNote::rest)
            items.add ("r:" + length (note.duration));
        else
            items.add (juce::String (note.pitch) + ":" + length (note.duration));
    }
    return items.joinIntoString (" ");
}

juce::String notesOfWords (const juce::String& words)
{
    TuneModel tune;
    BwwFileReader reader (tune);
    reader.interpretMeasure ("! " + words);
    return describeNotes (tune);
}

Status readBww (TuneModel& tune, const juce::String& text, juce::StringArray* unknownWords)
{
    BwwFileReader reader (tune);
    reader.onUnknownWord (
        [unknownWords] (const juce::String& word)
        {
            // With a null list the reader still calls back, and the word is dropped; trimEnd
            // strips trailing whitespace so the list holds bare words.
            if (unknownWords != nullptr)
                unknownWords->add (word.trimEnd());
        });
    // The reader takes raw bytes, so the text is first converted to its UTF-8 bytes.
    const auto bytes = Utf8Text::bytesOf (text);
    return reader.readBytes (bytes.data(), bytes.size());
}
