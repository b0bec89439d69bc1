#pragma once

#include "base/Message.h"
#include "tunes/TuneModel.h"

#include <juce_core/juce_core.h>

#include <functional>

/** Reads a bagpipe-notation text file (".bww") into a TuneModel.

    Every line is classified (title and comments in double quotes, the tempo
    line, header lines that are ignored, staff lines "&", bar lines "!", and
    bare music lines); the words of music lines go to the word interpreters in
    a fixed order, the first that accepts a word ends its offer, and words no
    interpreter knows are skipped. After the last line the repeats and endings
    are unfolded so the notes stand in playing order.

    The file is UTF-8; a file that is not (older files are often Latin-1) is
    read byte by byte as Latin-1, which keeps every notation word intact.
    Lines end at LF, CR, CR LF or a zero byte.
*/
class BwwFileReader
{
public:
    /** Receives the reader's trace lines (each ends with "\n"); for developers only. */
    using Diagnostics = std::function<void (const juce::String&)>;

    /** Files larger than this are refused: notation files are a few kilobytes. */
    static constexpr size_t maximumFileSize = 8 * 1024 * 1024;

    explicit BwwFileReader (TuneModel& tune, Diagnostics diagnostics = {});

    /** Receives each word that no interpreter takes, as the file has it. */
    void onUnknownWord (std::function<void (const juce::String& word)> receiver) { unknownWord = std::move (receiver); }

    /** CT: empties the tune's notes and marks, starts a load (TuneModel::beginLoad)
        and reads the file. Fails, with the tune's notes empty, when the file
        cannot be read, is too large or yields no note; the reason is the
        result's message. Accidentals in force before the first staff line are
        those the tune already held. */
    Status readFile (const juce::File& file);

    /** CT: readFile on the bytes of a file already in memory. */
    Status readBytes (const void* data, size_t size);

    /** CT: one trimmed line of the file, classified and interpreted. */
    void interpretLine (const juce::String& line);

    /** CT: a staff line: every accidental back to natural, then its words. */
    void interpretStaffLine (const juce::String& line);

    /** CT: offers every word of the line but its first (the line's marker) to the interpreters. */
    void interpretMeasure (const juce::String& line);

    /** CT: a "TuneTempo," line: its integer becomes the tune's tempoRead. */
    void interpretTempo (const juce::String& line);

    /** CT: a text line: the text in its first double quotes becomes the title
        (the first non-blank one) or a comment line. */
    void interpretComment (const juce::String& line);

    /** CT: offers one word to the interpreters in order; true when one accepted it. */
    bool interpretWord (const juce::String& word, const juce::String& previousWord);

private:
    void trace (const juce::String& text) const;

    TuneModel& tune;
    Diagnostics diagnostics;
    std::function<void (const juce::String&)> unknownWord;
};
