#pragma once

#include "base/MessageTable.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

/** One of our own messages (a warning, a question, the reason of a failure)
    as data: its key in the table of messages and the values of its
    placeholders, written in a language only when it is shown or printed.

    A value is a text kept as it stands (a file name, the system's own words),
    a whole number or a decimal number (each written as the language writes
    numbers, a whole number also choosing the singular or the plural of the
    words it counts), or another message (a {reason}, the {lines}). Since the values
    are never mixed into the text before it is written, a name is written
    whole, byte for byte, whatever it holds, but for its control characters,
    which are escaped (ControlCharacters) in every language and in the window.

    A message is raised through the builders generated from the table
    (OwnMessageBuilders.h: Messages::fileProblem (path, Messages::noSuchFile())),
    so that a key the table lacks, or a wrong placeholder, fails to compile.
    Besides those, a message may be lines of messages (Message::lines) or a
    text of the interface's dictionaries (Message::interfaceText).

    Copies share what they hold, which never changes: any thread may copy,
    compare and write a message.
*/
class Message
{
public:
    using Language = MessageTable::Language;

    /** A decimal number and the decimals it is written with, or, when
        significant is above zero, the most significant digits of its shortest
        form (a value or a limit as a file writes it: "466.164", "100"). */
    struct Decimal
    {
        double value = 0.0;
        int places = 1;
        int significant = 0;

        static Decimal shortest (double value, int significantDigits) { return { value, 0, significantDigits }; }
    };

    /** The value of a placeholder. */
    class Value
    {
    public:
        static Value text (const juce::String& text);
        static Value whole (juce::int64 number);
        static Value decimal (Decimal number);
        static Value message (const Message& message);

        MessageTable::Kind getKind() const noexcept { return kind; }
        const juce::String& getText() const noexcept { return textValue; }
        juce::int64 getWhole() const noexcept { return wholeValue; }
        Decimal getDecimal() const noexcept { return decimalValue; }
        const Message& getMessage() const noexcept;

        bool operator== (const Value& other) const;
        bool operator!= (const Value& other) const { return !operator== (other); }

    private:
        Value() = default;

        MessageTable::Kind kind = MessageTable::Kind::text;
        juce::String textValue;
        juce::int64 wholeValue = 0;
        Decimal decimalValue;
        std::shared_ptr<const Message> messageValue;
    };

    /** No message: what a success holds. */
    Message() = default;

    /** The message of the table's entry at index with these values, one a
        placeholder in the order of its English text, each of its kind; no
        message when they do not fit the entry. The builders call this; a
        test may too, to go through the whole table. */
    static Message ofEntry (int index, std::vector<Value> values);

    /** Messages one a line, in their order. */
    static Message lines (std::vector<Message> lines);

    /** A text of the interface's dictionaries, by its label ("_error"): in a
        language, the text of that language's dictionary (the label itself
        when no dictionary is loaded, as the interface shows it). */
    static Message interfaceText (const juce::String& label);

    bool isEmpty() const noexcept { return node == nullptr; }

    /** ANY: the message written in language. */
    juce::String in (Language language) const;

    /** What a text kept as it stands, its control characters escaped,
        becomes in the written message (the window shortens a name too long
        for it). */
    using KeptText = std::function<juce::String (const juce::String& text)>;

    /** ANY: the message written in language, each text kept as it stands
        given through keptText. */
    juce::String in (Language language, const KeptText& keptText) const;

    /** ANY: in English, as the standard output, cornavox-offline and the logs have it. */
    juce::String inEnglish() const { return in (Language::english); }

    /** ANY: in the interface's language (MessageTable::interfaceLanguage). */
    juce::String inInterfaceLanguage() const { return in (MessageTable::interfaceLanguage()); }

    /** The key of its entry in the table; empty for lines, a dictionary's
        text or no message. */
    juce::String getKey() const;

    /** The values of its placeholders, in the order of its English text. */
    const std::vector<Value>& getValues() const noexcept;

    /** The messages of lines, one a line; empty for any other. */
    const std::vector<Message>& getLines() const noexcept;

    /** The label of a dictionary's text; empty for any other. */
    juce::String getLabel() const;

    bool operator== (const Message& other) const;
    bool operator!= (const Message& other) const { return !operator== (other); }

private:
    struct Node;

    explicit Message (std::shared_ptr<const Node> held);
    void writeTo (juce::String& out, Language language, const KeptText* keptText) const;

    std::shared_ptr<const Node> node;
};

/** A message in English, as the standard output and the logs have it. */
std::ostream& operator<< (std::ostream& stream, const Message& message);

/** What an operation came to: a success, or a failure and its message (the
    reason, in a few words, that a caller may put into a message of its own).
    The counterpart of juce::Result for our own messages. */
class Status
{
public:
    static Status ok() noexcept { return Status(); }

    /** A failure, and why (never empty where we raise it). */
    static Status fail (const Message& why);

    bool wasOk() const noexcept { return !failure; }
    bool failed() const noexcept { return failure; }

    /** Why it failed; no message on a success. */
    const Message& getMessage() const noexcept { return message; }

private:
    Status() = default;

    bool failure = false;
    Message message;
};
