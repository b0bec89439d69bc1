#include "base/MessageTable.h"

#include "base/NumberText.h"

#include <cmath>

#include <atomic>

namespace
{
std::atomic<MessageTable::CurrentLanguage> currentLanguage { nullptr };
std::atomic<MessageTable::DictionaryText> dictionary { nullptr };

/** The digits of a whole part grouped by three, as French and Spanish
    write a number of five digits or more. Spanish too groups by a space:
    the Real Academia's spelling (2010) asks for it in place of the point of
    old, which read as a decimal sign across the Spanish-speaking world, and
    leaves a number of four digits whole. A no-break space, so that a number
    is never cut at the end of a line, and the plain one rather than the
    narrow one, which none of the interface's fonts has. */
juce::String grouped (const juce::String& digits)
{
    if (digits.length() < 5)
        return digits;
    juce::String out;
    for (int i = 0; i < digits.length(); ++i)
    {
        if (i > 0 && (digits.length() - i) % 3 == 0)
            out += juce::juce_wchar (0xa0);
        out += digits[i];
    }
    return out;
}

/** A number written in English ("-1234.5", "1.5e+20") as French and Spanish
    write it. */
juce::String inLatinStyle (const juce::String& english)
{
    const auto sign = english.startsWithChar ('-') ? juce::String ("-") : juce::String();
    const auto exponent = english.indexOfChar ('e');
    if (exponent > 0)
        return inLatinStyle (english.substring (0, exponent)) + english.substring (exponent);
    const auto unsigned_ = english.substring (sign.length());
    if (!unsigned_.containsOnly ("0123456789."))
        return english; // an infinity or not a number: as it is written in English
    const auto point = unsigned_.indexOfChar ('.');
    if (point < 0)
        return sign + grouped (unsigned_);
    return sign + grouped (unsigned_.substring (0, point)) + "," + unsigned_.substring (point + 1);
}
} // namespace

const MessageTable::Entry* MessageTable::find (const juce::String& key)
{
    for (auto& entry : all())
        if (key == entry.key)
            return &entry;
    return nullptr;
}

MessageTable::Language MessageTable::interfaceLanguage()
{
    const auto current = currentLanguage.load();
    return current != nullptr ? current() : Language::english;
}

void MessageTable::useDictionaries (CurrentLanguage language, DictionaryText text)
{
    currentLanguage.store (language);
    dictionary.store (text);
}

juce::String MessageTable::dictionaryText (const juce::String& label, Language language)
{
    const auto text = dictionary.load();
    return text != nullptr ? text (label, language) : label;
}

juce::String MessageTable::wholeNumber (juce::int64 number, Language language)
{
    const juce::String english (number);
    return language == Language::english ? english : inLatinStyle (english);
}

juce::String MessageTable::decimalNumber (double number, int places, Language language)
{
    if (places <= 0 && std::isfinite (number) && std::abs (number) < 9.0e18)
        return wholeNumber (static_cast<juce::int64> (std::llround (number)), language);
    const juce::String english (number, places);
    return language == Language::english ? english : inLatinStyle (english);
}

juce::String MessageTable::shortestNumber (double number, int significantDigits, Language language)
{
    const auto english = NumberText::general (number, significantDigits);
    return language == Language::english ? english : inLatinStyle (english);
}

bool MessageTable::takesSingular (juce::int64 count, Language language) noexcept
{
    return count == 1 || count == -1 || (count == 0 && language == Language::french);
}
