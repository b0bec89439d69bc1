/*
 * Renders one note of a voice by copying a bound sample's channel-0 audio between START and END,
 * crossfading END into START when it loops, then applying the note's level and pan; it also reads,
 * checks and writes the note's NOTE element. startChain, stopChain and release move the play state
 * (playing, position) from any thread, and getNextAudioBlock moves it on the audio thread.
 * renderedTo and renderedPlaying record where the voice's last render stopped, so that beginTail
 * can fade out from there. setSample raises busy while it swaps samples, so renders give silence
 * meanwhile. A whole-note render saves the play state, waits for a block boundary, and puts the
 * state back in endWholeNoteRender.
 */
#include "engine/SampleNote.h"

#include "OwnMessageBuilders.h"

#include "engine/AudioThreadGate.h"
#include "engine/EngineLimits.h"
#include "engine/InstrumentSample.h"
#include "engine/MonoRender.h"
#include "base/NumberText.h"
#include "platform/XmlFiles.h"

#include <cmath>
#include <cstring>
#include <optional>

namespace
{
/** The longest an audio block may take before a whole-note render goes on regardless. */
constexpr double maxBlockWaitMilliseconds = 500.0;

// Frequency ratio of a semitone count: 12 gives 2.0, -12 gives 0.5, and 7 gives about 1.498.
double semitoneFactor (int semitones)
{
    return std::pow (2.0, semitones / 12.0);
}

// Twenty significant digits is more than the nine a float needs to be told apart, so no part of
// the value is lost in the saved text.
juce::String preciseText (float value)
{
    return NumberText::general (static_cast<double> (value), 20);
}

/** A NOTE attribute read as the float the note keeps; nullopt when it is not a number. */
std::optional<float> floatAttribute (const juce::XmlElement& e, const char* name, double fallback)
{
    const auto value = XmlFiles::readNumberAttribute (e, name, fallback);
    if (!value.has_value())
        return std::nullopt;
    // The attribute is read as a double and narrowed to the float the note stores.
    return NumberText::toFloat (*value);
}

/** Reads n samples of a sample's audio from position (looping from END back
    to START with the loop's crossfade) into channel 0 of buffer from s, and
    moves position on; false when a one-shot note reached END (the rest of the
    region is then silence). */
bool readLoop (const InstrumentSample::Loop& loop, const float* source, bool loops, juce::AudioBuffer<float>& buffer,
               int s, int n, int& position) noexcept
{
    // Clamping keeps a position left over from another or longer sample inside the audio: anything
    // at or past END goes to the END handling below, and anything negative starts at 0.
    int p = juce::jlimit (0, loop.end, position);
    int done = 0;

    while (done < n)
    {
        // Each pass copies no further than END, so a request longer than the loop goes round as
        // many times as it needs.
        if (p >= loop.end)
        {
            if (!loops)
            {
                // A one-shot note ends at END: the rest of the block is silence.
                buffer.clear (0, s + done, n - done);
                position = loop.start + (n - done);
                return false;
            }
            // The crossfade below has already blended the samples before END with those before
            // START, so jumping to START gives no step.
            p = loop.start;
        }

        const int count = juce::jmin (n - done, loop.end - p);
        buffer.copyFrom (0, s + done, source + p, count);

        // Over the last CROSS samples before END the loop end fades out while the
        // CROSS samples before START fade in, so that END runs on into START
        // without a step.
        const int zone = loop.end - loop.cross;
        // Example with CROSS 4 and the whole zone in this chunk: k is 0, m is 4, w0 is 0.25 and w1
        // is 1.25. The ramps step by (w1 - w0) / m = 0.25, so the four samples before END keep
        // 0.75, 0.5, 0.25 and 0 of themselves and take 0.25, 0.5, 0.75 and 1 of the four samples
        // before START. The next sample read is START itself.
        if (loops && loop.cross > 0 && p + count > zone)
        {
            const int from = juce::jmax (zone, p);
            const int m = p + count - from;
            // k is how far into the zone this chunk starts, so a zone split over two blocks
            // carries on with the same weights.
            const int k = from - zone;
            const float c = static_cast<float> (loop.cross);
            const float w0 = static_cast<float> (k + 1) / c;
            const float w1 = static_cast<float> (k + 1 + m) / c;
            buffer.applyGainRamp (0, s + done + (from - p), m, 1.0f - w0, 1.0f - w1);
            buffer.addFromWithRamp (0, s + done + (from - p), source + loop.start - loop.cross + k, m, w0, w1);
        }

        p += count;
        done += count;
    }

    position = p;
    return true;
}
} // namespace

SampleNote::SampleNote (const juce::XmlElement* e, int voiceSemitones)
{
    // The voice transposition is set before the null check, so a note built without an element
    // still carries it.
    setVoiceTransposition (voiceSemitones);
    if (e == nullptr)
        return;

    // Values checkElement refuses never get here from a voice; any other
    // reader still gets numbers that cannot overflow or turn into NaN.
    name = e->getStringAttribute ("NAME", "DEFAULT");
    instrumentName = e->getStringAttribute ("INSTRUMENT", "DEFAULT");
    sampleName = e->getStringAttribute ("SAMPLE", "DEFAULT");
    // Text that is not a number falls back to the default here instead of failing; checkElement is
    // where such text is refused.
    setPitch (floatAttribute (*e, "PITCH", 1.0).value_or (1.0f));
    setTemperedPitch (floatAttribute (*e, "TMPPITCH", 1.0).value_or (1.0f));
    setGain (floatAttribute (*e, "GAIN", 1.0).value_or (1.0f));
    setPan (floatAttribute (*e, "PAN", 0.0).value_or (0.0f));
    setTransposition (XmlFiles::readIntAttribute (*e, "TRANSPOSITION", 0).value_or (0));
    setActiveAtStart (e->getBoolAttribute ("ACTIVEATSTART", false));
    // LOOP defaults to on, which is why saveToXml writes it only when it is off.
    setLooping (e->getBoolAttribute ("LOOP", true));
}

Message SampleNote::checkElement (const juce::XmlElement& e)
{
    // Attribute text quoted in a message is cut to 40 characters.
    const auto text = [&e] (const char* name) { return e.getStringAttribute (name).substring (0, 40); };

    // The test is written as !(x > 0), so NaN fails as well as zero and negatives; infinity is
    // refused separately.
    for (auto* name : { "PITCH", "TMPPITCH" })
        if (const auto pitch = floatAttribute (e, name, 1.0);
            !pitch.has_value() || !(*pitch > 0.0f) || std::isinf (*pitch))
            return Messages::attributeNotAboveZero (name, text (name));

    // The range test is negated as a whole, so NaN, which fails every comparison, is refused.
    if (const auto gain = floatAttribute (e, "GAIN", 1.0);
        !gain.has_value() || !(*gain >= 0.0f && *gain <= EngineLimits::maximumGain))
        return Messages::attributeNotNumberRange ("GAIN", text ("GAIN"), Message::Decimal::shortest (0.0, 6),
                                                  Message::Decimal::shortest (EngineLimits::maximumGain, 6));

    if (const auto pan = floatAttribute (e, "PAN", 0.0); !pan.has_value() || !(*pan >= -1.0f && *pan <= 1.0f))
        return Messages::attributeNotNumberRange ("PAN", text ("PAN"), Message::Decimal::shortest (-1.0, 6),
                                                  Message::Decimal::shortest (1.0, 6));

    const auto transposition = XmlFiles::readIntAttribute (e, "TRANSPOSITION", 0);
    constexpr int most = EngineLimits::maximumTransposition;
    // A TRANSPOSITION that is not a whole number gives no value and is refused too.
    if (!transposition.has_value() || *transposition < -most || *transposition > most)
        return Messages::attributeNotWholeNumberRange ("TRANSPOSITION", text ("TRANSPOSITION"), -most, most);
    // An empty Message means the element is accepted.
    return {};
}

SampleNote::~SampleNote()
{
    // The pointer is taken out before the audio is released, so the sample's audio is released
    // once for this binding.
    if (auto* s = sample.exchange (nullptr))
        s->releaseAudio();
}

void SampleNote::saveToXml (juce::XmlElement& parent) const
{
    auto* e = parent.createNewChildElement ("NOTE");
    e->setAttribute ("NAME", name);
    e->setAttribute ("INSTRUMENT", instrumentName);
    e->setAttribute ("SAMPLE", sampleName);
    // Pitches, gain and pan are written at full precision, so a save and reload keeps them as they
    // were.
    e->setAttribute ("PITCH", preciseText (getPitch()));
    e->setAttribute ("TMPPITCH", preciseText (getTemperedPitch()));
    e->setAttribute ("GAIN", preciseText (getGain()));
    e->setAttribute ("PAN", preciseText (getPan()));
    e->setAttribute ("TRANSPOSITION", getTransposition());
    e->setAttribute ("ACTIVEATSTART", isActiveAtStart() ? "1" : "0");
    if (!isLooping())
        e->setAttribute ("LOOP", "0");
}

void SampleNote::setTransposition (int semitones) noexcept
{
    transposition.store (semitones, std::memory_order_relaxed);
    // The factor is stored beside the semitones, so getPitchFactor multiplies stored factors
    // instead of calling pow.
    transpositionFactor.store (semitoneFactor (semitones), std::memory_order_relaxed);
}

void SampleNote::setVoiceTransposition (int semitones) noexcept
{
    voiceTransposition.store (semitones, std::memory_order_relaxed);
    voiceTranspositionFactor.store (semitoneFactor (semitones), std::memory_order_relaxed);
}

double SampleNote::getPitchFactor (bool tempered) const noexcept
{
    auto* s = getSample();
    // Example: TRANSPOSITION 12 (factor 2), PITCH 1.5, voice transposition -12 (factor 0.5) and
    // sample PITCH 1 give 2 x 1.5 x 0.5 x 1 = 1.5.
    return getTranspositionFactor() * (tempered ? getTemperedPitch() : getPitch()) * getVoiceTranspositionFactor()
        * (s != nullptr ? s->getPitch() : 1.0f);
}

void SampleNote::setSample (InstrumentSample* newSample, int instrument, int sampleInInstrument,
                            const juce::String& instrumentNameToUse)
{
    // Rebinding the same sample returns early, so its audio is not released and acquired again and
    // the position is not rewound.
    if (newSample == getSample())
        return;

    // busy stays raised for the whole swap: getNextAudioBlock renders silence while it is set, and
    // rendersLike treats a busy note as unlike any other.
    busy.store (true);
    if (auto* old = getSample())
        old->releaseAudio();
    // The new audio is acquired before the pointer is published with release ordering, which pairs
    // with the acquire load in getSample.
    if (newSample != nullptr)
        newSample->acquireAudio();

    sample.store (newSample, std::memory_order_release);
    instrumentIndex = instrument;
    sampleIndex = sampleInInstrument;
    sampleName = newSample != nullptr ? newSample->getName() : juce::String ("unknown");
    instrumentName = instrumentNameToUse;
    position.store (0);
    // What the old sample played cannot fade out from the new one.
    releasePending.store (false);
    renderedPlaying.store (false);
    busy.store (false);
}

void SampleNote::startChain (bool fromBeginning)
{
    auto* s = getSample();
    // Without a sample the note starts at 0, whichever start was asked for.
    position.store (fromBeginning || s == nullptr ? 0 : s->getStart(), std::memory_order_relaxed);
    playing.store (true, std::memory_order_relaxed);
}

void SampleNote::stopChain()
{
    // A pending release is dropped here; release puts it back when it has to.
    releasePending.store (false);
    playing.store (false, std::memory_order_relaxed);
    position.store (0, std::memory_order_relaxed);
}

void SampleNote::release()
{
    // A release not taken yet stays: the note may have been restarted since.
    const bool fades = isPlaying() || isReleasePending();
    stopChain();
    // fades was read before stopChain cleared both playing and the pending flag.
    if (fades)
        releasePending.store (true);
}

bool SampleNote::beginTail (bool wanted) noexcept
{
    // A pending release is taken whatever wanted is; renderedPlaying is consumed only when a
    // release was pending, because of the short-circuit.
    if (!releasePending.exchange (false) || !renderedPlaying.exchange (false) || !wanted)
        return false;
    // The tail starts where the voice's last render ended, not at position, which stopChain has
    // already set to 0.
    tailAt.store (renderedTo.load (std::memory_order_relaxed), std::memory_order_relaxed);
    inTail.store (true, std::memory_order_relaxed);
    return true;
}

void SampleNote::beginWholeNoteRender (bool fromBeginning)
{
    // A block that began before the mark may still be rendering the note (and
    // driving its resampler): the render takes over only once that block is over.
    wholeNoteRender.store (true);
    AudioThreadGate::waitForBlockBoundary (maxBlockWaitMilliseconds);
    // The play state is saved after the wait, so it is the state the last block left.
    savedPlaying = isPlaying();
    savedPosition = getPosition();
    startChain (fromBeginning);
}

void SampleNote::endWholeNoteRender()
{
    // stopChain also drops any pending release before the saved state is put back.
    stopChain();
    position.store (savedPosition);
    playing.store (savedPlaying);
    // The flag drops last, so voices render the note again only once its state is restored.
    wholeNoteRender.store (false);
}

bool SampleNote::rendersLike (const SampleNote& other) const noexcept
{
    // A note that is being rebound or is under a whole-note render is never treated as like
    // another.
    const auto free = [] (const SampleNote& n) { return !n.isBusy() && !n.isUnderWholeNoteRender(); };
    // Floats are compared bit for bit: identical NaNs count as equal, while 0 and -0 count as
    // different.
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };
    return free (*this) && free (other) && getSample() == other.getSample() && isPlaying() == other.isPlaying()
        && getPosition() == other.getPosition() && isLooping() == other.isLooping()
        && same (getGain(), other.getGain()) && same (getSideFactor(), other.getSideFactor())
        && same (getRangePosition(), other.getRangePosition());
}

void SampleNote::followPlayState (const SampleNote& other) noexcept
{
    position.store (other.getPosition(), std::memory_order_relaxed);
    playing.store (other.isPlaying(), std::memory_order_relaxed);
    // renderedTo and renderedPlaying are copied too, so a later release of this note fades out
    // from where other's render ended.
    renderedTo.store (other.renderedTo.load (std::memory_order_relaxed), std::memory_order_relaxed);
    renderedPlaying.store (other.renderedPlaying.load (std::memory_order_relaxed), std::memory_order_relaxed);
}

void SampleNote::renderBlockAt (juce::AudioBuffer<float>& buffer, int startPosition, int numSamples)
{
    // Every field the render moves is saved first and restored afterwards, so this render leaves
    // the play state and the release position as they were.
    auto wasPlaying = isPlaying();
    auto oldPosition = getPosition();
    const int oldRenderedTo = renderedTo.load();
    const bool oldRenderedPlaying = renderedPlaying.load();
    playing.store (true);
    position.store (startPosition);

    // numSamples is clamped to the buffer's length, and the region starts at sample 0.
    getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, juce::jmin (numSamples, buffer.getNumSamples())));

    position.store (oldPosition);
    playing.store (wasPlaying);
    renderedTo.store (oldRenderedTo);
    renderedPlaying.store (oldRenderedPlaying);
}

void SampleNote::getNextAudioBlock (const juce::AudioSourceChannelInfo& region)
{
    auto& buffer = *region.buffer;
    const int s = region.startSample;
    const int n = region.numSamples;
    if (n <= 0)
        return;

    // In a tail the read place is tailAt instead of position, and isPlaying no longer decides; a
    // tailAt of -1 means a one-shot tail has reached END.
    const bool tail = inTail.load (std::memory_order_relaxed);
    // busy is read before the sample is taken and again in the test below, so a swap that starts
    // in between still gives silence.
    auto* bound = busy.load() ? nullptr : getSample();
    auto* audio = bound != nullptr ? bound->getAudio() : nullptr;
    if (!(tail ? tailAt.load (std::memory_order_relaxed) >= 0 : isPlaying()) || audio == nullptr || busy.load())
    {
        region.clearActiveBufferRegion();
        return;
    }

    int p = tail ? tailAt.load (std::memory_order_relaxed) : getPosition();
    const bool stillPlaying
        = readLoop (bound->getLoop (*audio), audio->buffer.getReadPointer (0), isLooping(), buffer, s, n, p);
    if (tail)
    {
        // A fade-out reads on from where the note stopped; its play state is the new one's.
        tailAt.store (stillPlaying ? p : -1, std::memory_order_relaxed);
    }
    else
    {
        // Only an ordinary render moves position and playing; a one-shot note that reached END
        // stops here.
        position.store (p, std::memory_order_relaxed);
        if (!stillPlaying)
            playing.store (false, std::memory_order_relaxed);
        // A whole-note render leaves renderedTo and renderedPlaying where the voice's own render
        // put them, for a release to fade out from.
        if (!isUnderWholeNoteRender())
        {
            renderedTo.store (p, std::memory_order_relaxed);
            renderedPlaying.store (stillPlaying, std::memory_order_relaxed);
        }
    }

    // Example: side factor 0.2 at range position 1, GAIN 0.8 and sample gain 1 give (0.2 x 1 + 1)
    // x 0.8 x 1 = 0.96.
    const float level = (getSideFactor() * getRangePosition() + 1.0f) * getGain() * bound->getGain();
    buffer.applyGain (0, s, n, level);
    // Audio was written only to channel 0; applyPan builds channel 1 from it.
    applyPan (buffer, s, n);
}

void SampleNote::applyPan (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) const noexcept
{
    if (MonoRender::isOn() || buffer.getNumChannels() < 2)
        return;

    // Channel 1 starts as a copy of channel 0, and then only the side away from the pan is
    // lowered, so the near side stays at full level.
    buffer.copyFrom (1, startSample, buffer, 0, startSample, numSamples);
    const float p = getPan();
    // Example: pan -0.5 lowers channel 1 to 1 - 0.15 = 0.85 and leaves channel 0; pan 1 lowers
    // channel 0 to 0.7.
    if (p < 0.0f)
        buffer.applyGain (1, startSample, numSamples, 1.0f + 0.3f * p);
    else
        buffer.applyGain (0, startSample, numSamples, 1.0f - 0.3f * p);
}
