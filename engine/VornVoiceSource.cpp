/*
 * Plays a voice: a set of sampled notes, each with a resampler for every channel, either
 * monophonically, where each channel's VoiceChannel moves between notes with timed transitions, or
 * polyphonically. The note set is built on the calling thread and published through the atomic
 * `live` pointer. The set it replaces is retired through AudioThreadGate, so a block can go on
 * reading liveNotes() while notes are loaded. A block is either rendered at once (renderChannel)
 * or planned as steps (planChannel) and mixed later (mixChannel). Each step begins with
 * beginRender, which turns released notes into a per-channel fade-out tail. prepareToPlay must run
 * before any resampler ratio is set.
 */
#include "engine/VornVoiceSource.h"

#include "OwnMessageBuilders.h"

#include "engine/AudioThreadGate.h"
#include "engine/EngineLimits.h"
#include "engine/FadeGate.h"
#include "engine/InstrumentSample.h"
#include "engine/MonoRender.h"
#include "platform/Alerts.h"
#include "platform/XmlFiles.h"

#include <cmath>
#include <iostream>

namespace
{
// The note number reported for a note that has no sample (numberOf, getNoteNumber).
constexpr int noNote = -1000;

// Only NOTE children, in any letter case, count as notes: other children are skipped when
// counting, checking and loading.
bool isNoteElement (const juce::XmlElement& element)
{
    return element.getTagName().equalsIgnoreCase ("NOTE");
}

/** True when voice can be loaded; otherwise one warning says why. */
bool acceptVoice (const juce::XmlElement& voice)
{
    auto reason = VornVoiceSource::refusalOfVoice (voice);
    // An empty message from refusalOfVoice means the voice passed every check.
    if (reason.isEmpty())
        return true;
    Alerts::showWarning (Messages::voiceRefusedTitle(), reason);
    return false;
}
} // namespace

// Checks in order, returning the first refusal: FONDAMENTALE is readable and names a note,
// BB3FORCE is readable and within EngineLimits, and every NOTE element passes
// SampleNote::checkElement. Instruments and samples are not looked up here; bindNote does that
// when the voice is loaded. A missing attribute reads as its default 0. An empty Message means the
// voice is accepted. Quoted attribute values are cut to 40 characters.
Message VornVoiceSource::refusalOfVoice (const juce::XmlElement& voice)
{
    const auto fundamental = XmlFiles::readIntAttribute (voice, "FONDAMENTALE", 0);
    if (!fundamental.has_value())
        return Messages::attributeTooLarge ("FONDAMENTALE",
                                            voice.getStringAttribute ("FONDAMENTALE").substring (0, 40));

    // The index of one of the voice's notes (0 for a voice without notes).
    int notes = 0;
    for (auto* child : voice.getChildIterator())
        notes += isNoteElement (*child) ? 1 : 0;
    // With 3 NOTE children FONDAMENTALE may be 0 to 2; with none, jmax (0, -1) gives 0, so only 0
    // passes.
    if (*fundamental < 0 || *fundamental > juce::jmax (0, notes - 1))
        return Messages::fundamentalNotANote (juce::String (*fundamental), notes, juce::jmax (0, notes - 1));

    // 0 stands for the reference note of the first note's instrument.
    const auto reference = XmlFiles::readIntAttribute (voice, "BB3FORCE", 0);
    // An unreadable value and an out-of-range value get the same not-a-MIDI-note refusal.
    if (!reference.has_value() || *reference < EngineLimits::lowestNote || *reference > EngineLimits::highestNote)
        return Messages::attributeNotMidiNote ("BB3FORCE", voice.getStringAttribute ("BB3FORCE").substring (0, 40));

    // Notes are checked in document order, and the refusal names the first failing note by its
    // NAME.
    for (auto* child : voice.getChildIterator())
        if (isNoteElement (*child))
            if (auto reason = SampleNote::checkElement (*child); !reason.isEmpty())
                return Messages::noteNamed (child->getStringAttribute ("NAME"), reason);
    return {};
}

// builtAsChanter is the default for a VOICE element without ISCHANTER (see loadVoice). Each
// channel of the owned note set gets one VoiceChannel, one plan and one tail, so a channel index
// valid for one is valid for all three. `live` points at the owned set from the start, so
// liveNotes() has a set to read until the destructor clears it.
VornVoiceSource::VornVoiceSource (bool isChanter, int numChannels)
    : builtAsChanter (isChanter)
    , chanter (isChanter)
    , owned (std::make_unique<VoiceNoteSet> (numChannels))
{
    for (int c = 0; c < owned->getNumChannels(); ++c)
        channels.push_back (std::make_unique<VoiceChannel>());
    plans.resize (channels.size());
    tails.resize (channels.size());
    live.store (owned.get());
}

VornVoiceSource::~VornVoiceSource()
{
    // Notes hold their samples' audio: they go before the instruments, and so do
    // sets retired while the last blocks ran (no block runs any more).
    live.store (nullptr);
    owned.reset();
    spareNotes.clear();
    // Frees the note sets that publish retired; this has to happen before the instruments below
    // are cleared.
    AudioThreadGate::collect();
    instruments.clear();
}

//==============================================================================
void VornVoiceSource::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    // The scratch buffer holds at least one sample, even for a block size of 0. Its length bounds
    // each render piece in renderChannel and renderPolyphonic, and planChannel and planPolyphonic
    // render at once instead of planning when a block is longer.
    blockSize = samplesPerBlockExpected;
    sampleRate = newSampleRate;
    const int capacity = juce::jmax (1, samplesPerBlockExpected);
    scratch.setSize (2, capacity, false, true, false);
    for (auto& tail : tails)
        tail.prepare (sampleRate);

    // Only the live set is prepared here. loadVoice prepares a new set itself once `prepared` is
    // set, and addNote always prepares its new notes, relying on prepareEntry to do nothing before
    // a sample rate is known.
    const auto& notes = liveNotes();
    for (int c = 0; c < notes.getNumChannels(); ++c)
        for (int i = 0; i < notes.getNumNotes(); ++i)
            prepareEntry (*notes.get (c, i));

    // Comes after prepareEntry because each resampler ratio is the pitch factor times the rate
    // ratio stored there.
    updatePitch();
    prepared = true;
}

// rateRatio is the sample's rate over the device rate. A 48000 Hz sample on a 44100 Hz device
// gives about 1.088, so the resampler reads that much faster. A note without a sample gets 0, and
// updatePitch then sets a ratio of 0. Before the first prepareToPlay, sampleRate is 0 and nothing
// is set.
void VornVoiceSource::prepareEntry (VoiceNoteSet::Entry& entry) const
{
    if (sampleRate <= 0.0)
        return;
    entry.resampler.prepareToPlay (blockSize, sampleRate);
    auto* sample = entry.note.getSample();
    entry.rateRatio.store (sample != nullptr ? sample->getSampleRate() / sampleRate : 0.0);
}

// Only the live set's resamplers are released; sets already retired are not touched.
void VornVoiceSource::releaseResources()
{
    const auto& notes = liveNotes();
    for (int c = 0; c < notes.getNumChannels(); ++c)
        for (int i = 0; i < notes.getNumNotes(); ++i)
            notes.get (c, i)->resampler.releaseResources();
}

// As an AudioSource, the voice plays only its channel 0 into the region.
void VornVoiceSource::getNextAudioBlock (const juce::AudioSourceChannelInfo& region)
{
    renderChannel (*region.buffer, region.startSample, region.numSamples, 0);
}

// Takes one of three paths. A channel outside the voice clears the region. A sounding polyphonic
// voice goes to renderPolyphonic. Otherwise the channel's VoiceChannel renders in pieces no longer
// than the scratch buffer: 1000 samples with a capacity of 512 make pieces of 512 and 488. The
// tail is mixed in last, so a fade-out is still heard after the voice has stopped and the region
// has been cleared.
void VornVoiceSource::renderChannel (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int channel)
{
    if (numSamples <= 0)
        return;

    if (!juce::isPositiveAndBelow (channel, getNumChannels()))
    {
        buffer.clear (startSample, numSamples);
        return;
    }

    if (isSounding() && !isMono())
    {
        renderPolyphonic (buffer, startSample, numSamples, channel);
        return;
    }

    // Runs before the sounding test: stopAllNotes clears `sounding` and releases every note, and
    // only beginRender turns those releases into the tail that fades them out.
    beginRender (channel, numSamples);
    const int capacity = scratch.getNumSamples();
    if (!isSounding() || capacity == 0)
    {
        buffer.clear (startSample, numSamples);
    }
    else
    {
        const auto timing = getTransitionTiming();
        const auto& notes = liveNotes();
        auto& state = *channels[static_cast<size_t> (channel)];
        for (int done = 0; done < numSamples;)
        {
            const int piece = juce::jmin (capacity, numSamples - done);
            state.render (timing, notes, channel, buffer, startSample + done, piece, sampleRate, scratch);
            done += piece;
        }
    }
    mixTail (buffer, startSample, numSamples, channel);
}

// Does what renderChannel does, but records the block as steps in the channel's plan against the
// bank, for mixChannel to mix. A block longer than the scratch buffer, on a sounding voice, is
// rendered at once and the plan is marked rendered. mixChannel then skips the tail, because
// renderChannel has already mixed it.
void VornVoiceSource::planChannel (ResamplerBank& bank, juce::AudioBuffer<float>& buffer, int startSample,
                                   int numSamples, int channel)
{
    if (!juce::isPositiveAndBelow (channel, getNumChannels()))
    {
        renderChannel (buffer, startSample, numSamples, channel);
        return;
    }

    if (isSounding() && !isMono())
    {
        planPolyphonic (bank, buffer, startSample, numSamples, channel);
        return;
    }

    auto& plan = plans[static_cast<size_t> (channel)];
    // The plan is begun before the empty-block return, so every call begins the channel's plan.
    plan.begin (bank);
    if (numSamples <= 0)
        return;

    // Only a sounding voice needs the scratch buffer: a silent block of any length becomes a
    // single clear step.
    if (numSamples > scratch.getNumSamples() && scratch.getNumSamples() > 0 && isSounding())
    {
        renderChannel (buffer, startSample, numSamples, channel);
        plan.markRendered();
        return;
    }

    beginRender (channel, numSamples);
    if (!isSounding() || scratch.getNumSamples() == 0)
    {
        // One clear step covers the whole block.
        plan.take ({ VoiceChannel::Step::Kind::clear, nullptr, 0, numSamples, 1.0f, 1.0f, -1 });
        return;
    }

    // The channel's VoiceChannel schedules the mono transition into the plan in place of rendering
    // it.
    channels[static_cast<size_t> (channel)]->schedule (getTransitionTiming(), liveNotes(), channel, numSamples,
                                                       sampleRate, plan);
}

// Each sounding note needs at most two steps, and the clearAll step needs one more, so 3 sounding
// notes need room for 7. When the plan lacks that room, or the block is longer than the scratch
// buffer, the channel is rendered at once instead.
void VornVoiceSource::planPolyphonic (ResamplerBank& bank, juce::AudioBuffer<float>& buffer, int startSample,
                                      int numSamples, int channel)
{
    if (!juce::isPositiveAndBelow (channel, getNumChannels()))
    {
        renderPolyphonic (buffer, startSample, numSamples, channel);
        return;
    }

    auto& plan = plans[static_cast<size_t> (channel)];
    plan.begin (bank);
    const auto& notes = liveNotes();
    const auto sounds = [] (const VoiceNoteSet::Entry& entry)
    { return entry.note.isPlaying() && !entry.note.isUnderWholeNoteRender(); };

    // Each note takes at most two steps: coming in under its own fade, then as it is.
    int playing = 0;
    for (int i = 0; i < notes.getNumNotes(); ++i)
        playing += sounds (*notes.get (channel, i)) ? 1 : 0;
    if (numSamples > scratch.getNumSamples() || !plan.hasRoomFor (2 * playing + 1))
    {
        renderPolyphonic (buffer, startSample, numSamples, channel);
        plan.markRendered();
        return;
    }

    // The clearAll step is taken even for an empty block; beginRender and the note steps follow
    // only when there are samples.
    plan.take ({ VoiceChannel::Step::Kind::clearAll, nullptr, 0, 0, 1.0f, 1.0f, -1 });
    if (numSamples <= 0)
        return;
    beginRender (channel, numSamples);
    for (int i = 0; i < notes.getNumNotes(); ++i)
        if (auto* entry = notes.get (channel, i); sounds (*entry))
            takeNoteSteps (*entry, 0, numSamples, channel, plan);
}

// Mixes what planChannel recorded: one output channel under mono render, otherwise up to two. The
// tail is added here only when the plan was not rendered at once, since a direct render has mixed
// its tail already.
void VornVoiceSource::mixChannel (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int channel)
{
    if (!juce::isPositiveAndBelow (channel, getNumChannels()) || numSamples <= 0)
        return;
    auto& plan = plans[static_cast<size_t> (channel)];
    const int numChannels = MonoRender::isOn() ? 1 : juce::jmin (2, buffer.getNumChannels());
    plan.mix (buffer, startSample, numChannels, scratch);
    if (!plan.isRendered())
        mixTail (buffer, startSample, numSamples, channel);
}

// Renders each sounding note of the channel through takeNoteSteps into a RenderNow sink, which
// writes straight into the buffer. Each note is rendered in pieces no longer than the scratch
// buffer, and notes under a whole-note render are skipped. The buffer is cleared before any check,
// so an empty block or an unknown channel leaves it silent.
void VornVoiceSource::renderPolyphonic (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int channel)
{
    buffer.clear();

    const int capacity = scratch.getNumSamples();
    const auto& notes = liveNotes();
    if (capacity == 0 || numSamples <= 0 || !juce::isPositiveAndBelow (channel, notes.getNumChannels()))
        return;

    beginRender (channel, numSamples);
    VoiceChannel::RenderNow now (buffer, startSample, scratch);
    for (int i = 0; i < notes.getNumNotes(); ++i)
    {
        auto* entry = notes.get (channel, i);
        if (!entry->note.isPlaying() || entry->note.isUnderWholeNoteRender())
            continue;

        for (int done = 0; done < numSamples;)
        {
            const int piece = juce::jmin (capacity, numSamples - done);
            takeNoteSteps (*entry, done, piece, channel, now);
            done += piece;
        }
    }
    mixTail (buffer, startSample, numSamples, channel);
}

// fadeInLeft is how much of the note's own tail is still sounding. The first min (fadeInLeft,
// count) samples become an addFadingIn step that starts at fade position length - fadeInLeft, and
// the rest becomes a plain add. With a tail length of 256, fadeInLeft 100 and count 64, the whole
// piece fades in from position 156, and 36 samples are left for the next piece. heldGain records
// the level reached, for beginRender to use if the note is released.
void VornVoiceSource::takeNoteSteps (VoiceNoteSet::Entry& entry, int offset, int count, int channel,
                                     VoiceChannel::StepSink& sink) noexcept
{
    // A note started again while its own fade still sounds comes in as the
    // fade goes out, so the two never sound louder than the note alone.
    using Kind = VoiceChannel::Step::Kind;
    const int length = tails[static_cast<size_t> (channel)].getLength();
    const int fading = juce::jmin (entry.fadeInLeft, count);
    if (fading > 0)
        sink.take ({ Kind::addFadingIn, &entry, offset, fading, static_cast<float> (length - entry.fadeInLeft),
                     static_cast<float> (length), -1 });
    if (fading < count)
        sink.take ({ Kind::add, &entry, offset + fading, count - fading, 1.0f, 1.0f, -1 });
    entry.fadeInLeft -= fading;
    // While the fade-in is still running, heldGain is one minus FadeGate's gain at the position
    // reached; once it has ended, heldGain is 1.
    entry.heldGain = entry.fadeInLeft > 0 ? 1.0f - FadeGate::gainAt (length - entry.fadeInLeft, length) : 1.0f;
}

// Runs once per block, before the notes' steps. A note whose release is pending has the next
// tail-length of its sound rendered into the tail scratch, and that is added to the tail at the
// gain it was last heard at. fadeInLeft then takes the remaining tail length, so a restarted note
// fades in against its own fade-out. With a tail of 512 and blocks of 128, fadeInLeft is 512, 384,
// 256 and 128 in turn.
void VornVoiceSource::beginRender (int channel, int numSamples) noexcept
{
    const auto& notes = liveNotes();
    if (!juce::isPositiveAndBelow (channel, notes.getNumChannels()))
        return;

    auto& tail = tails[static_cast<size_t> (channel)];
    for (int i = 0; i < notes.getNumNotes(); ++i)
    {
        auto& entry = *notes.get (channel, i);
        auto& note = entry.note;
        if (note.isReleasePending())
        {
            // The note goes on from where the last render left it, for the
            // length of the fade, at the gain it was heard at; its resampler
            // then starts afresh for whatever plays next.
            const bool heard
                = entry.heldGain > 0.0f && tail.getLength() > 0 && !note.isUnderWholeNoteRender() && !note.isBusy();
            if (note.beginTail (heard))
            {
                entry.renderInto (tail.getScratch(), 0, tail.getLength());
                note.endTail();
                // The resampler's state is flushed after the tail, so the next start does not
                // carry over resampler state from the sound that has just faded out.
                entry.resampler.getState().flush();
                tail.addFaded (entry.heldGain, MonoRender::isOn() ? 1 : 2);
                entry.tailLeft = tail.getLength();
            }
        }
        entry.fadeInLeft = entry.tailLeft;
        entry.tailLeft = juce::jmax (0, entry.tailLeft - numSamples);
        entry.heldGain = 0.0f;
    }
}

// The tail is mixed only while it still holds sound, into one channel under mono render and
// otherwise into up to two.
void VornVoiceSource::mixTail (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int channel) noexcept
{
    auto& tail = tails[static_cast<size_t> (channel)];
    if (!tail.isEmpty())
        tail.mixInto (buffer, startSample, numSamples,
                      MonoRender::isOn() ? 1 : juce::jmin (2, buffer.getNumChannels()));
}

// True while any tail still sounds, or while a release is pending that the next beginRender will
// turn into a tail.
bool VornVoiceSource::isFadingOut() const noexcept
{
    for (auto& tail : tails)
        if (!tail.isEmpty())
            return true;

    const auto& notes = liveNotes();
    for (int c = 0; c < notes.getNumChannels(); ++c)
        for (int i = 0; i < notes.getNumNotes(); ++i)
            if (notes.get (c, i)->note.isReleasePending())
                return true;
    return false;
}

// For each note, the ratio is the note's pitch factor times the voice's pitch factor times the
// entry's rate ratio, and it is the same for every channel. With factors 1.0 and 1.5 and a rate
// ratio of 0.5, the ratio is 0.75. Negative products are held at 0.
void VornVoiceSource::updatePitch()
{
    if (sampleRate <= 0.0)
        return;

    const auto& notes = liveNotes();
    const double voiceFactor = getPitchFactor();
    for (int i = 0; i < notes.getNumNotes(); ++i)
    {
        const double factor = getNotePitchFactor (i) * voiceFactor;
        for (int c = 0; c < notes.getNumChannels(); ++c)
        {
            auto* entry = notes.get (c, i);
            entry->resampler.setRatio (juce::jmax (0.0, factor * entry->rateRatio.load()));
        }
    }
}

// Unlike updatePitch, this reads the sample's rate again, so it is the call to make after a note's
// sample changes.
void VornVoiceSource::updateNoteRatio (int index)
{
    if (sampleRate <= 0.0)
        return;

    // The rate ratio is taken again: the note may play another recording now.
    const auto& notes = liveNotes();
    const double factor = getNotePitchFactor (index) * getPitchFactor();
    for (int c = 0; c < notes.getNumChannels(); ++c)
        if (auto* entry = notes.get (c, index))
        {
            auto* sample = entry->note.getSample();
            entry->rateRatio.store (sample != nullptr ? sample->getSampleRate() / sampleRate : 0.0);
            entry->resampler.setRatio (juce::jmax (0.0, factor * entry->rateRatio.load()));
        }
}

// Channel 0 speaks for every channel, because every setter writes the same values to all channels.
// isTempered() chooses between the note's tempered pitch and its natural pitch.
double VornVoiceSource::getNotePitchFactor (int index) const
{
    auto* entry = liveNotes().get (0, index);
    return entry != nullptr ? entry->note.getPitchFactor (isTempered()) : 1.0;
}

// The crossfade is a percentage of the transition: 200 ms at 25 % gives 0.2 s and 0.05 s. Every
// channel's phase time is reset so that the new lengths take effect.
void VornVoiceSource::setTransitionTime (double milliseconds)
{
    const double seconds = milliseconds / 1000.0;
    transitionTime.store (seconds);
    crossfadeTime.store (seconds * crossfadeShare.load() / 100.0);
    for (auto& channel : channels)
        channel->resetPhaseTime();
}

void VornVoiceSource::setCrossfadeShare (double percent)
{
    crossfadeShare.store (percent);
    crossfadeTime.store (percent * transitionTime.load() / 100.0);
    for (auto& channel : channels)
        channel->resetPhaseTime();
}

VoiceChannel::Timing VornVoiceSource::getTransitionTiming() const noexcept
{
    // The fields are read one at a time, so a block can see a transition time and a crossfade time
    // from different settings.
    return { transitionTime.load(), crossfadeTime.load(), dipLevel.load() };
}

//==============================================================================
void VornVoiceSource::startNote (int index, int channel)
{
    if (!juce::isPositiveAndBelow (channel, getNumChannels()))
        return;

    auto& state = *channels[static_cast<size_t> (channel)];
    if (isMono())
    {
        state.requestNote (index);
        return;
    }

    // A note started again while it sounds fades out from where it was.
    state.markRequested (index);
    if (auto* entry = liveNotes().get (channel, index))
    {
        entry->note.release();
        entry->note.startChain (false);
    }
}

// A mono voice ignores note-offs: its note changes only when another note is requested.
void VornVoiceSource::stopNote (int index, int channel)
{
    if (isMono())
        return;
    if (auto* entry = liveNotes().get (channel, index))
        entry->note.release();
}

// Every note of the voice whose played note matches is started, so two notes on the same MIDI note
// both sound.
void VornVoiceSource::noteOn (int midiNote, int channel)
{
    const int count = getNumNotes();
    for (int i = 0; i < count; ++i)
        if (getPlayedNote (i) == midiNote)
            startNote (i, channel);
}

void VornVoiceSource::noteOff (int midiNote, int channel)
{
    const int count = getNumNotes();
    for (int i = 0; i < count; ++i)
        if (getPlayedNote (i) == midiNote)
            stopNote (i, channel);
}

// On a voice that is already sounding, start (false) does nothing; start (true) restarts it.
void VornVoiceSource::start (bool fromBeginning)
{
    if (isSounding() && !fromBeginning)
        return;
    startChannels (fromBeginning);
}

// A chanter recomputes its tempered pitches first. On each channel, every note is released so that
// whatever sounds fades out under the start. Then every note active at start begins its chain, and
// the last of them becomes the current note, or note 0 when none is active. A channel of an empty
// voice gets -1 as its current note, and the voice is still marked sounding.
void VornVoiceSource::startChannels (bool fromBeginning)
{
    if (isChanter())
        computeTemperedPitches();

    const auto& notes = liveNotes();
    for (int c = 0; c < notes.getNumChannels(); ++c)
    {
        // What sounds now fades out under the start.
        for (int i = 0; i < notes.getNumNotes(); ++i)
            notes.get (c, i)->note.release();

        int current = -1;
        for (int i = 0; i < notes.getNumNotes(); ++i)
        {
            auto& note = notes.get (c, i)->note;
            if (note.isActiveAtStart())
            {
                note.startChain (fromBeginning);
                current = i;
            }
        }
        if (current < 0 && notes.getNumNotes() > 0)
        {
            notes.get (c, 0)->note.startChain (fromBeginning);
            current = 0;
        }

        auto& state = *channels[static_cast<size_t> (c)];
        state.setCurrentNote (current);
        if (isChanter())
            state.setFirstNote (true);
    }
    sounding.store (true);
}

void VornVoiceSource::stopAllNotes()
{
    // `sounding` is cleared before the releases, and the next beginRender turns the released notes
    // into tails.
    sounding.store (false);
    const auto& notes = liveNotes();
    for (int c = 0; c < notes.getNumChannels(); ++c)
        for (int i = 0; i < notes.getNumNotes(); ++i)
            notes.get (c, i)->note.release();
}

//==============================================================================
bool VornVoiceSource::addInstrument (const juce::String& fileName, const LibraryEntry* library)
{
    auto instrument = std::make_unique<Instrument> (fileName, library);
    if (getInstrument (instrument->getName()) != nullptr)
        return false;
    instruments.push_back (std::move (instrument));
    return true;
}

// Fills both indices, -1 where nothing was found. The instrument index can be valid while the
// sample index is -1. A miss shows one warning and returns null.
Instrument* VornVoiceSource::locateSample (const SampleNote& note, int& instrumentIndex, int& sampleIndex) const
{
    instrumentIndex = indexOfInstrument (note.getInstrumentName());
    auto* instrument = getInstrumentAt (instrumentIndex);
    sampleIndex = instrument != nullptr ? instrument->indexOfSample (note.getSampleName()) : -1;
    if (sampleIndex >= 0)
        return instrument;

    Alerts::showWarning (Messages::noteNotFoundTitle(),
                         Messages::noteNotFound (note.getInstrumentName(), note.getSampleName()));
    return nullptr;
}

// The entries are one note's copies, one per channel; all of them get the sample that the first
// one names.
bool VornVoiceSource::bindNote (std::vector<std::shared_ptr<VoiceNoteSet::Entry>>& entries) const
{
    int k = -1, j = -1;
    auto* instrument = locateSample (entries.front()->note, k, j);
    if (instrument == nullptr)
        return false;
    for (auto& entry : entries)
        entry->note.setSample (instrument->getSample (j), k, j, instrument->getName());
    return true;
}

// Checks the voice first, then builds a new note set. If any note's sample cannot be found, the
// method returns before changing anything. Once the set is built, it stores the kind and mono
// flag, stops the voice, publishes the set, applies the fundamental, range positions and pitches,
// restarts the voice if it was sounding, and sets the reference note.
bool VornVoiceSource::loadVoice (const juce::XmlElement& voiceElement)
{
    if (!acceptVoice (voiceElement))
        return false;

    // The new notes are built aside: a failed load leaves the voice as it was.
    auto next = std::make_unique<VoiceNoteSet> (getNumChannels());
    for (auto* child : voiceElement.getChildIterator())
    {
        if (!isNoteElement (*child))
            continue;

        std::vector<std::shared_ptr<VoiceNoteSet::Entry>> entries;
        for (int c = 0; c < getNumChannels(); ++c)
            entries.push_back (std::make_shared<VoiceNoteSet::Entry> (child, getTransposition()));
        if (!bindNote (entries))
            return false;
        next->append (std::move (entries));
    }

    // Without ISCHANTER a voice keeps the kind it was built as: presets route such
    // an element to the chanter, which must not lose its chanter behaviour.
    chanter.store (voiceElement.getBoolAttribute ("ISCHANTER", builtAsChanter));
    // A VOICE element without MONO loads as mono.
    mono.store (voiceElement.getBoolAttribute ("MONO", true));

    // Taken before stopAllNotes clears `sounding`.
    const bool wasSounding = isSounding();
    stopAllNotes();
    for (auto& channel : channels)
        channel->clearTransition();

    // Before the first prepareToPlay there is no rate to prepare for, and prepareToPlay prepares
    // the live set itself.
    if (prepared)
        for (int c = 0; c < next->getNumChannels(); ++c)
            for (int i = 0; i < next->getNumNotes(); ++i)
                prepareEntry (*next->get (c, i));
    publish (std::move (next));

    // Comes after publish, because setFundamentalIndex clamps to the number of live notes.
    // acceptVoice has already refused a value too large to read, so value_or (0) only covers a
    // missing attribute.
    setFundamentalIndex (XmlFiles::readIntAttribute (voiceElement, "FONDAMENTALE", 0).value_or (0));
    computeRangePositions();
    updatePitch();
    if (wasSounding)
        startChannels (false);

    // A BB3FORCE of 0 takes the reference note of the first note's instrument. The voice
    // transposition is added: a reference of 60 with a transposition of 2 is stored as 62.
    int reference = XmlFiles::readIntAttribute (voiceElement, "BB3FORCE", 0).value_or (0);
    if (reference == 0)
    {
        auto* instrument = getInstrumentAt (getFirstNoteInstrument());
        reference = instrument != nullptr ? instrument->getReferenceNote() : Instrument::defaultReferenceNote;
    }
    referenceNote.store (reference + getTransposition());

    updateParameters();
    return true;
}

juce::XmlElement* VornVoiceSource::saveVoice (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement ("VOICE");
    element->setAttribute ("ISCHANTER", isChanter() ? "1" : "0");
    element->setAttribute ("MONO", isMono() ? "1" : "0");
    element->setAttribute ("FONDAMENTALE", getFundamentalIndex());

    // saveVoice undoes loadVoice's transposition and writes BB3FORCE only when the reference
    // differs from the first instrument's, so a default reference is saved as absent and loads
    // back as 0.
    const int reference = getReferenceNote() - getTransposition();
    if (auto* instrument = getInstrumentAt (getFirstNoteInstrument()))
        if (reference != instrument->getReferenceNote())
            element->setAttribute ("BB3FORCE", reference);

    const auto& notes = liveNotes();
    // Notes are saved from channel 0, which holds the same settings as every other channel.
    for (int i = 0; i < notes.getNumNotes(); ++i)
        notes.get (0, i)->note.saveToXml (*element);
    return element;
}

// Checks the element, then builds one entry per channel and binds their sample. The entries are
// prepared before they are published, so no block sees them without a rate ratio. They are
// appended to a new set built from the live one, and the ratio is updated after publish because
// updateNoteRatio reads the live set.
bool VornVoiceSource::addNote (const juce::XmlElement& noteElement)
{
    if (auto reason = SampleNote::checkElement (noteElement); !reason.isEmpty())
    {
        Alerts::showWarning (Messages::noteRefusedTitle(),
                             Messages::noteNamed (noteElement.getStringAttribute ("NAME"), reason));
        return false;
    }

    std::vector<std::shared_ptr<VoiceNoteSet::Entry>> entries;
    for (int c = 0; c < getNumChannels(); ++c)
        entries.push_back (std::make_shared<VoiceNoteSet::Entry> (&noteElement, getTransposition()));
    if (!bindNote (entries))
        return false;

    for (auto& entry : entries)
        prepareEntry (*entry);

    auto next = std::make_unique<VoiceNoteSet> (liveNotes());
    next->append (std::move (entries));
    const int index = next->getNumNotes() - 1;
    publish (std::move (next));
    updateNoteRatio (index);
    return true;
}

// Adds the instrument and then a non-looping note whose NAME and SAMPLE are both sampleName. A
// missing library, or an instrument already present, returns false.
bool VornVoiceSource::addOneShotNote (const juce::String& instrumentFile, const LibraryEntry* library,
                                      const juce::String& instrumentName, const juce::String& sampleName)
{
    if (library == nullptr || !addInstrument (instrumentFile, library))
        return false;

    juce::XmlElement note ("NOTE");
    note.setAttribute ("NAME", sampleName);
    note.setAttribute ("INSTRUMENT", instrumentName);
    note.setAttribute ("SAMPLE", sampleName);
    note.setAttribute ("LOOP", "0");
    return addNote (note);
}

// The release store makes a block that loads `live` see a completely built set. The replaced set
// is handed to AudioThreadGate instead of being deleted here, as a block may still be reading it.
void VornVoiceSource::publish (std::unique_ptr<VoiceNoteSet> next)
{
    live.store (next.get(), std::memory_order_release);
    std::swap (owned, next);
    AudioThreadGate::retire (std::move (next));
}

// Fills the spare notes, which are kept apart from the played set: they are never published or
// played. They are cleared first, so a refused voice leaves no spare notes. Loading stops at the
// first note whose sample is missing, and the notes before it are kept. Unlike referenceNote, the
// spare reference note does not include the transposition.
void VornVoiceSource::loadSpareVoice (const juce::XmlElement& voiceElement)
{
    spareFundamentalIndex = 0;
    spareReferenceNote = 0;
    spareNotes.clear();
    if (!acceptVoice (voiceElement))
        return;

    spareFundamentalIndex = XmlFiles::readIntAttribute (voiceElement, "FONDAMENTALE", 0).value_or (0);
    spareReferenceNote = XmlFiles::readIntAttribute (voiceElement, "BB3FORCE", 0).value_or (0);

    for (auto* child : voiceElement.getChildIterator())
    {
        if (!isNoteElement (*child))
            continue;
        auto note = std::make_unique<SampleNote> (child, getTransposition());
        int k = -1, j = -1;
        auto* instrument = locateSample (*note, k, j);
        if (instrument == nullptr)
            break;
        note->setSample (instrument->getSample (j), k, j, instrument->getName());
        spareNotes.push_back (std::move (note));
    }

    if (spareReferenceNote == 0 && !spareNotes.empty())
        if (auto* instrument = getInstrumentAt (spareNotes.front()->getInstrumentIndex()))
            spareReferenceNote = instrument->getReferenceNote();
}

//==============================================================================
int VornVoiceSource::getNumNotes() const noexcept
{
    return liveNotes().getNumNotes();
}

// -1 always counts as a note of the voice.
bool VornVoiceSource::hasNote (int midiNote) const noexcept
{
    return midiNote == -1 || indexOfNote (midiNote) >= 0;
}

int VornVoiceSource::indexOfNote (int midiNote) const noexcept
{
    const int count = getNumNotes();
    for (int i = 0; i < count; ++i)
        if (getPlayedNote (i) == midiNote)
            return i;
    return -1;
}

// The sample's recorded note plus the note's transposition: a sample recorded at 67 with a
// transposition of -2 gives 65.
int VornVoiceSource::numberOf (const SampleNote& note) noexcept
{
    auto* sample = note.getSample();
    return sample != nullptr ? sample->getNote() + note.getTransposition() : noNote;
}

// The product of the sample's pitch and frequency, the note's transposition factor and pitch, and
// the voice transposition factor; 0 without a sample.
double VornVoiceSource::naturalFrequencyOf (const SampleNote& note) noexcept
{
    auto* sample = note.getSample();
    if (sample == nullptr)
        return 0.0;
    return note.getTranspositionFactor() * note.getPitch() * note.getVoiceTranspositionFactor() * sample->getPitch()
        * sample->getFrequency();
}

int VornVoiceSource::getNoteNumber (int index) const noexcept
{
    auto* entry = liveNotes().get (0, index);
    return entry != nullptr ? numberOf (entry->note) : noNote;
}

double VornVoiceSource::getNoteFrequency (int midiNote) const
{
    return getNaturalFrequency (indexOfNote (midiNote));
}

double VornVoiceSource::getFundamentalFrequency() const
{
    return getNaturalFrequency (getFundamentalIndex());
}

double VornVoiceSource::getNaturalFrequency (int index) const
{
    auto* entry = liveNotes().get (0, index);
    return entry != nullptr ? naturalFrequencyOf (entry->note) : 0.0;
}

// The tempered frequency scales the same base as the natural one, which leaves out the note's
// natural pitch, so the two are independent ratios of that base.
double VornVoiceSource::getTemperedFrequency (int index) const
{
    auto* entry = liveNotes().get (0, index);
    const double base = getBaseFrequency (index);
    return entry != nullptr ? base * entry->note.getTemperedPitch() : 0.0;
}

double VornVoiceSource::getBaseFrequency (int index) const
{
    auto* entry = liveNotes().get (0, index);
    auto* sample = entry != nullptr ? entry->note.getSample() : nullptr;
    if (sample == nullptr)
        return 0.0;
    auto& note = entry->note;
    return sample->getPitch() * sample->getFrequency() * note.getTranspositionFactor()
        * note.getVoiceTranspositionFactor();
}

// Applied to every channel. `tempered` is cleared because the stored tempered pitches no longer
// follow the new note numbers.
void VornVoiceSource::setNoteTransposition (int index, int semitones)
{
    const auto& notes = liveNotes();
    if (notes.get (0, index) == nullptr)
        return;
    for (int c = 0; c < notes.getNumChannels(); ++c)
        notes.get (c, index)->note.setTransposition (semitones);
    updateNoteRatio (index);
    computeRangePositions();
    tempered.store (false);
}

void VornVoiceSource::setNaturalFrequency (int index, double hz)
{
    setPitchOf (index, hz, false);
}

void VornVoiceSource::setTemperedFrequency (int index, double hz)
{
    setPitchOf (index, hz, true);
}

// The pitch is stored as a ratio of the base frequency: 466.16 Hz over a base of 440 Hz gives
// about 1.0595. An index without a note, or a note without a sample, has a base of 0, so the
// method returns before it reads any note.
void VornVoiceSource::setPitchOf (int index, double hz, bool temperedPitch)
{
    // Applied whether or not the device is prepared, so that an edit made while
    // no audio runs is kept (and saved); the ratio follows once prepared.
    const double base = getBaseFrequency (index);
    if (base <= 0.0 || !std::isfinite (hz))
        return;

    const auto pitch = static_cast<float> (hz / base);
    const auto& notes = liveNotes();
    for (int c = 0; c < notes.getNumChannels(); ++c)
    {
        auto& note = notes.get (c, index)->note;
        if (temperedPitch)
            note.setTemperedPitch (pitch);
        else
            note.setPitch (pitch);
    }
    updateNoteRatio (index);
}

// Null when the index, instrument or sample is out of range, or when the note already plays that
// sample, so callers can treat null as nothing to do.
Instrument* VornVoiceSource::sampleChangeFor (int index, int instrumentIndex, int sampleIndex) const
{
    auto* first = liveNotes().get (0, index);
    auto* instrument = getInstrumentAt (instrumentIndex);
    if (first == nullptr || instrument == nullptr
        || !juce::isPositiveAndBelow (sampleIndex, instrument->getNumSamples()))
        return nullptr;
    if (first->note.getInstrumentIndex() == instrumentIndex && first->note.getSampleIndex() == sampleIndex)
        return nullptr;
    return instrument;
}

void VornVoiceSource::setNoteSample (int index, int instrumentIndex, int sampleIndex)
{
    auto* instrument = sampleChangeFor (index, instrumentIndex, sampleIndex);
    if (instrument == nullptr)
        return;

    const auto& notes = liveNotes();
    for (int c = 0; c < notes.getNumChannels(); ++c)
        notes.get (c, index)->note.setSample (instrument->getSample (sampleIndex), instrumentIndex, sampleIndex,
                                              instrument->getName());
    updateNoteRatio (index);
    computeRangePositions();
    tempered.store (false);
}

// Changes the sample while keeping the note's number and both of its frequencies. setNoteSample
// comes first, because the transposition and the pitch ratios below are computed against the new
// sample. A note played at 65 on a sample recorded at 67 gets a transposition of -2.
void VornVoiceSource::replaceNoteSample (int index, int instrumentIndex, int sampleIndex)
{
    auto* instrument = sampleChangeFor (index, instrumentIndex, sampleIndex);
    if (instrument == nullptr)
        return;

    const int number = getNoteNumber (index);
    const double natural = getNaturalFrequency (index);
    const double temperedHz = getTemperedFrequency (index);

    setNoteSample (index, instrumentIndex, sampleIndex);
    setNoteTransposition (index, number - instrument->getSample (sampleIndex)->getNote());
    setNaturalFrequency (index, natural);
    setTemperedFrequency (index, temperedHz);
}

// Moves every note to a sample of another instrument, stopping and restarting the current notes if
// the voice sounds. Each note takes the sample nearest its number, with the later sample winning a
// tie. When that sample is not exact, a sample recorded at the same note as the current one is
// preferred. Example: wanting 62 from samples at 60, 64 and 63 gives 63, unless one of them
// matches the current sample's note.
void VornVoiceSource::changeInstrument (int instrumentIndex)
{
    auto* instrument = getInstrumentAt (instrumentIndex);
    if (instrument == nullptr || instrument->getNumSamples() == 0 || getFirstNoteInstrument() == instrumentIndex)
        return;

    const bool wasSounding = isSounding();
    if (wasSounding)
        for (int c = 0; c < getNumChannels(); ++c)
            stopNote (channels[static_cast<size_t> (c)]->getCurrentNote(), c);

    for (int i = 0; i < getNumNotes(); ++i)
    {
        const int wanted = getNoteNumber (i);
        const int recorded = liveNotes().get (0, i)->note.getSample()->getNote();

        // Nearest by note (the later sample on a tie), and the last one recorded at
        // the same note as the current sample.
        int nearest = 0, sameNote = -1;
        for (int j = 0; j < instrument->getNumSamples(); ++j)
        {
            const int n = instrument->getSample (j)->getNote();
            if (std::abs (n - wanted) <= std::abs (instrument->getSample (nearest)->getNote() - wanted))
                nearest = j;
            if (n == recorded)
                sameNote = j;
        }
        const bool exact = instrument->getSample (nearest)->getNote() == wanted;
        replaceNoteSample (i, instrumentIndex, exact || sameNote < 0 ? nearest : sameNote);
    }

    if (wasSounding)
        for (int c = 0; c < getNumChannels(); ++c)
            startNote (channels[static_cast<size_t> (c)]->getCurrentNote(), c);
}

SampleNote* VornVoiceSource::getNote (int channel, int index) const noexcept
{
    auto* entry = liveNotes().get (channel, index);
    return entry != nullptr ? &entry->note : nullptr;
}

VornResampler* VornVoiceSource::getResampler (int channel, int index) const noexcept
{
    auto* entry = liveNotes().get (channel, index);
    return entry != nullptr ? &entry->resampler : nullptr;
}

juce::String VornVoiceSource::getNoteName (int index) const
{
    auto* note = getNote (0, index);
    return note != nullptr ? note->getName() : juce::String();
}

int VornVoiceSource::getNoteTransposition (int index) const noexcept
{
    auto* note = getNote (0, index);
    return note != nullptr ? note->getTransposition() : 0;
}

// -1 for a voice without notes.
int VornVoiceSource::getFirstNoteInstrument() const noexcept
{
    auto* note = getNote (0, 0);
    return note != nullptr ? note->getInstrumentIndex() : -1;
}

//==============================================================================
Instrument* VornVoiceSource::getInstrument (const juce::String& name) const
{
    return getInstrumentAt (indexOfInstrument (name));
}

Instrument* VornVoiceSource::getInstrumentAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumInstruments()) ? instruments[static_cast<size_t> (index)].get()
                                                                 : nullptr;
}

int VornVoiceSource::indexOfInstrument (const juce::String& name) const
{
    for (size_t k = 0; k < instruments.size(); ++k)
        if (instruments[k]->getName() == name)
            return static_cast<int> (k);
    return -1;
}

juce::String VornVoiceSource::getInstrumentName (int index) const
{
    auto* instrument = getInstrumentAt (index);
    return instrument != nullptr ? instrument->getName() : juce::String();
}

juce::String VornVoiceSource::getSampleName (int instrumentIndex, int sampleIndex) const
{
    auto* instrument = getInstrumentAt (instrumentIndex);
    return instrument != nullptr ? instrument->getSampleName (sampleIndex) : juce::String();
}

int VornVoiceSource::getSampleCount (int instrumentIndex) const
{
    auto* instrument = getInstrumentAt (instrumentIndex);
    return instrument != nullptr ? instrument->getNumSamples() : 0;
}

//==============================================================================
void VornVoiceSource::setTransposition (int semitones)
{
    referenceNote.store (getReferenceNote() + semitones - getTransposition());
    transposition.store (semitones);

    const auto& notes = liveNotes();
    for (int c = 0; c < notes.getNumChannels(); ++c)
        for (int i = 0; i < notes.getNumNotes(); ++i)
            notes.get (c, i)->note.setVoiceTransposition (semitones);
    updatePitch();
}

void VornVoiceSource::setFundamentalIndex (int index)
{
    // Clamped to the notes of the live set; an empty voice gets 0.
    fundamentalIndex.store (juce::jlimit (0, juce::jmax (0, getNumNotes() - 1), index));
}

const SampleNote* VornVoiceSource::getSpareNote (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, getNumSpareNotes()) ? spareNotes[static_cast<size_t> (index)].get()
                                                                : nullptr;
}

// Chanters only. Each note's number is mapped linearly onto -1 to 1 between the lowest and highest
// notes: with 60 and 72, note 66 gets 6 * 2 / 12 - 1 = 0. When every note has the same number,
// each gets 0.
void VornVoiceSource::computeRangePositions()
{
    if (!isChanter())
        return;

    const auto& notes = liveNotes();
    int lo = 255, hi = -1;
    for (int i = 0; i < notes.getNumNotes(); ++i)
    {
        const int n = getNoteNumber (i);
        lo = juce::jmin (lo, n);
        hi = juce::jmax (hi, n);
    }

    for (int i = 0; i < notes.getNumNotes(); ++i)
    {
        const float position
            = hi > lo ? static_cast<float> (getNoteNumber (i) - lo) * 2.0f / static_cast<float> (hi - lo) - 1.0f : 0.0f;
        for (int c = 0; c < notes.getNumChannels(); ++c)
            notes.get (c, i)->note.setRangePosition (position);
    }
}

// Gives every note an equal-tempered frequency from the fundamental's natural frequency: with 440
// Hz at note 69, note 71 gets 440 * 2^(2/12), about 493.88 Hz. A fundamental without a sample
// (frequency 0) leaves the pitches as they were.
void VornVoiceSource::computeTemperedPitches()
{
    const int fundamental = getFundamentalIndex();
    const double f = getNaturalFrequency (fundamental);
    if (f <= 0.0)
        return;

    const int base = getNoteNumber (fundamental);
    const int count = getNumNotes();
    for (int i = 0; i < count; ++i)
        setTemperedFrequency (i, f * std::pow (2.0, (getNoteNumber (i) - base) / 12.0));
}

void VornVoiceSource::printLine (const juce::String& line)
{
    // std::endl also flushes, so each line appears at once.
    std::cout << line << std::endl;
}
