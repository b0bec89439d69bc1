/*
 * Message holds an unchanging, shared Node of one of three shapes: a table entry with the values
 * of its placeholders, a list of lines, or a dictionary label. An empty Message has no node at
 * all. Each factory builds its Node once and hands it to the private constructor, so copies share
 * it. writeTo renders any shape recursively into a String in one language, taking the literal
 * pieces and the value positions from MessageTable. Equality compares the contents of the nodes.
 */
#include "base/Message.h"

#include "base/ControlCharacters.h"

#include <utility>

struct Message::Node
{
    int entry = -1; ///< its entry in the table; -1 for lines or a dictionary's text
    std::vector<Value> values;
    std::vector<Message> lines;
    juce::String label; ///< a dictionary's label
};

namespace
{
// Returned by reference when a message has no node, so the getters can always hand out a
// reference.
const std::vector<Message::Value> noValues;
const std::vector<Message> noLines;
} // namespace

Message::Value Message::Value::text (const juce::String& text)
{
    Value value;
    value.kind = MessageTable::Kind::text;
    value.textValue = text;
    return value;
}

Message::Value Message::Value::whole (juce::int64 number)
{
    Value value;
    value.kind = MessageTable::Kind::whole;
    value.wholeValue = number;
    return value;
}

Message::Value Message::Value::decimal (Decimal number)
{
    Value value;
    value.kind = MessageTable::Kind::decimal;
    value.decimalValue = number;
    return value;
}

Message::Value Message::Value::message (const Message& message)
{
    Value value;
    value.kind = MessageTable::Kind::message;
    value.messageValue = std::make_shared<const Message> (message);
    return value;
}

const Message& Message::Value::getMessage() const noexcept
{
    // A Value that holds no message yields this empty Message, so a caller always gets a valid
    // reference.
    static const Message none;
    return messageValue != nullptr ? *messageValue : none;
}

bool Message::Value::operator== (const Value& other) const
{
    // Different kinds are never equal, whatever their fields hold.
    if (kind != other.kind)
        return false;
    switch (kind)
    {
    case MessageTable::Kind::whole:
        return wholeValue == other.wholeValue;
    case MessageTable::Kind::decimal:
        // All three fields count, so 1.5 with one place differs from 1.5 with two places.
        return decimalValue.value == other.decimalValue.value && decimalValue.places == other.decimalValue.places
            && decimalValue.significant == other.decimalValue.significant;
    case MessageTable::Kind::message:
        return getMessage() == other.getMessage();
    case MessageTable::Kind::text:
        break;
    }
    return textValue == other.textValue;
}

Message::Message (std::shared_ptr<const Node> held)
    : node (std::move (held))
{
}

Message Message::ofEntry (int index, std::vector<Value> values)
{
    // An index outside the table gives the empty message instead of reading past its end.
    if (!juce::isPositiveAndBelow (index, MessageTable::size()))
        return {};
    const auto& entry = MessageTable::at (index);
    // The values must match the entry's placeholders in count and, position by position, in kind:
    // an entry taking a text then a whole accepts {text, whole} but not {whole, text}.
    bool fits = values.size() == static_cast<size_t> (entry.placeholderCount);
    for (size_t i = 0; fits && i < values.size(); ++i)
        fits = values[i].getKind() == entry.placeholders[i].kind;
    jassert (fits); // the builders always fit
    // When jassert does nothing, as in a release build, a mismatch still yields the empty message.
    if (!fits)
        return {};
    auto made = std::make_shared<Node>();
    made->entry = index;
    made->values = std::move (values);
    return Message (std::move (made));
}

Message Message::lines (std::vector<Message> lines)
{
    auto made = std::make_shared<Node>();
    made->lines = std::move (lines);
    return Message (std::move (made));
}

Message Message::interfaceText (const juce::String& label)
{
    auto made = std::make_shared<Node>();
    made->label = label;
    return Message (std::move (made));
}

juce::String Message::in (Language language) const
{
    juce::String out;
    writeTo (out, language, nullptr);
    return out;
}

juce::String Message::in (Language language, const KeptText& keptText) const
{
    juce::String out;
    // An empty KeptText function is passed as null, so writeTo calls it only when it holds a
    // target.
    writeTo (out, language, keptText ? &keptText : nullptr);
    return out;
}

void Message::writeTo (juce::String& out, Language language, const KeptText* keptText) const
{
    if (node == nullptr)
        return;
    // With no entry, a non-empty label marks a dictionary text; anything else is lines, and an
    // empty list of lines writes nothing.
    if (node->entry < 0 && node->label.isNotEmpty())
    {
        out += MessageTable::dictionaryText (node->label, language);
        return;
    }
    if (node->entry < 0)
    {
        // Lines are joined by "\n" with none after the last, each written in the same language and
        // with the same keptText.
        for (size_t i = 0; i < node->lines.size(); ++i)
        {
            if (i > 0)
                out += "\n";
            node->lines[i].writeTo (out, language, keptText);
        }
        return;
    }
    // Each value goes in once, whole, where its template's piece puts it.
    const auto& pieces = MessageTable::at (node->entry).pieces[static_cast<int> (language)];
    // Each piece writes its literal and then, if its value index is not negative, that value.
    for (int i = 0; i < pieces.size; ++i)
    {
        const auto& piece = pieces.pieces[i];
        out += juce::String (juce::CharPointer_UTF8 (piece.literal));
        if (piece.value < 0)
            continue;
        const auto& value = node->values[static_cast<size_t> (piece.value)];
        // A piece with singular words counts by a whole value: takesSingular decides from the
        // number and the language whether the singular or the plural words follow, and the number
        // itself is not written by this piece.
        if (piece.singular != nullptr)
        {
            const bool singular = MessageTable::takesSingular (value.getWhole(), language);
            out += juce::String (juce::CharPointer_UTF8 (singular ? piece.singular : piece.plural));
            continue;
        }
        switch (value.getKind())
        {
        case MessageTable::Kind::text:
        {
            // A name never drives the terminal nor forges a line of its own.
            const auto shown = ControlCharacters::escaped (value.getText());
            // keptText receives the text after escaping, not the raw text.
            out += keptText != nullptr ? (*keptText) (shown) : shown;
            break;
        }
        case MessageTable::Kind::whole:
            out += MessageTable::wholeNumber (value.getWhole(), language);
            break;
        case MessageTable::Kind::decimal:
        {
            const auto number = value.getDecimal();
            // A positive significant selects the shortest form with that many significant digits;
            // otherwise the fixed places apply, so Decimal{2.5, 2, 0} goes to decimalNumber with
            // two places.
            out += number.significant > 0 ? MessageTable::shortestNumber (number.value, number.significant, language)
                                          : MessageTable::decimalNumber (number.value, number.places, language);
            break;
        }
        case MessageTable::Kind::message:
            // A nested message is written inline, in the same language and with the same keptText.
            value.getMessage().writeTo (out, language, keptText);
            break;
        }
    }
}

juce::String Message::getKey() const
{
    // Lines, dictionary texts and the empty message have no entry, so their key is empty.
    return node != nullptr && node->entry >= 0 ? juce::String (MessageTable::at (node->entry).key) : juce::String();
}

const std::vector<Message::Value>& Message::getValues() const noexcept
{
    return node != nullptr ? node->values : noValues;
}

const std::vector<Message>& Message::getLines() const noexcept
{
    return node != nullptr ? node->lines : noLines;
}

juce::String Message::getLabel() const
{
    return node != nullptr ? node->label : juce::String();
}

bool Message::operator== (const Message& other) const
{
    // The same node, two nulls included, is equal without looking at its contents.
    if (node == other.node)
        return true;
    if (node == nullptr || other.node == nullptr)
        return false;
    // Values compare by kind and content, so nested messages and lines are compared recursively.
    return node->entry == other.node->entry && node->values == other.node->values && node->lines == other.node->lines
        && node->label == other.node->label;
}

std::ostream& operator<< (std::ostream& stream, const Message& message)
{
    return stream << message.inEnglish();
}

Status Status::fail (const Message& why)
{
    // jassert stops a debug build on an empty reason; a release build makes the failure anyway.
    jassert (!why.isEmpty());
    Status outcome;
    outcome.failure = true;
    outcome.message = why;
    return outcome;
}
