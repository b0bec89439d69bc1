#pragma once

#include "params/VornParameterOwner.h"

#include <juce_audio_basics/juce_audio_basics.h>

class MidiMapper;
class VornParameterManager;

/** The sensor chanter: turns the device's fingering and pressure messages into
    chanter notes, supplies queued preview and replay events in blocks without
    MIDI, and keeps its settings in a preset's KORVEL element.

    This version converts nothing and keeps nothing: blocks pass unchanged and
    presets get no KORVEL element.
*/
class KorvelControl : public VornParameterOwner
{
public:
    /** CT: the mapper (which must outlive it) tells the current chanter type. */
    KorvelControl (VornParameterManager& manager, MidiMapper& mapper);
    ~KorvelControl() override;

    /** RT: may add queued events to block, then converts its sensor messages
        into note messages in place. */
    void processMidiBlock (juce::MidiBuffer& block, float elapsedSeconds) noexcept;

    /** CT: applies a preset's KORVEL element (nullptr when the preset has none). */
    void loadPresetXml (const juce::XmlElement* korvel);

    /** CT: appends the KORVEL element to a PRESET element. */
    void savePresetXml (juce::XmlElement& preset) const;

    void parameterChanged (VornParameter*) override { }

private:
    MidiMapper& mapper;
};
