#pragma once

#include <juce_core/juce_core.h>

/** The table of the program's own messages (its warnings, questions and
    reasons, beyond the dictionaries' texts) in English, French and Spanish,
    and numbers as each of these languages writes them.

    The table is resources/core/messages/own_messages.xml, turned into C++ at
    build time (tools/message-builder): each message's templates, cut at their
    placeholders, and one builder a message (OwnMessageBuilders.h). A message
    is raised as data (Message: its key and its values) and written in a
    language only when shown: English for the standard output and
    cornavox-offline, the interface's language in the window. Nothing is ever
    read back from a written text.

    A template's placeholders, in braces, are of four kinds: {reason},
    {reason2}... and {lines} hold other messages; a placeholder the entry
    declares in its attribute numbers holds a whole number, one in decimals a
    decimal number; any other holds a text kept as it stands (a file name, the
    system's own words). {count|sample|samples} chooses words by the whole
    number {count}: the singular or the plural, as the language has it.

    Everything here is read-only: any thread may use it.
*/
class MessageTable
{
public:
    /** The languages of the table, in the dictionaries' order. */
    enum class Language
    {
        english,
        french,
        spanish
    };

    /** What a placeholder holds. */
    enum class Kind
    {
        text,
        whole,
        decimal,
        message
    };

    struct Placeholder
    {
        const char* name; ///< without its braces
        Kind kind;
    };

    /** A piece of a template: its literal text, then the value of the
        placeholder at index value (-1 after the last literal), or, for a
        choice of words by that placeholder's count, the singular or the
        plural as the language has it for the count (takesSingular). */
    struct Piece
    {
        const char* literal; ///< UTF-8
        int value;
        const char* singular = nullptr; ///< UTF-8; with plural, a choice rather than the value
        const char* plural = nullptr;
    };

    struct Pieces
    {
        const Piece* pieces;
        int size;
    };

    /** One message of the table. */
    struct Entry
    {
        const char* key;
        const char* builder; ///< its builder in the namespace Messages
        const Placeholder* placeholders; ///< in the order of the English text
        int placeholderCount;
        const char* texts[3]; ///< its template in each language (Language order), UTF-8
        Pieces pieces[3]; ///< the same, cut at its placeholders

        juce::String in (Language language) const
        {
            return juce::String::fromUTF8 (texts[static_cast<int> (language)]);
        }
    };

    struct Entries
    {
        const Entry* begin() const noexcept { return table; }
        const Entry* end() const noexcept { return table + tableSize; }
    };

    /** ANY: the entries, in the table's order. */
    static Entries all() noexcept { return {}; }
    static int size() noexcept { return tableSize; }

    /** ANY: the entry at index (from 0 to size() - 1). */
    static const Entry& at (int index) noexcept { return table[index]; }

    /** ANY: the entry of key, or nullptr. */
    static const Entry* find (const juce::String& key);

    /** ANY: the interface's language: the shared translation's current one,
        English without one (cornavox-offline, the console). */
    static Language interfaceLanguage();

    /** The interface's dictionaries, as the shared translation gives them:
        its current language, and the text of a label in a language (the
        label itself where there is none). */
    using CurrentLanguage = Language (*)();
    using DictionaryText = juce::String (*) (const juce::String& label, Language language);

    /** ANY: where interfaceLanguage and the dictionaries' texts of messages
        come from (Translation sets them; a program that has no translation
        leaves English and the labels). */
    static void useDictionaries (CurrentLanguage currentLanguage, DictionaryText dictionaryText);

    /** ANY: label's text in language, through the dictionaries in use. */
    static juce::String dictionaryText (const juce::String& label, Language language);

    /** ANY: a whole number as language writes it: as it stands in English
        ("8388608"); in French and Spanish its digits grouped by three with a
        no-break space from five digits on ("8 388 608", "4000"). */
    static juce::String wholeNumber (juce::int64 number, Language language);

    /** ANY: whether language puts a noun counted by count in the singular:
        English and Spanish for one, French for zero and one (its sign aside). */
    static bool takesSingular (juce::int64 count, Language language) noexcept;

    /** ANY: a decimal number with places decimals, as language writes it:
        a decimal point in English ("9.0"), a decimal comma in French and
        Spanish ("9,0"), its whole part as wholeNumber writes it. */
    static juce::String decimalNumber (double number, int places, Language language);

    /** ANY: a decimal number in its shortest form of at most significantDigits
        significant digits, as a file writes it ("466.164", "100", "1e+20"),
        with the decimal sign and the grouping of language ("466,164"). */
    static juce::String shortestNumber (double number, int significantDigits, Language language);

private:
    // Generated from the table (OwnMessageTable.cpp).
    static const Entry table[];
    static const int tableSize;
};
