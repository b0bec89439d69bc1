/*
 * Reads and writes the sensor chanter's two XML document kinds through XmlFiles: fingering maps as
 * a list of entries with fingering, note and pitch, and calibrations as on/off thresholds per
 * slot. Each reader takes the parsed root from XmlFiles::read and returns nullopt whenever that
 * gives nullptr, leaving the reason in error. Each writer builds a fresh element tree, hands it to
 * XmlFiles::write and returns its Status. Map entries out of range are dropped and optionally
 * reported, whereas calibration values are clamped and laid over a base the caller supplies.
 */
#include "midi/KorvelFiles.h"

#include "OwnMessageBuilders.h"

#include "platform/XmlFiles.h"

namespace
{
// Clamps to -limit..limit, and the callers then narrow the result to 0..limit, so "20000" becomes
// 16383 and "-5" ends as 0.
int readLimitedInt (const juce::XmlElement& element, const char* name, int limit)
{
    // Digits beyond int give nullopt: the attribute is then as good as absent.
    const auto number = XmlFiles::readIntAttribute (element, name, 0).value_or (0);
    return juce::jlimit (-limit, limit, number);
}
} // namespace

std::optional<std::vector<FingeringMapping>> KorvelFiles::readMapping (const juce::File& file, Message& error,
                                                                       std::vector<Message>* refused)
{
    auto root = XmlFiles::read (file, error);
    if (root == nullptr)
        return std::nullopt;

    // Every non-text child counts as an entry, whatever its tag, and entries keep document order.
    std::vector<FingeringMapping> entries;
    for (auto* child : root->getChildIterator())
    {
        // Text between the entries (a stray word, a comment turned text) is no entry.
        if (child->isTextElement())
            continue;
        const auto note = XmlFiles::readIntAttribute (*child, "note", 0);
        const auto pitch = XmlFiles::readIntAttribute (*child, "pitch", 0);
        // Out-of-range values are refused rather than clamped, so note 130 or pitch 9000 drops the
        // whole entry; a missing attribute reads as 0 and passes.
        if (!note.has_value() || *note < -noteLimit || *note > noteLimit || !pitch.has_value() || *pitch < lowestPitch
            || *pitch > highestPitch)
        {
            // Each quoted attribute is cut to its first 20 characters before it goes into the
            // refusal message.
            if (refused != nullptr)
                refused->push_back (Messages::fingeringEntry (child->getStringAttribute ("fingering").substring (0, 20),
                                                              child->getStringAttribute ("note").substring (0, 20),
                                                              child->getStringAttribute ("pitch").substring (0, 20)));
            continue;
        }

        FingeringMapping entry;
        entry.setFingeringText (child->getStringAttribute ("fingering"));
        entry.note = *note;
        entry.pitch = *pitch;
        entries.push_back (entry);
    }
    return entries;
}

Status KorvelFiles::writeMapping (const juce::File& file, const std::vector<FingeringMapping>& entries)
{
    juce::XmlElement root ("MAPPING_CHANTER");
    for (const auto& entry : entries)
    {
        auto* child = root.createNewChildElement ("MAPPING");
        child->setAttribute ("fingering", FingeringMapping::fingeringToText (entry.value, entry.mask, 'O'));
        child->setAttribute ("note", entry.note);
        child->setAttribute ("pitch", entry.pitch);
    }
    return XmlFiles::write (file, root);
}

std::optional<KorvelFiles::Calibration> KorvelFiles::readCalibration (const juce::File& file, const Calibration& base,
                                                                      Message& error)
{
    auto root = XmlFiles::read (file, error);
    if (root == nullptr)
        return std::nullopt;

    // Only the first CALIBRAGE child is used, and its tag matches case-insensitively.
    const juce::XmlElement* slots = nullptr;
    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("CALIBRAGE"))
        {
            slots = child;
            break;
        }
    if (slots == nullptr)
    {
        error = Messages::noCalibration();
        return std::nullopt;
    }

    // Starting from base means slots the file never names keep their current values; a duplicate
    // id overwrites, so the later SENSEUR wins.
    auto calibration = base;
    for (auto* slot : slots->getChildIterator())
    {
        const auto id = XmlFiles::readIntAttribute (*slot, "id", 0);
        // The on array has ten entries, so ids 0..9 pass; id 10, -1 or "x" is skipped.
        if (!id.has_value() || *id < 0 || *id >= static_cast<int> (calibration.on.size()))
            continue;
        calibration.on[(size_t)*id] = juce::jlimit (0, thresholdLimit, readLimitedInt (*slot, "on", thresholdLimit));
        calibration.off[(size_t)*id] = juce::jlimit (0, thresholdLimit, readLimitedInt (*slot, "off", thresholdLimit));
    }
    return calibration;
}

Status KorvelFiles::writeCalibration (const juce::File& file, const Calibration& calibration)
{
    juce::XmlElement root ("CONFIGURATION_CHANTER");
    auto* slots = root.createNewChildElement ("CALIBRAGE");
    // Writes ids 0..9 in slot order, the same range readCalibration accepts.
    for (size_t i = 0; i < calibration.on.size(); ++i)
    {
        auto* slot = slots->createNewChildElement ("SENSEUR");
        slot->setAttribute ("id", static_cast<int> (i));
        slot->setAttribute ("on", calibration.on[i]);
        slot->setAttribute ("off", calibration.off[i]);
    }
    return XmlFiles::write (file, root);
}
