#include "midi/MidiChanterDefinition.h"

#include "platform/Alerts.h"

namespace
{
constexpr juce::int64 valueLimit = 1000000;

/** The leading integer of an attribute (0 when it has none, fallback when the
    attribute is absent), saturated to [lowest, highest] without overflowing on
    long digit runs. */
int readInt (const juce::XmlElement& e, const char* attribute, int fallback, juce::int64 lowest = -valueLimit,
             juce::int64 highest = valueLimit)
{
    if (!e.hasAttribute (attribute))
        return fallback;

    auto p = e.getStringAttribute (attribute).getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    juce::int64 value = 0;

    while (p.isDigit())
    {
        value = juce::jmin (value * 10 + (p.getAndAdvance() - '0'), (juce::int64)1 << 40);
    }

    return (int)juce::jlimit (lowest, highest, negative ? -value : value);
}
} // namespace

int MidiChanterDefinition::getOffset (int i) const noexcept
{
    return juce::isPositiveAndBelow (i, getNumNotes()) ? offsets[(size_t)i] : 0;
}

int MidiChanterDefinition::indexOfOffset (int offset) const noexcept
{
    for (size_t i = 0; i < offsets.size(); ++i)
        if (offsets[i] == offset)
            return (int)i;

    return -1;
}

bool MidiChanterDefinition::isSensorTypeId (int id) noexcept
{
    for (auto sensorId : sensorTypeIds)
        if (sensorId == id)
            return true;

    return false;
}

std::unique_ptr<MidiChanterDefinition> MidiChanterDefinition::fromText (const juce::String& text)
{
    auto definition = std::make_unique<MidiChanterDefinition>();

    if (auto root = juce::parseXML (text))
        definition->readFrom (*root);

    return definition;
}

std::unique_ptr<MidiChanterDefinition> MidiChanterDefinition::fromFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
    {
        Alerts::showWarning ("Controler MIDI file not found", file.getFullPathName());
        return std::make_unique<MidiChanterDefinition>();
    }

    if (file.getSize() > maxFileBytes)
        return std::make_unique<MidiChanterDefinition>();

    return fromText (file.loadFileAsString());
}

void MidiChanterDefinition::readFrom (const juce::XmlElement& root)
{
    valid = true;
    name = root.getStringAttribute ("name");
    id = readInt (root, "id", -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    pc = readInt (root, "pc", 1);
    fondamental = readInt (root, "fondamental", -1);
    chanterChannel = readInt (root, "chanterchannel", -1);
    controlChannel = readInt (root, "controlchannel", -1);
    bourdon = readInt (root, "bourdon", -1);
    raw = root.getBoolAttribute ("raw");
    glissandoNote = readInt (root, "glissandoNote", -1);
    glissando = readInt (root, "glissando", -1);
    krm = root.getBoolAttribute ("krm");

    offsets.clear();

    for (auto* child : root.getChildIterator())
    {
        if (child->isTextElement())
            continue;

        const int midi = readInt (*child, "midi", -1);

        if (midi == -1)
            valid = false;

        offsets.push_back (midi - fondamental);
    }

    if (name.isEmpty() || id == -1)
        valid = false;
}
