#include "effects/Metronome.h"

Metronome::Metronome (VornParameterManager&, const LibraryEntry*, VornSource& owningEngine)
    : VornVoiceSource (false, 1)
    , engine (owningEngine)
{
    setMono (false);
}

Metronome::~Metronome() = default;

void Metronome::renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    renderPolyphonic (buffer, startSample, numSamples, 0);
}
