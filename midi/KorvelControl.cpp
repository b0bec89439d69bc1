#include "midi/KorvelControl.h"

KorvelControl::KorvelControl (VornParameterManager&, MidiMapper& midiMapper)
    : mapper (midiMapper)
{
}

KorvelControl::~KorvelControl() = default;

void KorvelControl::processMidiBlock (juce::MidiBuffer&, float) noexcept { }

void KorvelControl::loadPresetXml (const juce::XmlElement*) { }

void KorvelControl::savePresetXml (juce::XmlElement&) const { }
