/*
 * Renders one audio block of the engine, holding the state that carries over from block to block.
 * process cuts a block longer than capacity into pieces, and each piece goes through processPiece
 * in a fixed order: the MIDI, tune player or NEXT_NOTE choose a note, changeNote and applyHoldTime
 * start and stop the chanter, updateChanterPitch sets its pitch, renderVoices and mix build the
 * stereo mix, and tapAndMeter records and meters it. currentNote, stopped, velocityGain and the
 * silence flags are atomics that the small public methods read or set from other threads. prepare
 * must run first: until it does, capacity is 0 and every block is cleared.
 */
#include "engine/BlockProcessor.h"

#include "effects/EffectChain.h"
#include "effects/EffectSource.h"
#include "effects/Metronome.h"
#include "engine/EngineHandles.h"
#include "engine/EngineRecorder.h"
#include "engine/EngineTuning.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "engine/VornSource.h"
#include "midi/KorvelControl.h"
#include "midi/MidiMapper.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornStringEnumParameter.h"
#include "tunes/BWWReader.h"

#include <cmath>

namespace
{
// Both the bend factor and the chanter's pitch factor count as changed only when they move by more
// than this.
constexpr double pitchTolerance = 0.000001;
// silentTime must exceed this many seconds before isIdle allows the idle skip.
constexpr double idleSeconds = 10.0;
// Seconds between two publications of LEVEL_LEFT and LEVEL_RIGHT.
constexpr double meterPeriod = 0.1;
// Compared with the sum of the left and right RMS of a block: a smaller sum counts as silence.
constexpr double silenceThreshold = 0.000002;
// The longest an echo or reverb tail keeps a take open after what stopped it
// has faded: a delay fed back on itself may never fall silent.
constexpr double longestStopTailSeconds = 10.0;

// The strongest linear bend down (PITCHBEND 0 with the emphasiser at its
// maximum) would give a negative factor; notes never go below four octaves down.
constexpr float lowestBendFactor = 1.0f / 16.0f;

// These are the selected ids of AUDIO_OUTPUT_TYPE; mix treats any other id as stereo.
enum OutputType
{
    stereo = 1,
    chanterLeftDronesRight = 2,
    mono = 3
};
} // namespace

BlockProcessor::BlockProcessor (VornSource& owningEngine)
    : engine (owningEngine)
{
}

void BlockProcessor::prepare (int expectedBlockSize, double newSampleRate)
{
    // A non-positive rate would make every seconds value below, count / sampleRate, infinite or
    // negative.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // For example, expectedBlockSize 512 gives pieces of up to 1024 samples; a size of 0 or less
    // still gives 2.
    capacity = 2 * juce::jmax (1, expectedBlockSize);

    for (auto* buffer : { &chanterBuffer, &secondVoiceBuffer, &effectVoiceBuffer, &droneBuffer })
        buffer->setSize (2, capacity);
    spareRight.setSize (1, capacity);
    bank.prepare (juce::jmax (1, expectedBlockSize));
    const auto& h = engine.getHandles();
    // Each gate starts in the state that the first block's setOpen call would ask for, so the
    // first block starts without a fade.
    secondGate.prepare (sampleRate, h.secondActive.getValue());
    chanterMuteGate.prepare (sampleRate, !h.chanterMute.getValue());
    droneMuteGate.prepare (sampleRate, !(h.chanterMute.getValue() && h.droneAutoOnOff.getValue()));
    outputGate.prepare (sampleRate, !silenceWanted.load());

    // Room for the messages of a block, so that splitting one never allocates.
    pieceMidi.ensureSize (8192);
}

int BlockProcessor::levelToSegments (double level) noexcept
{
    // The negated comparison also returns 0 for NaN. For example, 0.5 (-6.02 dB) gives (−6.02 +
    // 21) × 7 / 21 = 4.99, so 5 segments. 1.0 gives 7.
    if (!(level >= 0.000001))
        return 0;
    // Ties go to the even segment (the default rounding mode). Far above full
    // scale (or infinite) it is still a number of segments the meters clamp.
    const double segments = std::nearbyint ((20.0 * std::log10 (level) + 21.0) * 7.0 / 21.0);
    // The value is clamped before the cast, so even an infinite level converts to a valid int
    // (1000).
    return static_cast<int> (juce::jlimit (0.0, 1000.0, segments));
}

//==============================================================================
void BlockProcessor::process (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int startSample,
                              int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // Before prepare there are no work buffers, so the block is only cleared.
    if (capacity == 0)
    {
        output.clear (startSample, numSamples);
        return;
    }

    // A block that fits is processed directly, with its MIDI buffer unchanged.
    if (numSamples <= capacity)
    {
        processPiece (output, midi, startSample, numSamples);
        return;
    }

    // For example, capacity 1024 and 2500 samples give pieces of 1024, 1024 and 452.
    for (int done = 0; done < numSamples;)
    {
        const int piece = juce::jmin (capacity, numSamples - done);
        pieceMidi.clear();
        // Each piece gets only its own events, with positions made relative to the piece's start.
        for (const auto event : midi)
            if (event.samplePosition >= done && event.samplePosition < done + piece)
                pieceMidi.addEvent (event.data, event.numBytes, event.samplePosition - done);
        processPiece (output, pieceMidi, startSample + done, piece);
        done += piece;
    }
}

void BlockProcessor::processPiece (juce::AudioBuffer<float>& output, juce::MidiBuffer& midi, int start,
                                   int count) noexcept
{
    const auto& h = engine.getHandles();
    const double seconds = count / sampleRate;

    // Cached for applyHoldTime, which runs later in this piece.
    holdTime = h.holdTime.getValue();
    const Levels levels { static_cast<float> (h.volume.getValue()), static_cast<float> (h.gain.getValue()),
                          static_cast<float> (h.balance.getValue()) };

    // The gate's target is refreshed for every piece, so a silence request takes effect in the
    // next piece.
    outputGate.setOpen (!silenceWanted.load());

    // Nothing the preset loader may be replacing is touched while it loads.
    // Its time still passes: the recordings take it as silence, and the
    // metronome keeps its beat, unheard.
    if (engine.isLoadingPreset())
    {
        output.clear (start, count);
        // The gate is closed at once rather than faded. When loading ends, the output fades in
        // from silence.
        outputGate.closeNow();
        moveOutputGate (count);
        engine.getMetronome().keepTime (count);
        recordSilence (output, start, count);
        return;
    }

    auto& mapper = engine.getMidiMapper();
    mapper.beginBlock();
    // With injectIndirectEvents true, notes from the on-screen keyboard are added to midi, so the
    // empty test below sees them too.
    engine.getKeyboardState().processNextMidiBuffer (midi, 0, count, true);
    engine.getEffects().advanceTapClock (seconds);

    const bool arrivedEmpty = midi.isEmpty();
    if (arrivedEmpty)
    {
        // Korvel control gets the block when it is empty, or, further on, when the current mapping
        // definition is raw.
        engine.getKorvelControl().processMidiBlock (midi, static_cast<float> (seconds));
        mapper.updateLastEventDisplay (true);
        // Only an empty block can be skipped. isIdle tests every other source of sound.
        if (isIdle (midi))
        {
            skipIdleBlock (output, start, count);
            return;
        }
    }
    else if (auto* definition = mapper.getCurrentDefinition(); definition != nullptr && definition->raw)
    {
        engine.getKorvelControl().processMidiBlock (midi, static_cast<float> (seconds));
    }

    int candidate = interpretMidi (midi);

    // A preset still waiting to load keeps its deferred timer asked for in every block.
    if (engine.getPendingPresetId() != -1)
        engine.requestDeferredWork (VornSource::deferredPresetTimer);

    auto& player = engine.getTunePlayer();
    const bool tuneHeld = player.hasTune();
    if (tuneHeld)
    {
        // A held tune decides the note itself; the MIDI candidate is passed to it. Tune notes
        // always play at full velocity.
        candidate = player.nextNote (static_cast<float> (seconds), candidate);
        velocityGain.store (1.0);
    }

    // A note chosen by MIDI in this block re-articulates even the sounding note.
    bool rearticulated = false;
    // noCandidate means nothing chose a note, so the sounding note is kept. Only a note that MIDI
    // chose counts as re-articulated.
    if (candidate == noCandidate)
        candidate = currentNote.load();
    else
        rearticulated = !tuneHeld;

    // NEXT_NOTE of 0 or more requests that note, and -2 requests silence (-1). Writing -1 back
    // uses the request up, so it applies only once.
    if (const int requested = h.nextNote.getValue(); requested >= 0 || requested == -2)
    {
        candidate = requested >= 0 ? requested : -1;
        h.nextNote.setValue (-1, true);
    }

    // A note the chanter cannot play is treated as a stop.
    if (!engine.getChanter().hasNote (candidate))
        candidate = -1;

    changeNote (candidate, rearticulated);
    h.currentNote.setValue (currentNote.load(), false);
    applyHoldTime (count);
    updateChanterPitch();
    renderVoices (count);

    // Cleared before the pointers are taken: taking them marks the buffer as written.
    output.clear (start, count);
    // On a one-channel device, the right half of the mix goes to spareRight, which is cleared for
    // the piece and never output.
    if (output.getNumChannels() < 2)
        spareRight.clear (0, count);
    float* left = output.getWritePointer (0, start);
    float* right = output.getNumChannels() > 1 ? output.getWritePointer (1, start) : spareRight.getWritePointer (0);

    // The mix must be complete before the output effects run, and the effects must run before the
    // tap, so the recording hears them.
    mix (left, right, count, rearticulated, levels);
    engine.getEffects().processMix (left, right, count);
    tapAndMeter (output, left, right, start, count, levels.volume);
}

//==============================================================================
bool BlockProcessor::isIdle (const juce::MidiBuffer& midi) const noexcept
{
    const auto& h = engine.getHandles();
    // silentTime starts at 10, so a fresh processor needs only one silent rendered block to
    // qualify. No MIDI, tune, sounding voice, pending preset, NEXT_NOTE request, metronome or
    // effect tail may remain.
    return midi.isEmpty() && !h.playerIsPlaying.getValue() && !engine.getChanter().isSounding()
        && !engine.getDrones().isSounding() && engine.getPendingPresetId() == -1 && h.nextNote.getValue() == -1
        && !h.metronomeOn.getValue() && silentTime > idleSeconds && !engine.getEffects().holdsSound();
}

void BlockProcessor::skipIdleBlock (juce::AudioBuffer<float>& output, int start, int count) noexcept
{
    const auto& h = engine.getHandles();
    output.clear (start, count);
    // The gate still moves, so a silence request is completed and a pending preset load is
    // requested even while idle.
    moveOutputGate (count);
    h.levelLeft.setValueQuantised (0.0, false);
    h.levelRight.setValueQuantised (0.0, false);
    // The meters drop to zero at once instead of waiting for the next meter period.
    peakLeft = peakRight = 0.0;
    meterClock = 0.0;
    recordSilence (output, start, count);
}

void BlockProcessor::recordSilence (const juce::AudioBuffer<float>& output, int start, int count) noexcept
{
    // A block rendered as silence is part of the time a take spans: the
    // cleared output is recorded as any other block, and the practice
    // recording's clock moves on.
    auto& recorder = engine.getRecorder();
    // This is the same lock tapAndMeter holds, so the writes and clock steps of rendered and
    // silent blocks never interleave.
    const juce::ScopedLock lock (recorder.getLock());
    recorder.writeBlock (output, start, count);
    recorder.endStopAfterFade (false); // silence: whatever stopped has faded out
    recorder.advanceMidiClock (count / sampleRate);
}

int BlockProcessor::interpretMidi (juce::MidiBuffer& midi) noexcept
{
    const auto& h = engine.getHandles();
    auto& mapper = engine.getMidiMapper();
    int candidate = noCandidate;
    bool interpreted = false;

    for (const auto event : midi)
    {
        // Set for every event, even one the mapper does not pass on, so the last-event display
        // updates.
        interpreted = true;
        auto message = event.getMessage();
        if (!mapper.handleIncomingMessage (message))
            continue;

        // isNoteOn(false) rejects velocity-zero note-ons, and isNoteOff(true) counts them as
        // note-offs. The last note-on of the block wins.
        if (message.isNoteOn (false))
        {
            candidate = message.getNoteNumber();
            // For example, velocity 64 with MIDI_VELOCITY on gives a gain of 0.504.
            velocityGain.store (h.midiVelocity.getValue() ? message.getVelocity() / 127.0 : 1.0);
        }
        else if (message.isNoteOff (true) && message.getNoteNumber() == currentNote.load() && candidate == noCandidate)
        {
            candidate = -1;
        }
    }

    if (interpreted)
        mapper.updateLastEventDisplay (false);
    return candidate;
}

//==============================================================================
void BlockProcessor::changeNote (int candidate, bool& rearticulated) noexcept
{
    const auto& h = engine.getHandles();
    auto& chanter = engine.getChanter();
    auto& recorder = engine.getRecorder();
    const int current = currentNote.load();

    // Stopping keeps the stopped note in previousNote, so striking it again after the gap counts
    // as re-articulated.
    if (candidate == -1)
    {
        if (current >= 0)
        {
            previousNote.store (current);
            chanter.noteOff (current, 0);
            recorder.recordChanterNote (current, false);
            currentNote.store (-1);
        }
        return;
    }

    // The first note after a stop restarts the chanter, the automatic drones and an armed
    // recording.
    if (stopped.load())
    {
        chanter.start (true);
        if (h.droneAutoOnOff.getValue())
        {
            engine.getDrones().start (false);
            h.droneOn.setValue (true, true);
        }
        stopped.store (false);
        recorder.startArmedRecording (false);
    }

    if (candidate != current)
    {
        if (current >= 0)
        {
            previousNote.store (current);
            chanter.noteOff (current, 0);
            recorder.recordChanterNote (current, false);
        }
        chanter.noteOn (candidate, 0);
        recorder.recordChanterNote (candidate, true);
        // This overwrites the caller's flag. Moving from a sounding note gives false, because
        // previousNote was just set to that note. Coming from silence, it gives true only for a
        // repeat of the note played before.
        rearticulated = candidate == previousNote.load();
    }

    currentNote.store (candidate);
    // Every block with a note restarts the hold-time count.
    silenceCounter = 0.0;
}

void BlockProcessor::applyHoldTime (int count) noexcept
{
    // Counting happens only while the chanter runs without a note.
    if (stopped.load() || currentNote.load() >= 0)
        return;

    silenceCounter += count;
    // For example, holdTime 0.1 at 48000 Hz stops the chanter once more than 4800 silent samples
    // have passed.
    if (silenceCounter / sampleRate <= holdTime)
        return;

    const auto& h = engine.getHandles();
    engine.getChanter().stopAllNotes();
    if (h.droneAutoOnOff.getValue())
    {
        engine.getDrones().stopAllNotes();
        h.droneOn.setValue (false, true);
    }
    stopped.store (true);
    silenceCounter = 0.0;
    engine.getRecorder().stopRecording (false);
}

void BlockProcessor::updateChanterPitch() noexcept
{
    const auto& h = engine.getHandles();
    auto& chanter = engine.getChanter();

    // EMPHASIZER is a percentage: 50 makes every bend 1.5 times as strong.
    const auto emphasis = static_cast<float> (h.pitchBendEmphasizer.getValue() / 100.0 + 1.0);
    const auto up = static_cast<float> (h.pitchBendUp.getValue());
    const auto down = static_cast<float> (h.pitchBendDown.getValue());
    float bend;
    // A semitone bend up takes precedence over one down, and either takes precedence over the
    // linear PITCHBEND factor. For example, up 2 with emphasis 1 gives 2^(2/12) = 1.122. PITCHBEND
    // 0.9 with emphasis 1.5 gives 0.85.
    if (std::abs (up) > 0.000001f)
        bend = std::pow (2.0f, emphasis * up / 12.0f);
    else if (std::abs (down) > 0.000001f)
        bend = std::pow (2.0f, emphasis * down / -12.0f);
    else
        bend = (static_cast<float> (h.pitchBend.getValue()) - 1.0f) * emphasis + 1.0f;
    bend = juce::jmax (lowestBendFactor, bend);

    // The pitch wheel is recorded only when the bend actually changes, not in every block.
    if (std::abs (bend - lastChanterPitchFactor) > pitchTolerance)
    {
        engine.getRecorder().recordPitchWheel (engine.getMidiMapper().getLastChanterBend());
        lastChanterPitchFactor = bend;
    }

    double factor = bend;
    const int current = currentNote.load();
    const int glissandoNote = h.glissandoNote.getValue();
    if (h.midiGlissando.getValue() && glissandoNote > 0 && current >= 0)
    {
        // The glissando note is taken relative to BB3, then moved onto the chanter's reference
        // note and chanter mode.
        const int offset = glissandoNote - h.bb3Equivalent.getValue();
        const int target = chanter.getReferenceNote() + offset + engine.getMidiMapper().chanterModeOffset (offset);
        const double from = chanter.getNoteFrequency (current);
        if (target >= 0 && chanter.hasNote (target) && from > 0.0)
        {
            const double rate = h.glissandoRate.getValue();
            // A positive rate gives an exponent below 1, for example 0.5 at rate 1. A rate of 0 or
            // below gives 1 − rate, for example 2 at rate −1.
            const double exponent = rate > 0.0 ? 1.0 / (rate + 1.0) : 1.0 - rate;
            const double amount = std::pow (h.glissando.getValue(), exponent);
            // The factor runs linearly from 1 toward the target's frequency ratio. For example,
            // 440 Hz toward 494 Hz with amount 0.5 gives 1 + 0.1227 × 0.5 = 1.061.
            factor *= (chanter.getNoteFrequency (target) / from - 1.0) * amount + 1.0;
        }
    }

    // Tuning and humanize drift multiply the bend. The chanter is updated only when the result
    // moves beyond the tolerance.
    const double pitch = factor * engine.getTuning().getFactor() * engine.getHumanizeFactors().pitch.load();
    if (std::abs (pitch - chanter.getPitchFactor()) > pitchTolerance)
    {
        chanter.setPitchFactor (pitch);
        chanter.updatePitch();
    }
}

//==============================================================================
void BlockProcessor::renderVoices (int count) noexcept
{
    const auto& h = engine.getHandles();
    auto& effects = engine.getEffects();
    auto& chanter = engine.getChanter();
    auto& drones = engine.getDrones();
    auto& valve = engine.getValve();

    // Only the piece's span is cleared. The voices write from sample 0.
    for (auto* buffer : { &chanterBuffer, &secondVoiceBuffer, &effectVoiceBuffer, &droneBuffer })
        buffer->clear (0, count);

    float* chanterLeft = chanterBuffer.getWritePointer (0);
    float* chanterRight = chanterBuffer.getWritePointer (1);

    // Every note rendering of the block is asked for, then rendered together.
    // A switched-off valve noise is rendered until its fade is over.
    const bool valveOn = h.valveOn.getValue() || valve.isFadingOut();
    bank.beginBlock();
    // Channel 0 is the melody and channel 1 the second voice, each rendered into its own buffer.
    chanter.planChannel (bank, chanterBuffer, 0, count, 0);
    chanter.planChannel (bank, secondVoiceBuffer, 0, count, 1);
    if (valveOn)
        valve.planBlock (bank, effectVoiceBuffer, 0, count);
    drones.planChannel (bank, droneBuffer, 0, count, 0);
    bank.render();

    chanter.mixChannel (chanterBuffer, 0, count, 0);
    // The chanter-voice effects treat the melody alone, before the second voice and valve noise
    // are added.
    effects.processChanterVoice (chanterLeft, chanterRight, count);

    chanter.mixChannel (secondVoiceBuffer, 0, count, 1);
    secondGate.setOpen (h.secondActive.getValue());
    if (!secondGate.isClosed())
    {
        secondGate.apply (secondVoiceBuffer.getArrayOfWritePointers(), 2, count);
        const auto presence = static_cast<float> (h.secondPresence.getValue());
        juce::FloatVectorOperations::addWithMultiply (chanterLeft, secondVoiceBuffer.getReadPointer (0), presence,
                                                      count);
        juce::FloatVectorOperations::addWithMultiply (chanterRight, secondVoiceBuffer.getReadPointer (1), presence,
                                                      count);
    }
    // The gate advances even while closed, so its fade timing keeps step with the audio.
    secondGate.advance (count);

    if (valveOn)
    {
        valve.mixChannel (effectVoiceBuffer, 0, count, 0);
        // mix multiplies the whole chanter by the humanize volume. Dividing here first leaves the
        // valve noise untouched by that drift.
        const auto gain = static_cast<float> (1.0 / engine.getHumanizeFactors().volume.load());
        juce::FloatVectorOperations::addWithMultiply (chanterLeft, effectVoiceBuffer.getReadPointer (0), gain, count);
        juce::FloatVectorOperations::addWithMultiply (chanterRight, effectVoiceBuffer.getReadPointer (1), gain, count);
    }

    effects.processChanterEffects (chanterLeft, chanterRight, count);

    drones.mixChannel (droneBuffer, 0, count, 0);
    effects.processDrones (droneBuffer.getWritePointer (0), droneBuffer.getWritePointer (1), count);
}

void BlockProcessor::mix (float* left, float* right, int count, bool rearticulated, const Levels& levels) noexcept
{
    const auto& h = engine.getHandles();
    // The chanter follows velocity and the humanize volume; the drones take BALANCE instead.
    const auto chanterGain = static_cast<float> (levels.volume * velocityGain.load() * levels.gain
                                                 * engine.getHumanizeFactors().volume.load());
    const float droneGain = levels.balance * levels.volume * levels.gain;

    // No selection plays as stereo, as the output type's other rules take it.
    int type = h.audioOutputType.getSelectedId();
    if (type != chanterLeftDronesRight && type != mono)
        type = stereo;

    // Muting fades the chanter out, and the automatic drones with it, as every stop does; unmuting fades them in.
    const bool muted = h.chanterMute.getValue();
    chanterMuteGate.setOpen (!muted);
    droneMuteGate.setOpen (!(muted && h.droneAutoOnOff.getValue()));
    // With MIDI_STACCATO, a re-articulated block drops the chanter completely, leaving a gap
    // before the repeated note.
    const bool chanterAudible = !chanterMuteGate.isClosed() && !(h.midiStaccato.getValue() && rearticulated);
    const bool dronesAudible = !droneMuteGate.isClosed();
    if (chanterAudible)
        chanterMuteGate.apply (chanterBuffer.getArrayOfWritePointers(), 2, count);
    if (dronesAudible)
        droneMuteGate.apply (droneBuffer.getArrayOfWritePointers(), 2, count);
    // Both gates advance whether or not they were applied, keeping their fades in step with time.
    chanterMuteGate.advance (count);
    droneMuteGate.advance (count);

    using Ops = juce::FloatVectorOperations;
    const float* chanterLeft = chanterBuffer.getReadPointer (0);
    const float* droneLeft = droneBuffer.getReadPointer (0);

    // Stereo sends both chanter channels. Type 2 sends only the chanter's left channel, to the
    // left. Mono puts the chanter's left channel on both sides.
    if (chanterAudible)
    {
        Ops::addWithMultiply (left, chanterLeft, chanterGain, count);
        if (type == stereo)
            Ops::addWithMultiply (right, chanterBuffer.getReadPointer (1), chanterGain, count);
        else if (type == mono)
            Ops::addWithMultiply (right, chanterLeft, chanterGain, count);
    }

    if (dronesAudible)
    {
        // In types 2 and 3, only the drones' left channel is used: on the right, and in mono on
        // the left as well.
        if (type == stereo)
        {
            Ops::addWithMultiply (left, droneLeft, droneGain, count);
            Ops::addWithMultiply (right, droneBuffer.getReadPointer (1), droneGain, count);
        }
        else
        {
            Ops::addWithMultiply (right, droneLeft, droneGain, count);
            if (type == mono)
                Ops::addWithMultiply (left, droneLeft, droneGain, count);
        }
    }
}

void BlockProcessor::tapAndMeter (juce::AudioBuffer<float>& output, float* left, float* right, int start, int count,
                                  float volume) noexcept
{
    const auto& h = engine.getHandles();
    auto& recorder = engine.getRecorder();
    const double seconds = count / sampleRate;

    // The lock is held from the gate through the clock step, so the recorder sees each block's
    // write and fade state together.
    const juce::ScopedLock lock (recorder.getLock());

    // The output fades out when silence is asked for, as heard and as recorded.
    float* const mix[] = { left, right };
    // The gate is applied before the write, so a silence request fades the recording as well as
    // what is heard.
    outputGate.apply (mix, 2, count);
    recorder.writeBlock (output, start, count);
    // count is always positive here, because process returns on empty blocks.
    const auto rms = [count] (const float* samples)
    {
        double sum = 0.0;
        for (int i = 0; i < count; ++i)
            sum += static_cast<double> (samples[i]) * samples[i];
        return std::sqrt (sum / count);
    };
    if (recorder.isStopWaitingForFade())
    {
        // What stopped fades out within a few milliseconds, but echoes and
        // reverb ring on after it, an echo after a silence as long as its
        // delay: the take ends with the first block that taps silence while
        // no effect holds sound still to come, as the sound was heard to end.
        stopTailSeconds += seconds;
        const bool fading = engine.getChanter().isFadingOut() || engine.getDrones().isFadingOut();
        // Ringing can hold a take open for at most longestStopTailSeconds after the take starts
        // waiting.
        const bool ringing = (rms (left) + rms (right) >= silenceThreshold || engine.getEffects().holdsSound())
            && stopTailSeconds < longestStopTailSeconds;
        recorder.endStopAfterFade (fading || ringing);
    }
    else
    {
        stopTailSeconds = 0.0;
    }

    // After the tap: the click is heard but never recorded. A switched-off
    // metronome is rendered until its fade is over.
    auto& metronome = engine.getMetronome();
    if (h.metronomeOn.getValue() || metronome.isFadingOut())
    {
        metronome.renderBlock (effectVoiceBuffer, 0, count);
        // The click also passes the output gate, so a silence request silences it. Only VOLUME
        // scales it.
        outputGate.apply (effectVoiceBuffer.getArrayOfWritePointers(), 2, count);
        juce::FloatVectorOperations::addWithMultiply (left, effectVoiceBuffer.getReadPointer (0), volume, count);
        juce::FloatVectorOperations::addWithMultiply (right, effectVoiceBuffer.getReadPointer (1), volume, count);
    }
    moveOutputGate (count);

    // Measured after the click is added, so the meters and the silence count include it.
    double rmsLeft = rms (left), rmsRight = rms (right);
    if (rmsLeft + rmsRight < silenceThreshold)
    {
        rmsLeft = rmsRight = 0.0;
        silentTime += seconds;
    }
    else
    {
        silentTime = 0.0;
    }

    meterClock += seconds;
    // For example, 512-sample blocks at 48000 Hz publish on every tenth block (0.1067 s). That
    // block's own RMS is left out: the values are the peaks of the nine blocks before it.
    if (meterClock > meterPeriod)
    {
        h.levelLeft.setValueQuantised (levelToSegments (peakLeft), true);
        h.levelRight.setValueQuantised (levelToSegments (peakRight), true);
        peakLeft = peakRight = 0.0;
        meterClock = 0.0;
    }
    else
    {
        peakLeft = juce::jmax (peakLeft, rmsLeft);
        peakRight = juce::jmax (peakRight, rmsRight);
    }

    recorder.advanceMidiClock (seconds);
}

void BlockProcessor::moveOutputGate (int count) noexcept
{
    outputGate.advance (count);
    // Published for isSilenced, which other threads read.
    silenced.store (outputGate.isClosed());

    // A preset waiting for the sound to fade out is loaded as soon as it has.
    if (isSilenced() && engine.getPendingPresetId() != -1)
        engine.requestDeferredWork (VornSource::deferredPresetLoad);
}

//==============================================================================
void BlockProcessor::startChanter() noexcept
{
    auto& chanter = engine.getChanter();
    chanter.start (true);
    // The selected note of channel 0 becomes current; no played note gives -1.
    const int selected = chanter.getPlayedNote (chanter.getChannel (0).getCurrentNote());
    currentNote.store (selected >= 0 ? selected : -1);
    stopped.store (false);
    engine.getRecorder().startArmedRecording (false);
}

void BlockProcessor::stopChanter() noexcept
{
    // Unlike the hold-time stop, this stops neither the drones nor a recording.
    engine.getChanter().stopAllNotes();
    stopped.store (true);
    currentNote.store (-1);
}

void BlockProcessor::resumeNote (int note) noexcept
{
    // Neither this nor playNote writes to the recorder, and neither restarts a stopped chanter.
    engine.getChanter().noteOn (note, 0);
    currentNote.store (note);
}

void BlockProcessor::playNote (int noteIndex) noexcept
{
    auto& chanter = engine.getChanter();
    chanter.startNote (noteIndex, 0);
    const int played = chanter.getPlayedNote (noteIndex);
    currentNote.store (played >= 0 ? played : -1);
}
