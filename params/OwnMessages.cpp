#include "params/OwnMessages.h"

#include "params/Translation.h"
#include "platform/XmlFiles.h"

#include "CoreResources.h"

#include <map>
#include <utility>

namespace
{
/** An English template cut at its placeholders: literals[0], names[0],
    literals[1], ... literals[names.size()]. */
struct Pattern
{
    juce::StringArray literals, names;
    int literalLength = 0;
};

Pattern patternOf (const juce::String& text)
{
    Pattern pattern;
    juce::String literal;
    for (int i = 0; i < text.length(); ++i)
    {
        const auto close = text[i] == '{' ? text.indexOfChar (i, '}') : -1;
        if (close < 0)
        {
            literal += text[i];
            continue;
        }
        pattern.literals.add (std::exchange (literal, {}));
        pattern.names.add (text.substring (i + 1, close));
        i = close;
    }
    pattern.literals.add (literal);
    for (auto& piece : pattern.literals)
        pattern.literalLength += piece.length();
    return pattern;
}

struct Table
{
    std::vector<OwnMessages::Entry> entries;
    std::vector<Pattern> patterns; ///< the English template of each entry, cut

    Table()
    {
        juce::String error;
        auto root = XmlFiles::parse (CoreResources::own_messages_xml, CoreResources::own_messages_xmlSize, error);
        jassert (root != nullptr);
        if (root == nullptr)
            return;
        auto textOf = [] (const juce::XmlElement& message, const char* language)
        {
            auto* text = message.getChildByName (language);
            return text != nullptr ? text->getAllSubText() : juce::String();
        };
        for (auto* message : root->getChildWithTagNameIterator ("MESSAGE"))
        {
            entries.push_back ({ message->getStringAttribute ("key"),
                                 { textOf (*message, "en"), textOf (*message, "fr"), textOf (*message, "es") } });
            patterns.push_back (patternOf (entries.back().texts[0]));
        }
    }
};

const Table& table()
{
    static const Table loaded;
    return loaded;
}

bool isTranslated (const juce::String& name)
{
    return name.startsWith ("reason") || name == "lines";
}

/** A translation, and how much of the English it recognised (the characters
    of its templates' literal text), to choose the best of several readings. */
struct Reading
{
    juce::String text;
    int score = 0;
};

class Reader
{
public:
    explicit Reader (OwnMessages::Language target)
        : language (target)
    {
    }

    /** text as one message or, when it holds several lines, line by line. */
    Reading read (const juce::String& text)
    {
        if (auto known = memo.find (text); known != memo.end())
            return known->second;
        auto best = asMessage (text);
        if (text.containsChar ('\n'))
            if (auto byLine = asLines (text); byLine.score > best.score)
                best = byLine;
        memo[text] = best;
        return best;
    }

private:
    Reading asLines (const juce::String& text)
    {
        Reading result;
        juce::StringArray lines;
        lines.addTokens (text, "\n", {});
        for (auto& line : lines)
        {
            auto read = this->read (line);
            line = read.text;
            result.score += read.score;
        }
        result.text = lines.joinIntoString ("\n");
        return result;
    }

    Reading asMessage (const juce::String& text)
    {
        Reading best { text, 0 };
        const auto& all = table();
        for (size_t i = 0; i < all.patterns.size(); ++i)
        {
            const auto& pattern = all.patterns[i];
            if (pattern.literalLength + pattern.names.size() > text.length() || !text.startsWith (pattern.literals[0])
                || !text.endsWith (pattern.literals.strings.getLast()))
                continue;
            juce::StringArray values;
            split (text, pattern, all.entries[i].in (language), pattern.literals[0].length(), values, best);
        }
        return best;
    }

    /** Tries every way of reading the rest of text, from position, as the
        pattern's placeholders from values.size() on, keeping the best. */
    void split (const juce::String& text, const Pattern& pattern, const juce::String& target, int position,
                juce::StringArray& values, Reading& best)
    {
        const auto index = values.size();
        if (index == pattern.names.size())
        {
            if (position == text.length())
                keep (pattern, target, values, best);
            return;
        }

        const auto& next = pattern.literals[index + 1];
        const bool last = index + 1 == pattern.names.size();
        for (auto end = last ? text.length() - next.length() : text.indexOf (position + 1, next); end > position;
             end = last ? -1 : text.indexOf (end + 1, next))
        {
            if (--budget < 0 || (last && text.substring (end) != next))
                return;
            values.add (text.substring (position, end));
            split (text, pattern, target, end + next.length(), values, best);
            values.strings.removeLast();
        }
    }

    void keep (const Pattern& pattern, const juce::String& target, const juce::StringArray& values, Reading& best)
    {
        std::map<juce::String, juce::String> texts;
        int score = pattern.literalLength;
        for (int i = 0; i < values.size(); ++i)
        {
            auto value = Reading { values[i], 0 };
            if (isTranslated (pattern.names[i]))
                value = read (values[i]);
            texts[pattern.names[i]] = value.text;
            score += value.score;
        }
        if (score <= best.score)
            return;

        // Written in one pass, so that a value holding braces stays as it is.
        juce::String written;
        for (int i = 0; i < target.length(); ++i)
        {
            const auto close = target[i] == '{' ? target.indexOfChar (i, '}') : -1;
            const auto found = close < 0 ? texts.end() : texts.find (target.substring (i + 1, close));
            if (found == texts.end())
            {
                written += target[i];
                continue;
            }
            written += found->second;
            i = close;
        }
        best = { written, score };
    }

    OwnMessages::Language language;
    std::map<juce::String, Reading> memo;
    int budget = 100000; ///< readings tried at most, whatever a file name holds
};
} // namespace

const std::vector<OwnMessages::Entry>& OwnMessages::entries()
{
    return table().entries;
}

juce::String OwnMessages::translate (const juce::String& english, Language language)
{
    if (language == Language::english || english.isEmpty())
        return english;
    return Reader (language).read (english).text;
}

juce::String OwnMessages::inInterfaceLanguage (const juce::String& english)
{
    auto* translation = Translation::getInstance();
    const auto name = translation != nullptr ? translation->getCurrentLanguage() : juce::String();
    const auto language = name
            == juce::CharPointer_UTF8 ("fran\xc3\xa7"
                                       "ais")
        ? Language::french
        : name
            == juce::CharPointer_UTF8 ("espa\xc3\xb1"
                                       "ol")
        ? Language::spanish
        : Language::english;
    return translate (english, language);
}

juce::StringArray OwnMessages::placeholdersOf (const juce::String& text)
{
    juce::StringArray names;
    for (auto& name : patternOf (text).names)
        names.add ("{" + name + "}");
    return names;
}
