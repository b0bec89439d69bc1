/*
 * Makes the bag's valve "plop" now and then while the chanter or drones sound. The constructor
 * binds the three parameters and loads the one-shot note. Each render or plan call first clears
 * its span, then advanceClock counts playing time and may start the note, then the voice base
 * class adds what sounds. parameterChanged runs on the setter's thread, while the clock and
 * interval are atomics shared with the audio thread.
 */
#include "effects/EffectSource.h"

#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"

namespace
{
// Both noteOn calls in advanceClock start this note.
constexpr int plopNote = 1; // the sample's NOTE, at transposition 0
} // namespace

EffectSource::EffectSource (VornChanterSource& chanterVoice, VornDroneSource& droneVoice, VornParameterManager& manager,
                            const LibraryEntry* valveLibrary)
    : VornVoiceSource (false, 1)
    , chanter (chanterVoice)
    , drones (droneVoice)
    , valveOn (manager.requireParameter<VornBoolParameter> ("VALVE_ON"))
    , presetModified (manager.requireParameter<VornBoolParameter> ("PRESET_MODIFIED"))
    , valveVolume (manager.requireParameter<VornDoubleParameter> ("VALVE_VOLUME"))
{
    // Stereo output is kept, although the voice holds one channel.
    setMono (false);
    // Ownership routes changes of these two parameters to parameterChanged; PRESET_MODIFIED is
    // only written, never owned.
    valveOn.setOwner (this);
    valveVolume.setOwner (this);

    // First plop after 5 to 9 s of playing.
    interval.store (static_cast<float> (random.nextInt (5) + 5));

    addOneShotNote ("vorn.fx", valveLibrary, "EFFET_VORN", "plop");
}

EffectSource::~EffectSource()
{
    // An owner is cleared only if it is still this source, so another owner set later is kept.
    for (VornParameter* p : { static_cast<VornParameter*> (&valveOn), static_cast<VornParameter*> (&valveVolume) })
        if (p->getOwner() == this)
            p->setOwner (nullptr);
}

void EffectSource::advanceClock (int numSamples) noexcept
{
    const double rate = getSampleRate();
    // Time is counted only in this case, so pauses and a switched-off valve do not bring a plop
    // nearer; a zero rate also keeps the division below from running.
    if (valveOn.getValue() && rate > 0.0 && (chanter.isSounding() || drones.isSounding()))
    {
        // At 48000 Hz a 512-sample block adds about 0.0107 s.
        const float now = clock.load() + static_cast<float> (numSamples) / static_cast<float> (rate);
        if (now > interval.load())
        {
            // The clock restarts at zero rather than keeping the overshoot past the interval.
            clock.store (0.0f);
            interval.store (static_cast<float> (random.nextInt (4) + 3)); // 3 to 6 s
            noteOn (plopNote, 0);
        }
        else
        {
            clock.store (now);
        }
    }
}

void EffectSource::renderBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // The span is cleared first because the polyphonic render adds into the buffer.
    buffer.clear (startSample, numSamples);
    advanceClock (numSamples);
    renderPolyphonic (buffer, startSample, numSamples, 0);
}

void EffectSource::planBlock (ResamplerBank& bank, juce::AudioBuffer<float>& buffer, int startSample,
                              int numSamples) noexcept
{
    buffer.clear (startSample, numSamples);
    advanceClock (numSamples);
    planPolyphonic (bank, buffer, startSample, numSamples, 0);
}

void EffectSource::parameterChanged (VornParameter* parameter)
{
    if (parameter == &valveVolume)
        if (auto* plop = getNote (0, 0))
            plop->setGain (static_cast<float> (valveVolume.getValue()));
    if (parameter == &valveOn && !valveOn.getValue())
        stopAllNotes();

    presetModified.setValue (true, false);
}
