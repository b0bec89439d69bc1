#include "tunes/BWWReader.h"

BWWReader::BWWReader (VornParameterManager&, VornSource& owningEngine)
    : engine (owningEngine)
{
}

BWWReader::~BWWReader() = default;

int BWWReader::nextNote (float, int candidateNote) noexcept
{
    return candidateNote;
}

void BWWReader::saveSettings (juce::XmlElement& preferences) const
{
    if (settingsRead != nullptr)
        preferences.addChildElement (new juce::XmlElement (*settingsRead));
}

void BWWReader::loadSettings (const juce::XmlElement& settings)
{
    settingsRead = std::make_unique<juce::XmlElement> (settings);
}
