#pragma once

#include "params/VornParameterOwner.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class VornParameterManager;
class VornSource;

/** The tune player: once a tune is loaded, it supplies the chanter note of
    every audio block while PLAYER_ISPLAYING is set, in place of the notes
    played on the MIDI input.

    This version loads no tune yet, so the engine never asks it for a note, and
    it keeps the MUSICREADER element of the preferences as it was read, so the
    settings it holds survive until the player writes its own.
*/
class BWWReader : public VornParameterOwner
{
public:
    /** CT: the engine (which must outlive the player) saves the preferences it changes. */
    BWWReader (VornParameterManager& manager, VornSource& engine);
    ~BWWReader() override;

    /** ANY: whether a tune was ever loaded; the engine calls nextNote only then. */
    bool hasTune() const noexcept { return tuneLoaded.load(); }

    /** RT: the note for a block of elapsedSeconds: -1 for silence, candidateNote
        (the block's MIDI choice, -2 for none) while the tune is not playing. */
    int nextNote (float elapsedSeconds, int candidateNote) noexcept;

    /** CT: appends the player's MUSICREADER element to the preferences element. */
    void saveSettings (juce::XmlElement& preferences) const;

    /** CT: takes the player's settings from a MUSICREADER element. */
    void loadSettings (const juce::XmlElement& settings);

    void parameterChanged (VornParameter*) override { }

private:
    VornSource& engine;
    std::unique_ptr<juce::XmlElement> settingsRead;
    std::atomic<bool> tuneLoaded { false };
};
