/*
 * Checks a command's argument list against what its OfflineCommand declares, then serves the
 * values to the command's run(). The constructor splits the list into option pairs, kept in given
 * in their order, and operands, and throws a Refusal with the usage line for any misuse. The
 * readers look a value up in given and turn it into a file, a number, a whole number or a choice,
 * refusing it with the command's name, the option and the text as given.
 */
#include "offline/OfflineArguments.h"

#include "offline/OfflineCommand.h"
#include "platform/XmlFiles.h"

#include <algorithm>
#include <cmath>

namespace
{
/** A number as a limit is written: 0.001, 14400, -127. */
juce::String written (double value)
{
    auto text = juce::String (value, 6);
    // Only a text with a point is trimmed, so 14400 becomes "14400.000000", then "14400." and then
    // "14400", while "100" is never cut to "1".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text;
}

/** "a", "a or b", "a, b or c". */
juce::String alternatives (const juce::StringArray& choices)
{
    // No choice gives an empty text; one choice gives itself.
    if (choices.size() < 2)
        return choices.joinIntoString ("");
    // {"a", "b", "c"} keeps "a", "b" joined as "a, b", then adds " or c".
    juce::StringArray first (choices);
    first.removeRange (choices.size() - 1, 1);
    return first.joinIntoString (", ") + " or " + choices[choices.size() - 1];
}
} // namespace

namespace offline
{
Arguments::Arguments (const OfflineCommand& commandTaken, const juce::StringArray& args)
    : command (commandTaken)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Only a word starting with "--" is an option; "-x" or "-" is an operand.
        if (!arg.startsWith ("--"))
        {
            operandTexts.add (arg);
            continue;
        }
        if (arg == "--help")
        {
            helpAsked = true;
            // Returning here skips the required-option and operand-count checks below, so "--help"
            // is honoured even with other arguments missing.
            return;
        }
        const auto declared = std::find_if (command.options.begin(), command.options.end(),
                                            [&] (const Option& option) { return option.name == arg; });
        if (declared == command.options.end())
            throw misused (command.name + ": unknown option " + shown (arg));
        if (i + 1 >= args.size())
            throw misused (command.name + ": " + arg + " needs its " + declared->value);
        if (declared->kind != Option::Kind::repeated && has (arg))
            throw misused (command.name + ": " + arg + " is given twice");
        // The value is the next word whatever it holds, so "--library --help" takes "--help" as
        // the library and asks for no help.
        given.emplace_back (arg, args[++i]);
    }

    // Checked only once every word is read, since a required option may come anywhere.
    for (auto& option : command.options)
        if (option.kind == Option::Kind::required && !has (option.name))
            throw misused (command.name + ": " + option.name + " " + option.value + " is required");

    int fewest = 0, most = 0; // most: -1 for any number
    for (auto& word : juce::StringArray::fromTokens (command.arguments, " ", ""))
    {
        fewest += word.startsWithChar ('[') ? 0 : 1;
        // Once a "..." word sets most to -1 it stays -1. For "FILE [DIR]", fewest is 1 and most is
        // 2; for "LABEL...", fewest is 1 and most is -1, which skips the upper check.
        most = most < 0 || word.endsWith ("...") ? -1 : most + 1;
    }
    if (operandTexts.size() > most && most >= 0)
    {
        // The first operand past the allowed count is named: with most 2, operandTexts[2].
        const auto extra = "\"" + shown (operandTexts[most]) + "\"";
        if (most == 0)
            throw misused (command.name + " takes no arguments"
                           + (command.options.empty() ? "" : " besides its options") + ", not " + extra);
        throw misused (command.name + " takes " + command.arguments + ", not also " + extra);
    }
    if (operandTexts.size() < fewest)
        throw misused (command.name + " needs " + command.arguments);
}

juce::File Arguments::operandFile (int index) const
{
    // An index past the operands also reads as an empty text in juce::StringArray, so it is
    // refused in the same way.
    const auto path = operandTexts[index];
    if (path.isEmpty())
        throw refusal ("an empty name is no file");
    try
    {
        return offline::file (path);
    }
    catch (const Refusal& problem)
    {
        // Rethrown so that the message starts with the command's name.
        throw refusal (problem.message);
    }
}

bool Arguments::has (const juce::String& option) const
{
    return std::any_of (given.begin(), given.end(), [&] (auto& pair) { return pair.first == option; });
}

juce::String Arguments::text (const juce::String& option, const juce::String& fallback) const
{
    // The first value given is returned, which for a repeated option is its first one.
    for (auto& [name, value] : given)
        if (name == option)
            return value;
    return fallback;
}

juce::StringArray Arguments::texts (const juce::String& option) const
{
    juce::StringArray values;
    for (auto& [name, value] : given)
        if (name == option)
            values.add (value);
    return values;
}

juce::File Arguments::file (const juce::String& option) const
{
    // An option left out gives juce::File(), while one given an empty value is refused.
    if (!has (option))
        return {};
    const auto path = text (option);
    if (path.isEmpty())
        throw refusal (option + " needs a name, not an empty one");
    try
    {
        return offline::file (path);
    }
    catch (const Refusal& problem)
    {
        throw refusal (option + ": " + problem.message);
    }
}

double Arguments::number (const juce::String& option, double fallback, double lowest, double highest,
                          const juce::String& what) const
{
    if (!has (option))
        return fallback;
    const auto value = XmlFiles::parseNumber (text (option));
    // Both bounds are inclusive; a text that parseNumber cannot read is refused with the same
    // message.
    if (!value.has_value() || *value < lowest || *value > highest)
        throw refusedValue (option, what + " from " + written (lowest) + " to " + written (highest));
    return *value;
}

int Arguments::whole (const juce::String& option, int fallback, int lowest, int highest, const juce::String& what) const
{
    if (!has (option))
        return fallback;
    const auto value = XmlFiles::parseNumber (text (option));
    // A fraction such as 2.5 is refused. The range is checked before the cast, so the value lies
    // within lowest and highest.
    if (!value.has_value() || *value != std::floor (*value) || *value < lowest || *value > highest)
        throw refusedValue (option, what + " from " + juce::String (lowest) + " to " + juce::String (highest));
    return static_cast<int> (*value);
}

juce::String Arguments::choice (const juce::String& option, const juce::String& fallback,
                                const juce::StringArray& choices) const
{
    if (!has (option))
        return fallback;
    // The match is exact and case-sensitive, so "English" is not "english".
    if (!choices.contains (text (option)))
        throw refusedValue (option, alternatives (choices));
    return text (option);
}

Refusal Arguments::refusal (const juce::String& problem) const
{
    return { command.name + ": " + problem };
}

Refusal Arguments::refusedValue (const juce::String& option, const juce::String& expected) const
{
    // The text is shown with its control characters escaped.
    return refusal (option + " takes " + expected + ", not \"" + shown (text (option)) + "\"");
}

Refusal Arguments::misused (const juce::String& problem) const
{
    // No "COMMAND: " prefix is added, since each caller's problem already names the command.
    return { problem + "\nusage: cornavox-offline " + command.synopsis() };
}
} // namespace offline
