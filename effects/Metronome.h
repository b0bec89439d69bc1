#pragma once

#include "engine/VornVoiceSource.h"

class LibraryEntry;
class VornParameterManager;
class VornSource;

/** The metronome: a click voice that the engine renders after the recording
    tap while METRONOME_ON is set and adds to the output at VOLUME, so the click
    is heard but never recorded.

    This version holds no note and so clicks nothing; the engine already
    prepares it and renders it in its place.
*/
class Metronome : public VornVoiceSource
{
public:
    /** CT: the metronome library is the engine's stored library entry; the
        engine (which must outlive it) saves the preferences it changes. */
    Metronome (VornParameterManager& manager, const LibraryEntry* metronomeLibrary, VornSource& engine);
    ~Metronome() override;

    /** RT: clears the whole buffer, then adds the sounding click from startSample. */
    void renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

private:
    VornSource& engine;
};
