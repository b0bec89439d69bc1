#include "effects/EffectSource.h"

EffectSource::EffectSource (VornChanterSource& chanterVoice, VornDroneSource& droneVoice, VornParameterManager&,
                            const LibraryEntry*)
    : VornVoiceSource (false, 1)
    , chanter (chanterVoice)
    , drones (droneVoice)
{
    setMono (false);
}

EffectSource::~EffectSource() = default;

void EffectSource::renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    renderPolyphonic (buffer, startSample, numSamples, 0);
}
