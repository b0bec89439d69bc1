#include "midi/MidiChanterDefinition.h"

#include "platform/Alerts.h"
#include "platform/Utf8Text.h"
#include "platform/XmlFiles.h"

namespace
{
constexpr int valueLimit = 1000000;

/** An integer attribute: fallback when absent, 0 without digits. A number
    beyond the int range breaks the definition (the first one met is kept in
    broken); the others are held within [lowest, highest] so that note
    arithmetic cannot overflow. */
int readInt (const juce::XmlElement& e, const char* attribute, int fallback, juce::String& broken,
             int lowest = -valueLimit, int highest = valueLimit)
{
    auto value = XmlFiles::readIntAttribute (e, attribute, fallback);

    if (!value.has_value())
    {
        if (broken.isEmpty())
            broken = juce::String (attribute) + " \"" + e.getStringAttribute (attribute).substring (0, 40)
                + "\" is too large a number";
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

    const auto bytes = Utf8Text::bytesOf (text);
    if (auto root = XmlFiles::parse (bytes.data(), bytes.size(), error))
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
    {
        if (auto why = definition->readFrom (*root); why.isNotEmpty())
            Alerts::showWarning ("MIDI chanter definition not read", file.getFullPathName() + ": " + why);
    }
    else
    {
        Alerts::showWarning ("MIDI chanter definition not read", error);
    }

    return definition;
}

juce::String MidiChanterDefinition::readFrom (const juce::XmlElement& root)
{
    juce::String broken;
    name = root.getStringAttribute ("name");
    id = readInt (root, "id", -1, broken, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    pc = readInt (root, "pc", 1, broken);
    fondamental = readInt (root, "fondamental", -1, broken);
    chanterChannel = readInt (root, "chanterchannel", -1, broken);
    controlChannel = readInt (root, "controlchannel", -1, broken);
    bourdon = readInt (root, "bourdon", -1, broken);
    raw = root.getBoolAttribute ("raw");
    glissandoNote = readInt (root, "glissandoNote", -1, broken);
    glissando = readInt (root, "glissando", -1, broken);
    krm = root.getBoolAttribute ("krm");

    offsets.clear();

    for (auto* child : root.getChildIterator())
    {
        if (child->isTextElement())
            continue;

        const int midi = readInt (*child, "midi", -1, broken);

        if (midi == -1 && broken.isEmpty())
            broken = "the note <" + child->getTagName() + "> has no midi note";

        offsets.push_back (midi - fondamental);
    }

    if (broken.isEmpty() && name.isEmpty())
        broken = "it has no name";
    if (broken.isEmpty() && id == -1)
        broken = "it has no id";

    valid = broken.isEmpty();
    return broken;
}
