#pragma once

#include "params/VornParameterOwner.h"

#include <atomic>

class VornParameterManager;
class VornSource;

/** The tune player: once a tune is loaded, it supplies the chanter note of
    every audio block while PLAYER_ISPLAYING is set, in place of the notes
    played on the MIDI input.

    This version loads no tune yet, so the engine never asks it for a note.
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

    void parameterChanged (VornParameter*) override { }

private:
    VornSource& engine;
    std::atomic<bool> tuneLoaded { false };
};
