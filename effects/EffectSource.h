#pragma once

#include "engine/VornVoiceSource.h"

#include <atomic>

class LibraryEntry;
class VornBoolParameter;
class VornChanterSource;
class VornDoubleParameter;
class VornDroneSource;
class VornParameterManager;

/** The valve noise: now and then, while the chanter or the drones sound, the
    bag's valve makes a short "plop". A polyphonic voice of one channel holding
    one note, the "plop" sample of the stored "vorn.fx" instrument (EFFET_VORN),
    played once at a time.

    The engine renders it while VALVE_ON is set, and until the fade of a plop
    that switching it off stopped is over, and adds it to the chanter before
    the delay, with the inverse of the humanize volume factor. The clock
    counts playing time only (VALVE_ON set and chanter or drones sounding); the
    first plop comes after 5 to 9 s of it, each next one 3 to 6 s after the
    last, drawn from a generator seeded alike at every start, so the sequence
    of intervals is always the same. The note's gain is VALVE_VOLUME.

    Owner of VALVE_ON and VALVE_VOLUME: a change of either marks the preset modified.
*/
class EffectSource : public VornVoiceSource
{
public:
    /** The seed of the interval generator. */
    static constexpr juce::int64 randomSeed = 100;

    /** CT: the chanter and drones gate the noise (they must outlive it); the
        valve library is the engine's stored library entry (no note without it). */
    EffectSource (VornChanterSource& chanter, VornDroneSource& drones, VornParameterManager& manager,
                  const LibraryEntry* valveLibrary);
    ~EffectSource() override;

    /** RT: clears numSamples from startSample, counts the playing time of numSamples and
        starts the plop when its interval has passed, then adds the sounding
        noise from startSample. */
    void renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    /** RT: renderBlock in the engine's stages (VornVoiceSource::planChannel):
        clears numSamples from startSample, counts the time, starts the plop
        and asks bank for the noise; mixChannel (channel 0) adds it once the
        bank has rendered. */
    void planBlock (ResamplerBank& bank, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    /** ANY: seconds of playing time since the last plop, and until the next one. */
    float getClock() const noexcept { return clock.load(); }
    float getInterval() const noexcept { return interval.load(); }

    /** On the setter's thread: VALVE_VOLUME becomes the note's gain, VALVE_ON
        switched off stops a plop (with its fade); both mark the preset modified. */
    void parameterChanged (VornParameter* parameter) override;

private:
    void advanceClock (int numSamples) noexcept;

    VornChanterSource& chanter;
    VornDroneSource& drones;
    VornBoolParameter &valveOn, &presetModified;
    VornDoubleParameter& valveVolume;

    juce::Random random { randomSeed };
    std::atomic<float> clock { 0.0f }, interval { 0.0f };
};
