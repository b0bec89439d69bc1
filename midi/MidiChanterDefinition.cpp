/*
 * Builds a MidiChanterDefinition from XML text or a file. Both factories return an object even on
 * failure; fromFile also shows a warning, while fromText stays silent. readFrom takes the
 * chanter's settings from the root's attributes and turns each element child into a note offset
 * relative to fondamental. The definition counts as valid only when readFrom recorded no problem.
 */
#include "midi/MidiChanterDefinition.h"

#include "OwnMessageBuilders.h"

#include "platform/Alerts.h"
#include "platform/Utf8Text.h"
#include "platform/XmlFiles.h"

namespace
{
// Clamping to ±1,000,000 keeps midi - fondamental within ±2,000,000, far inside int.
constexpr int valueLimit = 1000000;

/** An integer attribute: fallback when absent, 0 without digits. A number
    beyond the int range breaks the definition (the first one met is kept in
    broken); the others are held within [lowest, highest] so that note
    arithmetic cannot overflow. */
int readInt (const juce::XmlElement& e, const char* attribute, int fallback, Message& broken, int lowest = -valueLimit,
             int highest = valueLimit)
{
    auto value = XmlFiles::readIntAttribute (e, attribute, fallback);

    // nullopt here means digits beyond int; only the first such attribute becomes the message.
    if (!value.has_value())
    {
        if (broken.isEmpty())
            broken = Messages::attributeTooLarge (attribute, e.getStringAttribute (attribute).substring (0, 40));
        return fallback;
    }

    return juce::jlimit (lowest, highest, *value);
}
} // namespace

int MidiChanterDefinition::getOffset (int i) const noexcept
{
    // An index outside 0..getNumNotes()-1 gives offset 0.
    return juce::isPositiveAndBelow (i, getNumNotes()) ? offsets[(size_t)i] : 0;
}

// Returns the first index holding offset, or -1 when none does.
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
    Message error;

    const auto bytes = Utf8Text::bytesOf (text);
    // A parse failure leaves the default definition, and error is dropped without a warning.
    if (auto root = XmlFiles::parse (bytes.data(), bytes.size(), error))
        definition->readFrom (*root);

    return definition;
}

std::unique_ptr<MidiChanterDefinition> MidiChanterDefinition::fromFile (const juce::File& file)
{
    // An empty path or a missing file gives a warning and an empty definition.
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
    {
        Alerts::showWarning (Messages::midiChanterFileNotFoundTitle(), Messages::nameLine (file.getFullPathName()));
        return std::make_unique<MidiChanterDefinition>();
    }

    auto definition = std::make_unique<MidiChanterDefinition>();
    Message error;

    if (auto root = XmlFiles::read (file, error, maxFileBytes))
    {
        if (auto why = definition->readFrom (*root); !why.isEmpty())
            Alerts::showWarning (Messages::midiChanterDefinitionNotReadTitle(),
                                 Messages::fileProblem (file.getFullPathName(), why));
    }
    else
    {
        Alerts::showWarning (Messages::midiChanterDefinitionNotReadTitle(), error);
    }

    return definition;
}

Message MidiChanterDefinition::readFrom (const juce::XmlElement& root)
{
    Message broken;
    name = root.getStringAttribute ("name");
    // The id is not narrowed: any int is kept as it stands.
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

        // Children are taken in order and their tag is not checked. With fondamental 60, midi 62
        // gives offset 2. An absent midi still adds an offset, here -1 - 60 = -61.
        const int midi = readInt (*child, "midi", -1, broken);

        // An explicit midi of -1 also counts as missing.
        if (midi == -1 && broken.isEmpty())
            broken = Messages::midiChanterNoteWithoutMidi (child->getTagName());

        offsets.push_back (midi - fondamental);
    }

    // Only the first problem is kept: an oversized number, a missing midi, a missing name, then a
    // missing id.
    if (broken.isEmpty() && name.isEmpty())
        broken = Messages::midiChanterWithoutName();
    if (broken.isEmpty() && id == -1)
        broken = Messages::midiChanterWithoutId();

    valid = broken.isEmpty();
    return broken;
}
