/*
 * Converts between a list of preset assignments and the bytes of a semicolon-separated text file.
 * write turns each line into "name;folder;number\n" plus a zero byte, and puts a UTF-8 byte-order
 * mark in front only when the first name begins with U+FEFF. read skips a mark at the very start
 * and splits the bytes at "\n" or a zero byte. Invalid UTF-8 anywhere rejects the whole file;
 * otherwise read keeps only lines with a non-empty name, two separators and a positive leading
 * integer, which leadingCsvInteger extracts.
 */
#include "engine/ProgramChangeCsv.h"

#include "OwnMessageBuilders.h"

#include "platform/Utf8Text.h"

namespace
{
/** The decimal integer at the start of text (after blanks, with an optional
    sign); 0 without digits, -1 beyond the range of int. */
int leadingCsvInteger (const juce::String& text)
{
    // Blanks are skipped first, then one sign. For example, " -12x" gives -12, "abc" gives 0, and
    // "3000000000" gives -1 as soon as the partial value passes the int maximum.
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = *p == '-';
    if (negative || *p == '+')
        ++p;

    juce::int64 value = 0;
    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
    {
        value = value * 10 + (c - '0');
        // The check runs after every digit, so the 64-bit value never goes beyond INT_MAX * 10 + 9
        // and cannot overflow itself.
        if (value > std::numeric_limits<int>::max())
            return -1;
    }
    // Negative results are below 1, so read drops those lines just as it drops the overflow marker
    // -1.
    return static_cast<int> (negative ? -value : value);
}
} // namespace

juce::MemoryBlock ProgramChangeCsv::write (const std::vector<Line>& lines)
{
    juce::MemoryOutputStream out;
    // The reader takes a byte-order mark at the start of the file for one: a
    // first name that begins with U+FEFF keeps it behind a mark of the file's.
    if (!lines.empty() && lines.front().presetName.startsWithChar (0xfeff))
        out.write ("\xef\xbb\xbf", 3);
    for (auto& line : lines)
    {
        auto text = line.presetName + ";" + line.folderName + ";"
            + (line.number >= 1 ? juce::String (line.number) : juce::String()) + "\n";
        const auto bytes = Utf8Text::bytesOf (text);
        out.write (bytes.data(), bytes.size());
        // read treats the zero byte as a line end. The "\n" and zero pair therefore leaves an
        // empty line between them, which read skips because it has no separator.
        out.writeByte (0);
    }
    return out.getMemoryBlock();
}

std::vector<ProgramChangeCsv::Line> ProgramChangeCsv::read (const juce::MemoryBlock& bytes, Message& error)
{
    std::vector<Line> result;
    error = {};

    auto* data = static_cast<const char*> (bytes.getData());
    size_t size = bytes.getSize();
    size_t start = size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data) ? 3 : 0;

    while (start < size)
    {
        auto end = start;
        // The last line may end at the end of the data without any terminator.
        while (end < size && data[end] != '\n' && data[end] != 0)
            ++end;

        auto length = end - start;
        // This removes the "\r" of a "\r\n" ending so that it does not join the number field.
        if (length > 0 && data[start + length - 1] == '\r')
            --length;

        // A single bad line discards every line already read, and the result is empty.
        if (!Utf8Text::isValid (data + start, length))
        {
            error = Messages::fileNotUtf8();
            return {};
        }

        auto text = juce::String::fromUTF8 (data + start, static_cast<int> (length));
        // When the line ended at the end of the data, start becomes size + 1 and the loop stops.
        start = end + 1;

        auto firstSeparator = text.indexOfChar (';');
        auto secondSeparator = firstSeparator < 0 ? -1 : text.indexOfChar (firstSeparator + 1, ';');
        // firstSeparator 0 means an empty name. Any further ';' stay in the number part, where
        // parsing stops at the first non-digit.
        if (firstSeparator <= 0 || secondSeparator < 0)
            continue;

        auto numberPart = text.substring (secondSeparator + 1);
        if (numberPart.isEmpty())
            continue;

        auto number = leadingCsvInteger (numberPart);
        if (number < 1)
            continue;

        result.push_back (
            { text.substring (0, firstSeparator), text.substring (firstSeparator + 1, secondSeparator), number });
    }
    return result;
}
