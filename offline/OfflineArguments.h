#pragma once

#include <juce_core/juce_core.h>

#include <vector>

struct OfflineCommand;

namespace offline
{
/** An option a command takes: "--name VALUE". Every option takes a value. */
struct Option
{
    enum class Kind
    {
        once, ///< at most once
        required, ///< exactly once
        repeated ///< any number of times, each value kept in order
    };

    juce::String name; ///< "--library"
    juce::String value; ///< what it takes, as the usage names it: "DIR"
    Kind kind = Kind::once;
};

/** What main() throws, and what a command may throw, when a command cannot
    be done as asked; main prints it and exits with 1. */
struct Refusal
{
    juce::String message;
};

/** A command's arguments, read as the command says it takes them: each
    "--name VALUE" of its options, and the other arguments in order.

    Whatever the command does not take is refused before it starts, so that
    it never does something else than asked: an option it does not take (a
    misspelt one too), an option without its value, one given twice that is
    taken once, a required one missing, and too many or too few arguments.
    "--help" where an option may stand asks for the command's usage instead.
    A value is the argument that follows its option, whatever it holds.

    The readers of values below refuse a value they cannot read, naming the
    command, the option and the value, rather than take it for another; a
    command reads its values before it makes anything.
*/
class Arguments
{
public:
    /** Throws Refusal, naming the command, with its usage line. */
    Arguments (const OfflineCommand& command, const juce::StringArray& args);

    /** Whether "--help" asked for the command's usage. */
    bool asksForHelp() const noexcept { return helpAsked; }

    /** The arguments that are neither options nor their values, in order. */
    const juce::StringArray& operands() const noexcept { return operandTexts; }

    /** The operand at index, a path as offline::file() takes it; throws
        Refusal when it is empty or cannot be taken. */
    juce::File operandFile (int index) const;

    bool has (const juce::String& option) const;

    /** The value of option, or fallback when it is not given. */
    juce::String text (const juce::String& option, const juce::String& fallback = {}) const;

    /** Every value of a repeated option, in order. */
    juce::StringArray texts (const juce::String& option) const;

    /** The value of option as a path (offline::file()), or juce::File() when
        it is not given; refused when empty or when it cannot be taken. */
    juce::File file (const juce::String& option) const;

    /** A finite decimal number from lowest to highest (what names it in the
        refusal: "a sample rate"), or fallback when option is not given. */
    double number (const juce::String& option, double fallback, double lowest, double highest,
                   const juce::String& what = "a number") const;

    /** As number(), a whole number. */
    int whole (const juce::String& option, int fallback, int lowest, int highest,
               const juce::String& what = "a whole number") const;

    /** One of choices, as written, or fallback when option is not given. */
    juce::String choice (const juce::String& option, const juce::String& fallback,
                         const juce::StringArray& choices) const;

    /** A refusal of this command: "COMMAND: problem". */
    Refusal refusal (const juce::String& problem) const;

private:
    const OfflineCommand& command;
    std::vector<std::pair<juce::String, juce::String>> given; // option, value
    juce::StringArray operandTexts;
    bool helpAsked = false;

    /** How the value of option, as given, is refused. */
    Refusal refusedValue (const juce::String& option, const juce::String& expected) const;
    /** A refusal of how the command was called (problem names the command), with its usage line. */
    Refusal misused (const juce::String& problem) const;
};
} // namespace offline
