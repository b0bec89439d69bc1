// Build-time host program: turns the table of our own messages
// (resources/core/messages/own_messages.xml) into C++, so that a message is
// raised by a builder that names its key and takes its placeholders' values
// as typed parameters: a key the table does not have, or a placeholder it
// does not hold, fails to compile. A template may choose words by a whole
// number it counts with ({count|sample|samples}: the singular or the plural,
// as the language has it for that number); a choice by a placeholder that is
// no whole number of the message, or of other than two different forms, fails
// the build.
//
// usage: cornavox-message-builder TABLE.xml OUTPUT_FOLDER
// writes OUTPUT_FOLDER/OwnMessageBuilders.h (one builder a message, in the
// namespace Messages), OUTPUT_FOLDER/OwnMessageTable.cpp (the templates of
// each language, cut at their placeholders, and the builders) and
// OUTPUT_FOLDER/builders.txt (the builders' names, one a line, for the test
// that every message is raised somewhere).

#include <juce_core/juce_core.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
const char* const languages[] = { "en", "fr", "es" };

/** What a placeholder holds; the order of MessageTable::Kind. */
enum class Kind
{
    text,
    whole,
    decimal,
    message
};

struct Piece
{
    std::string literal;
    std::string name; ///< the placeholder after the literal, empty after the last
    int value = -1; ///< its index among the message's placeholders
    bool choice = false; ///< words chosen by name's count, written in place of its value
    std::string singular, plural;
};

struct Entry
{
    std::string key, builder;
    std::vector<std::string> names; ///< placeholders in the order of the English text
    std::vector<Kind> kinds;
    std::string texts[3];
    std::vector<Piece> pieces[3];
};

struct Failure
{
    std::string what;
};

[[noreturn]] void fail (const std::string& what)
{
    throw Failure { what };
}

bool isNameCharacter (char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

void checkName (const std::string& name, const std::string& where)
{
    bool fits = !name.empty() && name[0] >= 'a' && name[0] <= 'z';
    for (char c : name)
        fits = fits && isNameCharacter (c);
    if (!fits)
        fail (where + ": a placeholder's name is a word in lower case: {" + name + "}");
}

/** The text cut at its placeholders ("{name}") and choices of words
    ("{name|singular|plural}"); a brace that opens or closes neither is
    refused, so that no template holds one. names gets the placeholders whose
    values are written, in their order. */
std::vector<Piece> cut (const std::string& text, std::vector<std::string>& names, const std::string& where)
{
    std::vector<Piece> pieces (1);
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '}')
            fail (where + ": a '}' that closes no placeholder");
        if (text[i] != '{')
        {
            pieces.back().literal += text[i];
            continue;
        }
        const auto close = text.find ('}', i);
        if (close == std::string::npos)
            fail (where + ": a '{' that opens no placeholder");
        const auto inside = text.substr (i + 1, close - i - 1);
        auto& piece = pieces.back();
        const auto bar = inside.find ('|');
        piece.name = inside.substr (0, bar);
        checkName (piece.name, where);
        if (bar == std::string::npos)
            names.push_back (piece.name);
        else
        {
            const auto choice = "{" + inside + "}";
            const auto second = inside.find ('|', bar + 1);
            if (second == std::string::npos || inside.find ('|', second + 1) != std::string::npos)
                fail (where + ": " + choice + " is not a choice of two forms, the singular and the plural");
            piece.choice = true;
            piece.singular = inside.substr (bar + 1, second - bar - 1);
            piece.plural = inside.substr (second + 1);
            if (piece.singular.empty() || piece.plural.empty() || piece.singular == piece.plural)
                fail (where + ": " + choice + " does not hold two different forms");
            if (inside.find ('{') != std::string::npos)
                fail (where + ": " + choice + ": a '{' in a form");
        }
        pieces.emplace_back();
        i = close;
    }
    return pieces;
}

std::string camelCase (const std::string& key)
{
    std::string name;
    bool upper = false;
    for (char c : key)
    {
        if (c == '_')
        {
            upper = true;
            continue;
        }
        name += upper && c >= 'a' && c <= 'z' ? char (c - 'a' + 'A') : c;
        upper = false;
    }
    return name;
}

std::set<std::string> wordsOf (const juce::String& attribute)
{
    std::set<std::string> words;
    for (auto& word : juce::StringArray::fromTokens (attribute, " ", ""))
        if (word.isNotEmpty())
            words.insert (word.toStdString());
    return words;
}

Entry read (const juce::XmlElement& message, std::set<std::string>& keys, std::set<std::string>& builders)
{
    Entry entry;
    entry.key = message.getStringAttribute ("key").toStdString();
    if (entry.key.empty() || !(entry.key[0] >= 'a' && entry.key[0] <= 'z'))
        fail ("a message's key is a word in lower case: \"" + entry.key + "\"");
    for (char c : entry.key)
        if (!isNameCharacter (c))
            fail ("a message's key is a word in lower case: \"" + entry.key + "\"");
    if (!keys.insert (entry.key).second)
        fail (entry.key + ": the key is taken twice");
    entry.builder = camelCase (entry.key);
    if (!builders.insert (entry.builder).second)
        fail (entry.key + ": its builder's name " + entry.builder + " is another key's");

    const auto numbers = wordsOf (message.getStringAttribute ("numbers"));
    const auto decimals = wordsOf (message.getStringAttribute ("decimals"));
    const auto messages = wordsOf (message.getStringAttribute ("messages"));
    std::vector<std::string> names[3];
    for (int language = 0; language < 3; ++language)
    {
        const auto* text = message.getChildByName (languages[language]);
        const auto where = entry.key + " (" + languages[language] + ")";
        if (text == nullptr || text->getAllSubText().trim().isEmpty())
            fail (where + ": no text");
        entry.texts[language] = text->getAllSubText().toStdString();
        if (text->getAllSubText().trim() != text->getAllSubText())
            fail (where + ": the text starts or ends with a space");
        entry.pieces[language] = cut (entry.texts[language], names[language], where);
    }

    // A placeholder may come back in a text; the builder takes its value once.
    for (auto& name : names[0])
        if (std::find (entry.names.begin(), entry.names.end(), name) == entry.names.end())
            entry.names.push_back (name);
    const std::set<std::string> english (names[0].begin(), names[0].end());
    for (int language = 0; language < 3; ++language)
        if (std::set<std::string> (names[language].begin(), names[language].end()) != english)
            fail (entry.key + " (" + languages[language] + "): not the placeholders of the English text");

    for (auto& name : entry.names)
    {
        const bool isMessage = name.rfind ("reason", 0) == 0 || name == "lines" || messages.count (name) != 0;
        const int declared = int (numbers.count (name)) + int (decimals.count (name))
            + (isMessage && messages.count (name) == 0 ? 1 : 0) + int (messages.count (name));
        if (declared > 1)
            fail (entry.key + ": {" + name + "} is declared of two kinds");
        entry.kinds.push_back (isMessage                   ? Kind::message
                                   : numbers.count (name)  ? Kind::whole
                                   : decimals.count (name) ? Kind::decimal
                                                           : Kind::text);
    }
    for (auto* declared : { &numbers, &decimals, &messages })
        for (auto& name : *declared)
            if (std::find (entry.names.begin(), entry.names.end(), name) == entry.names.end())
                fail (entry.key + ": {" + name + "} is declared but not in the text");

    // Each piece's placeholder by its index; words are chosen only by a
    // whole number the message holds.
    for (int language = 0; language < 3; ++language)
        for (auto& piece : entry.pieces[language])
        {
            if (piece.name.empty())
                continue;
            const auto at = std::find (entry.names.begin(), entry.names.end(), piece.name);
            const auto choice = entry.key + " (" + languages[language] + "): {" + piece.name + "|" + piece.singular
                + "|" + piece.plural + "}";
            if (at == entry.names.end()) // only a choice can name one
                fail (choice + " chooses by a count the message does not hold");
            piece.value = int (at - entry.names.begin());
            if (piece.choice && entry.kinds[size_t (piece.value)] != Kind::whole)
                fail (choice + " chooses by a placeholder that is not a whole number (see the attribute numbers)");
        }
    return entry;
}

/** A C++ string literal holding text's bytes as they are. */
std::string literal (const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text)
    {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '?')
        {
            out += char (c);
            continue;
        }
        const char digits[] = { '\\', char ('0' + (c >> 6)), char ('0' + ((c >> 3) & 7)), char ('0' + (c & 7)), 0 };
        out += digits;
    }
    return out + "\"";
}

/** The English text as a comment's line: no line break, no end of comment. */
std::string commentOf (const std::string& text)
{
    auto line = juce::String::fromUTF8 (text.c_str()).replace ("\n", " / ").replace ("*/", "* /");
    return line.toStdString();
}

/** How the C++ names a placeholder of a kind: its builder's parameter, the
    value made of it, and the kind in the table. */
struct KindWords
{
    const char *parameter, *value, *kind;
};

const KindWords& cppOf (Kind kind)
{
    static const KindWords words[] = {
        { "const juce::String&", "Message::Value::text", "MessageTable::Kind::text" },
        { "juce::int64", "Message::Value::whole", "MessageTable::Kind::whole" },
        { "Message::Decimal", "Message::Value::decimal", "MessageTable::Kind::decimal" },
        { "const Message&", "Message::Value::message", "MessageTable::Kind::message" },
    };
    return words[static_cast<int> (kind)];
}

std::string parametersOf (const Entry& entry)
{
    std::string list;
    for (size_t i = 0; i < entry.names.size(); ++i)
        list += std::string (i > 0 ? ", " : "") + cppOf (entry.kinds[i]).parameter + " " + entry.names[i];
    return list;
}

std::string header (const std::vector<Entry>& entries)
{
    std::string out
        = "// Made by cornavox-message-builder from resources/core/messages/own_messages.xml: do not edit.\n"
          "#pragma once\n\n#include \"base/Message.h\"\n\n"
          "/** One builder a message of the table, named after its key (file_problem:\n"
          "    fileProblem), taking its placeholders' values in the order of the\n"
          "    English text: a text kept as it stands, a whole number, a decimal\n"
          "    number, or another message ({reason}..., {lines}). */\n"
          "namespace Messages\n{\n";
    for (auto& entry : entries)
        out += "/** " + entry.key + ": \"" + commentOf (entry.texts[0]) + "\" */\nMessage " + entry.builder
            + (entry.names.empty() ? "()" : " (" + parametersOf (entry) + ")") + ";\n";
    return out + "} // namespace Messages\n";
}

std::string table (const std::vector<Entry>& entries)
{
    std::string out
        = "// Made by cornavox-message-builder from resources/core/messages/own_messages.xml: do not edit.\n"
          "#include \"OwnMessageBuilders.h\"\n\n#include \"base/MessageTable.h\"\n\n"
          "namespace\n{\n";
    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto& entry = entries[i];
        out += "const MessageTable::Placeholder placeholders" + std::to_string (i) + "[] = { ";
        for (size_t p = 0; p < entry.names.size(); ++p)
            out += "{ " + literal (entry.names[p]) + ", " + cppOf (entry.kinds[p]).kind + " }, ";
        out += "{ nullptr, MessageTable::Kind::text } };\n";
        for (int language = 0; language < 3; ++language)
        {
            out += "const MessageTable::Piece pieces" + std::to_string (i) + "_" + std::to_string (language)
                + "[] = { ";
            for (auto& piece : entry.pieces[language])
                out += "{ " + literal (piece.literal) + ", " + std::to_string (piece.value)
                    + (piece.choice ? ", " + literal (piece.singular) + ", " + literal (piece.plural) : "") + " }, ";
            out += "};\n";
        }
    }
    out += "} // namespace\n\nconst MessageTable::Entry MessageTable::table[] = {\n";
    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto& entry = entries[i];
        const auto n = std::to_string (i);
        out += "    { " + literal (entry.key) + ", " + literal (entry.builder) + ", placeholders" + n + ", "
            + std::to_string (entry.names.size()) + ",\n      { " + literal (entry.texts[0]) + ",\n        "
            + literal (entry.texts[1]) + ",\n        " + literal (entry.texts[2]) + " },\n      { ";
        for (int language = 0; language < 3; ++language)
            out += "{ pieces" + n + "_" + std::to_string (language) + ", "
                + std::to_string (entry.pieces[language].size()) + " }, ";
        out += "} },\n";
    }
    out += "};\n\nconst int MessageTable::tableSize = " + std::to_string (entries.size()) + ";\n\n";
    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto& entry = entries[i];
        out += "Message Messages::" + entry.builder + (entry.names.empty() ? "()" : " (" + parametersOf (entry) + ")")
            + "\n{\n    return Message::ofEntry (" + std::to_string (i) + ", { ";
        for (size_t p = 0; p < entry.names.size(); ++p)
            out += std::string (cppOf (entry.kinds[p]).value) + " (" + entry.names[p] + "), ";
        out += "});\n}\n\n";
    }
    return out;
}

/** Writes text to file unless it already holds it, so that a build that
    changed nothing in the table compiles nothing again. */
void write (const juce::File& file, const std::string& text)
{
    if (file.existsAsFile() && file.loadFileAsString().toStdString() == text)
        return;
    if (!file.replaceWithData (text.data(), text.size()))
        fail ("cannot write " + file.getFullPathName().toStdString());
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: cornavox-message-builder TABLE.xml OUTPUT_FOLDER\n";
        return 2;
    }
    try
    {
        const juce::File source (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
        juce::XmlDocument document (source);
        const auto root = document.getDocumentElement();
        if (root == nullptr || !root->hasTagName ("MESSAGES"))
            fail (source.getFullPathName().toStdString() + ": not a table of messages ("
                  + document.getLastParseError().toStdString() + ")");

        std::vector<Entry> entries;
        std::set<std::string> keys, builders;
        for (auto* message : root->getChildIterator())
        {
            if (!message->hasTagName ("MESSAGE"))
                fail ("<" + message->getTagName().toStdString() + "> in the table: only MESSAGE elements belong there");
            entries.push_back (read (*message, keys, builders));
        }

        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
        if (!folder.createDirectory())
            fail ("cannot make " + folder.getFullPathName().toStdString());
        std::string names;
        for (auto& entry : entries)
            names += entry.builder + "\n";
        write (folder.getChildFile ("OwnMessageBuilders.h"), header (entries));
        write (folder.getChildFile ("OwnMessageTable.cpp"), table (entries));
        write (folder.getChildFile ("builders.txt"), names);
    }
    catch (const Failure& failure)
    {
        std::cerr << "cornavox-message-builder: " << failure.what << "\n";
        return 1;
    }
    return 0;
}
