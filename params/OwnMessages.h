#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The program's own messages (its warnings, beyond the dictionaries' texts)
    in English, French and Spanish.

    The code that raises a warning writes it in English, and English is what
    the standard output and cornavox-offline print. The window shows it in the
    interface's language: the English text is matched against the table's
    English templates and the same template is written in the other language.

    A template holds placeholders in braces. {reason}, {reason2}... stand for
    a text that may itself be one of the table's messages (a file's problem
    inside a warning), and is translated in its turn when it is; {lines} for
    lines that are each translated so; {count} and {total} for a whole
    number; any other name ({file}, {system}...) for a text kept as it
    stands: a file name, a number, the system's own words. A text that can be
    read in two ways that say different things (a name holding the very
    words that follow it in its template) stays as written.

    The table is read-only once loaded, so any thread may translate.
*/
class OwnMessages
{
public:
    /** The languages of the table, in the dictionaries' order. */
    enum class Language
    {
        english,
        french,
        spanish
    };

    /** One message: its key and its template in each language (Language order). */
    struct Entry
    {
        juce::String key;
        juce::String texts[3];

        const juce::String& in (Language language) const { return texts[static_cast<int> (language)]; }
    };

    /** ANY: every message of the table, in its order. */
    static const std::vector<Entry>& entries();

    /** ANY: english written in language: the message it is, with its
        placeholders' texts (translated too where they are messages), or
        english as it stands when no template matches it, or when it cannot
        be read with confidence. */
    static juce::String translate (const juce::String& english, Language language);

    /** ANY: english in the interface's language (the shared translation's
        current one; English without one). */
    static juce::String inInterfaceLanguage (const juce::String& english);

    /** ANY: the placeholders of a template ("{file}"...), in their order. */
    static juce::StringArray placeholdersOf (const juce::String& text);
};
