#include "midi/MidiChanterDefinition.h"

#include "platform/Alerts.h"
#include "platform/XmlFiles.h"

namespace
{
constexpr int valueLimit = 1000000;

/** An integer attribute: fallback when absent, 0 without digits. Numbers
    beyond the int range mark the definition broken; the others are held
    within [lowest, highest] so that note arithmetic cannot overflow. */
int readInt (const juce::XmlElement& e, const char* attribute, int fallback, bool& valid, int lowest = -valueLimit,
             int highest = valueLimit)
{
    auto value = XmlFiles::readIntAttribute (e, attribute, fallback);

    if (!value.has_value())
    {
        valid = false;
        return fallback;
    }

    return juce::jlimit (lowest, highest, *value);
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
    juce::String error;

    if (auto root = XmlFiles::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), error))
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

    auto definition = std::make_unique<MidiChanterDefinition>();
    juce::String error;

    if (auto root = XmlFiles::read (file, error, maxFileBytes))
        definition->readFrom (*root);
    else
        Alerts::showWarning ("MIDI chanter definition not read", error);

    return definition;
}

void MidiChanterDefinition::readFrom (const juce::XmlElement& root)
{
    valid = true;
    name = root.getStringAttribute ("name");
    id = readInt (root, "id", -1, valid, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    pc = readInt (root, "pc", 1, valid);
    fondamental = readInt (root, "fondamental", -1, valid);
    chanterChannel = readInt (root, "chanterchannel", -1, valid);
    controlChannel = readInt (root, "controlchannel", -1, valid);
    bourdon = readInt (root, "bourdon", -1, valid);
    raw = root.getBoolAttribute ("raw");
    glissandoNote = readInt (root, "glissandoNote", -1, valid);
    glissando = readInt (root, "glissando", -1, valid);
    krm = root.getBoolAttribute ("krm");

    offsets.clear();

    for (auto* child : root.getChildIterator())
    {
        if (child->isTextElement())
            continue;

        const int midi = readInt (*child, "midi", -1, valid);

        if (midi == -1)
            valid = false;

        offsets.push_back (midi - fondamental);
    }

    if (name.isEmpty() || id == -1)
        valid = false;
}
