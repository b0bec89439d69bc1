// Text in the program's sources that holds letters outside ASCII becomes a
// juce::String only as UTF-8: juce::String (const char*) takes each byte for
// a character of its own, so "é" would come out as "Ã©".

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "BuildPaths.h"

namespace cornavox::test
{
namespace
{
/** A string literal of a source: where it starts, its prefix and its bytes. */
struct Literal
{
    size_t start, end; ///< from its prefix to just past its closing quote
    std::string prefix; ///< u8, u, U, L or nothing
    bool raw;
    std::string body;
};

bool isWordCharacter (char c)
{
    return std::isalnum (static_cast<unsigned char> (c)) != 0 || c == '_';
}

/** The string literals of a C++ source, comments and character literals
    left out. */
std::vector<Literal> literalsOf (const std::string& text)
{
    std::vector<Literal> found;
    const auto prefixBefore = [&text] (size_t quote)
    {
        size_t start = quote;
        while (start > 0 && isWordCharacter (text[start - 1]))
            --start;
        return text.substr (start, quote - start);
    };
    for (size_t i = 0; i < text.size();)
    {
        if (text.compare (i, 2, "//") == 0)
        {
            i = text.find ('\n', i);
            continue;
        }
        if (text.compare (i, 2, "/*") == 0)
        {
            const auto end = text.find ("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            continue;
        }
        if (text[i] == '\'' || text[i] == '"')
        {
            const auto prefix = prefixBefore (i);
            const bool known = prefix.empty() || prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L"
                || prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR";
            // A digit separator (1'000) or a quote after a word that is no prefix.
            if (!known)
            {
                ++i;
                continue;
            }
            if (text[i] == '"' && !prefix.empty() && prefix.back() == 'R')
            {
                const auto open = text.find ('(', i);
                const auto close = ")" + text.substr (i + 1, open - i - 1) + "\"";
                const auto end = open == std::string::npos ? open : text.find (close, open);
                if (end == std::string::npos) // not a raw literal the compiler would take
                    break;
                found.push_back ({ i - prefix.size(), end + close.size(), prefix.substr (0, prefix.size() - 1), true,
                                   text.substr (open + 1, end - open - 1) });
                i = end + close.size();
                continue;
            }
            const char quote = text[i];
            size_t end = i + 1;
            while (end < text.size() && text[end] != quote && text[end] != '\n')
                end += text[end] == '\\' ? 2 : 1;
            if (quote == '"')
                found.push_back ({ i - prefix.size(), end + 1, prefix, false, text.substr (i + 1, end - i - 1) });
            i = end + 1;
            continue;
        }
        ++i;
    }
    return found;
}

bool holdsLettersOutsideAscii (const std::string& body)
{
    for (auto c : body)
        if (static_cast<unsigned char> (c) >= 0x80)
            return true;
    return false;
}

/** Whether the literal at start is, with the literals it runs on into,
    handed to a reader of UTF-8 (CharPointer_UTF8, String::fromUTF8). */
bool readAsUtf8 (const std::string& text, const std::vector<Literal>& literals, size_t index)
{
    // Back over the literals written one after the other (one literal to the compiler).
    while (index > 0)
    {
        const auto& previous = literals[index - 1];
        const auto between = text.substr (previous.end, literals[index].start - previous.end);
        if (between.find_first_not_of (" \t\r\n") != std::string::npos)
            break;
        --index;
    }
    auto before = text.substr (0, literals[index].start);
    while (!before.empty() && std::isspace (static_cast<unsigned char> (before.back())) != 0)
        before.pop_back();
    if (before.empty() || before.back() != '(')
        return false;
    before.pop_back();
    while (!before.empty() && std::isspace (static_cast<unsigned char> (before.back())) != 0)
        before.pop_back();
    for (const std::string reader : { "CharPointer_UTF8", "fromUTF8" })
        if (before.size() >= reader.size()
            && before.compare (before.size() - reader.size(), reader.size(), reader) == 0)
            return true;
    return false;
}

/** Every literal of the file that holds letters outside ASCII as bytes of
    the source and is neither a wide or UTF-8 literal nor read as UTF-8, as
    "path:line". */
juce::StringArray literalsMadeByteByByte (const juce::File& file, const juce::File& root)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData (bytes))
        return { file.getFullPathName() + ": not read" };
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    const auto literals = literalsOf (text);
    juce::StringArray found;
    for (size_t i = 0; i < literals.size(); ++i)
    {
        const auto& literal = literals[i];
        if (!holdsLettersOutsideAscii (literal.body) || !literal.prefix.empty() || readAsUtf8 (text, literals, i))
            continue;
        const auto line
            = 1 + std::count (text.begin(), text.begin() + static_cast<std::ptrdiff_t> (literal.start), '\n');
        found.add (file.getRelativePathFrom (root) + ":" + juce::String (line));
    }
    return found;
}
} // namespace

TEST (SourceLiterals, TheSearchTellsTextReadAsUtf8FromTextMadeByteByByte)
{
    ScratchFolder scratch;
    const auto file = scratch.file ("Sample.cpp");
    // Bytes as they stand: juce::String (const char*) would take them for Latin-1.
    const std::string sample = "// \xc3\xa9 in a comment\n"
                               "auto a = juce::String (\"caf\xc3\xa9\");\n"
                               "auto b = juce::String (juce::CharPointer_UTF8 (\"caf\xc3\xa9\"));\n"
                               "auto c = juce::String::fromUTF8 (\"une \"\n  \"f\xc3\xaate\");\n"
                               "auto d = u8\"\xc3\xa9t\xc3\xa9\";\n"
                               "printLine (\"pas de note s\xc3\xa9lectionn\xc3\xa9\" \"e\");\n"
                               "auto e = 1'000; auto f = '\"'; /* \"\xc3\xa9\" */\n"
                               "auto g = R\"x(\xc3\xa9)x\";\n"
                               "auto h = \"\\xc3\\xa9\";\n";
    ASSERT_TRUE (file.replaceWithData (sample.data(), sample.size()));
    EXPECT_EQ (literalsMadeByteByByte (file, scratch.folder()).joinIntoString (" "),
               "Sample.cpp:2 Sample.cpp:7 Sample.cpp:9");
}

TEST (SourceLiterals, TextOutsideAsciiInTheProgramIsReadAsUtf8)
{
    const juce::File source (CORNAVOX_SOURCE_DIR);
    juce::StringArray found;
    int files = 0;
    for (auto* folder : { "app", "base", "bench", "effects", "engine", "fuzz", "midi", "offline", "params", "platform",
                          "screens", "tools", "tunes", "ui" })
        for (const auto& file : source.getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*.cpp;*.h"))
        {
            ++files;
            found.addArray (literalsMadeByteByByte (file, source));
        }
    EXPECT_GT (files, 300);
    EXPECT_EQ (found.joinIntoString ("\n"), "");
}
} // namespace cornavox::test
