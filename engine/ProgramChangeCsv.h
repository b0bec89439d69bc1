#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The program-change list file (".CSV"): UTF-8 text, one preset a line,
    "name;folder;number", the number empty when the preset has none. Each line
    written ends with "\n" and one zero byte; lines read end at "\n", "\r\n" or a
    zero byte.
*/
struct ProgramChangeCsv
{
    /** Files larger than this are refused. */
    static constexpr juce::int64 maximumBytes = 4 * 1024 * 1024;

    struct Line
    {
        juce::String presetName, folderName;
        int number = -1; ///< 1 or more; anything below is written as an empty number
    };

    /** The bytes of a file holding lines in order. */
    static juce::MemoryBlock write (const std::vector<Line>& lines);

    /** The assignments of a file's bytes: lines with a name, a second ";" and a
        number part whose leading decimal integer is 1 or more (the folder is
        ignored). Other lines are skipped. Bytes that are not UTF-8 text give an
        error and no line. */
    static std::vector<Line> read (const juce::MemoryBlock& bytes, Message& error);
};
