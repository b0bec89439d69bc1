/*
 * Names MIDI notes through a shared, reference-counted manager that owns the application-wide
 * NOTATION list. User choices arrive in parameterChanged, which stores the index as id minus one,
 * saves the configuration and notifies listeners. loadFromConfig goes the other way, storing the
 * saved index and selecting id index plus one. Note naming reads only the atomic index, falling
 * back to international names when no manager exists.
 */
#include "params/NotationManager.h"

#include "params/SharedSingleton.h"

#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "platform/XmlFiles.h"

#include <array>

namespace
{
SharedSingleton<NotationManager> sharedNotationManager;

constexpr std::array<const char*, 12> internationalNames { "C",  "Db", "D",  "Eb", "E",  "F",
                                                           "Gb", "G",  "Ab", "A",  "Bb", "B" };
constexpr std::array<const char*, 12> bretonneNames { "Do",   "Reb", "Re",  "Mib", "Mi",  "Fa",
                                                      "Solb", "Sol", "Lab", "La",  "Sib", "Si" };

/** The bagpipe chanter scale, from Low G (MIDI 68) up. */
constexpr int firstScottishNote = 68;
// Index 0 is MIDI 68, so note 70 gives index 2, "Low A"; from 84 up the international names apply.
constexpr std::array<const char*, 16> scottishNames { "Low G",  "Low G#",  "Low A",  "Low A#", "B", "C",
                                                      "C#",     "D",       "D#",     "E",      "F", "F#",
                                                      "High G", "High G#", "High A", "High A#" };
} // namespace

void NotationManager::acquire()
{
    sharedNotationManager.acquire ([] { return new NotationManager(); });
}

void NotationManager::release()
{
    sharedNotationManager.release();
}

NotationManager* NotationManager::getInstance() noexcept
{
    return sharedNotationManager.get();
}

juce::String NotationManager::getNoteName (int note)
{
    if (note < 0 || note > 127)
        return "-";

    auto* instance = getInstance();
    auto index = instance != nullptr ? instance->getNotation() : international;

    auto scottishIndex = note - firstScottishNote;
    if (index == scottish && juce::isPositiveAndBelow (scottishIndex, static_cast<int> (scottishNames.size())))
        return scottishNames[static_cast<size_t> (scottishIndex)];

    auto& names = index == bretonne ? bretonneNames : internationalNames;
    // Pitch class is note % 12 and octave note / 12 - 2, so 61 gives "Db3" and 0 gives "C-2".
    return juce::String (names[static_cast<size_t> (note % 12)]) + juce::String (note / 12 - 2);
}

void NotationManager::loadFromConfig (const juce::XmlElement& configuration)
{
    auto* instance = getInstance();
    if (instance == nullptr)
        return;

    auto value = XmlFiles::readIntAttribute (configuration, "notation", international);
    if (!value.has_value())
        return;

    instance->notation.store (*value);
    // The id is the index plus one; at INT_MAX, -1 is passed instead of an overflowing sum.
    if (instance->notationParameter != nullptr)
        instance->notationParameter->selectId (*value < std::numeric_limits<int>::max() ? *value + 1 : -1, true);
}

NotationManager::NotationManager()
{
    // NOTATION must already exist among the global parameters, so the manager is created after
    // them.
    auto& parameter = VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("NOTATION");
    notationParameter = &parameter;
    parameter.setOwner (this);
    parameter.addItem (1, "_international");
    parameter.addItem (2, "_bretonne");
    parameter.addItem (3, "_scottish");
    parameter.selectId (1, true);
    parameter.bumpListVersion();
}

// Clears the owner only while it is still this object, so NOTATION is never left pointing at a
// deleted owner.
NotationManager::~NotationManager()
{
    // Only when the order of shut-down was broken does NOTATION outlive us.
    if (auto* parameter = VornParameterManager::getGlobalParameter ("NOTATION");
        parameter != nullptr && parameter->getOwner() == this)
        parameter->setOwner (nullptr);
}

void NotationManager::parameterChanged (VornParameter* parameter)
{
    if (parameter == nullptr || parameter != notationParameter)
        return;

    // Ids 1..3 become indices 0..2, matching the Notation enum.
    notation.store (notationParameter->getSelectedId() - 1);
    VornParameterManager::saveConfig();
    sendChangeMessage();
}
