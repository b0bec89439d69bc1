/*
 * Holds one instrument sample's description values and its playable audio. Settings reads and
 * writes the SAMPLE element and checks its values, and the constructor copies those values into
 * atomics that the audio thread reads with relaxed loads. acquireAudio and releaseAudio count the
 * holders: the first holder loads the audio and the last one frees it. loadAudio decodes the
 * file's first channel into a copy that is shared through the library's decoded-file store and
 * counted against the memory budget, then publishes an Audio with a release store that getAudio
 * reads with acquire. freeAudio clears that pointer before handing the old Audio to the
 * audio-thread gate.
 */
#include "engine/InstrumentSample.h"

#include "OwnMessageBuilders.h"

#include "engine/AudioThreadGate.h"
#include "engine/EngineLimits.h"
#include "engine/LibraryEntry.h"
#include "base/NumberText.h"
#include "engine/SampleFileReader.h"
#include "platform/Alerts.h"
#include "platform/XmlFiles.h"

namespace
{
// Gives the text of the first child named tag, or fallback when there is no such child; an empty
// child gives empty text, not the fallback.
juce::String childText (const juce::XmlElement& element, const char* tag, const char* fallback)
{
    if (auto* child = element.getChildByName (tag))
        return child->getAllSubText();
    return fallback;
}

void addChild (juce::XmlElement& parent, const char* tag, const juce::String& text)
{
    parent.createNewChildElement (tag)->addTextElement (text);
}

// Keeps six significant digits. Both saving and the values quoted in messages use it, so a message
// quotes a value the way the file would hold it.
juce::String floatText (float value)
{
    return NumberText::general (value, 6);
}

/** END as loading makes it: 0 means up to the end, and an END at or past the
    length is pulled back to length - 2. */
int effectiveEnd (int end, int64_t length)
{
    // Example: with length 1000, END 0 or END 1200 gives 998, so END + 2 = 1000 frames fit the
    // file; END 500 stays 500.
    if (end == 0 || end >= length)
        return static_cast<int> (length - 2);
    return end;
}

// The checks run in this order: file too short, then START past the file, then START not before
// the effective END. Example: length 1000, START 998, END 0 gives an effective END of 998, so
// START is refused.
Message checkAgainstLength (int start, int end, int64_t length)
{
    if (length < 3)
        return Messages::sampleFileTooShort (length);
    if (start >= length)
        return Messages::startPastEnd (juce::String (start), length);
    if (start >= effectiveEnd (end, length))
        return Messages::startNotBeforeEnd (juce::String (start), juce::String (effectiveEnd (end, length)));
    return {};
}
} // namespace

InstrumentSample::Settings InstrumentSample::Settings::fromXml (const juce::XmlElement& element)
{
    Settings s;
    // Only the first unparseable whole number is kept in unreadable, quoted as at most 40 trimmed
    // characters; the field itself then falls back to 0 through value_or.
    auto wholeNumber = [&] (const char* tag, const char* fallback)
    {
        const auto text = childText (element, tag, fallback);
        const auto value = XmlFiles::parseInt (text);
        if (!value.has_value() && s.unreadable.isEmpty())
            s.unreadable = Messages::attributeTooLarge (tag, text.trim().substring (0, 40));
        return value;
    };
    // getDoubleValue gives 0 for text that holds no number, so an unreadable FREQ, PITCH or GAIN
    // ends up refused by checkValues, not by this reader.
    auto decimal = [&] (const char* tag, const char* fallback)
    { return NumberText::toFloat (childText (element, tag, fallback).getDoubleValue()); };

    s.name = childText (element, "NAME", "");
    s.file = childText (element, "FILE", "");
    s.note = wholeNumber ("NOTE", "0").value_or (0);
    s.frequency = decimal ("FREQ", "0.0");
    s.pitch = decimal ("PITCH", "1.0");
    s.gain = decimal ("GAIN", "1.0");
    s.start = wholeNumber ("START", "0").value_or (0);
    s.end = wholeNumber ("END", "0").value_or (0);
    s.cross = wholeNumber ("CROSS", "0").value_or (0);
    s.firstMarker = wholeNumber ("FIRSTM", "0").value_or (0);
    s.secondMarker = wholeNumber ("SECONDM", "0").value_or (0);
    // A flag: any text beginning with a number other than 0 sets it.
    s.searchMax = XmlFiles::parseInt (childText (element, "SEARCHMAX", "FALSE")).value_or (1) != 0;
    return s;
}

// Writes the children in the order fromXml reads them; whole numbers go through juce::String and
// decimals through floatText. unreadable is never written.
void InstrumentSample::Settings::writeTo (juce::XmlElement& parent) const
{
    auto* e = parent.createNewChildElement ("SAMPLE");
    addChild (*e, "NAME", name);
    addChild (*e, "FILE", file);
    addChild (*e, "NOTE", juce::String (note));
    addChild (*e, "FREQ", floatText (frequency));
    addChild (*e, "PITCH", floatText (pitch));
    addChild (*e, "GAIN", floatText (gain));
    addChild (*e, "START", juce::String (start));
    addChild (*e, "END", juce::String (end));
    // A missing CROSS reads back as 0 through fromXml's fallback, so leaving a zero out loses
    // nothing.
    if (cross != 0)
        addChild (*e, "CROSS", juce::String (cross));
    addChild (*e, "FIRSTM", juce::String (firstMarker));
    addChild (*e, "SECONDM", juce::String (secondMarker));
    addChild (*e, "SEARCHMAX", searchMax ? "1" : "0");
}

// Returns the first failure in this order: an unreadable number, NOTE, negative loop values, START
// against END, FREQ, PITCH, GAIN.
Message InstrumentSample::Settings::checkValues() const
{
    // The values as the description writes them, so that they can be found in it.
    if (!unreadable.isEmpty())
        return unreadable;
    if (note < EngineLimits::lowestNote || note > EngineLimits::highestNote)
        return Messages::noteNotMidi ("NOTE", juce::String (note));
    if (start < 0 || end < 0 || cross < 0)
        return Messages::negativeLoop (juce::String (start), juce::String (end), juce::String (cross));
    // END 0 means up to the file's end, so START is compared here only with a non-zero END;
    // checkAgainstLength covers END 0 once the file length is known.
    if (end > 0 && start >= end)
        return Messages::startNotBeforeEnd (juce::String (start), juce::String (end));
    // isfinite comes first because any comparison with NaN is false, so a NaN would pass the <= 0
    // test on its own.
    if (!std::isfinite (frequency) || frequency <= 0.0f)
        return Messages::valueNotAboveZero ("FREQ", floatText (frequency));
    if (!std::isfinite (pitch) || pitch <= 0.0f)
        return Messages::valueNotAboveZero ("PITCH", floatText (pitch));
    if (!std::isfinite (gain) || gain <= 0.0f || gain > EngineLimits::maximumGain)
        return Messages::gainOutOfRange (floatText (gain), Message::Decimal::shortest (EngineLimits::maximumGain, 6));
    return {};
}

// Copies every Settings value except unreadable; library is only pointed at, not owned.
InstrumentSample::InstrumentSample (const Settings& s, const LibraryEntry* lib, const juce::String& owner)
    : name (s.name)
    , file (s.file)
    , instrument (owner)
    , note (s.note)
    , frequency (s.frequency)
    , pitch (s.pitch)
    , gain (s.gain)
    , start (s.start)
    , end (s.end)
    , cross (s.cross)
    , firstMarker (s.firstMarker)
    , secondMarker (s.secondMarker)
    , searchMax (s.searchMax)
    , library (lib)
{
}

// Goes through freeAudio so that the Audio is retired past the audio thread's block rather than
// deleted while a block may still read it.
InstrumentSample::~InstrumentSample()
{
    freeAudio();
}

// Three separate relaxed stores, so the audio thread may see a mix of old and new values;
// getLoop's clamping keeps any such mix inside the audio.
void InstrumentSample::setLoop (int newStart, int newEnd, int newCross)
{
    start.store (newStart, std::memory_order_relaxed);
    end.store (newEnd, std::memory_order_relaxed);
    cross.store (newCross, std::memory_order_relaxed);
}

// unreadable stays empty here, so checkValues on the result checks only ranges.
InstrumentSample::Settings InstrumentSample::getSettings() const
{
    Settings s;
    s.name = name;
    s.file = file;
    s.note = getNote();
    s.frequency = getFrequency();
    s.pitch = getPitch();
    s.gain = getGain();
    s.start = getStart();
    s.end = getEnd();
    s.cross = getCross();
    s.firstMarker = firstMarker;
    s.secondMarker = secondMarker;
    s.searchMax = searchMax;
    return s;
}

void InstrumentSample::saveToXml (juce::XmlElement& parent) const
{
    getSettings().writeTo (parent);
}

// An empty instrument name picks the message that names only the sample.
Message InstrumentSample::refusal (const Message& reason) const
{
    return instrument.isEmpty() ? Messages::samplePlain (name, reason)
                                : Messages::sampleOfInstrument (instrument, name, reason);
}

// Without a library the result is "/" followed by FILE.
juce::String InstrumentSample::getFullPath() const
{
    return (library != nullptr ? library->getPath() : juce::String()) + "/" + file;
}

// Loads only for the first holder. The count rises even when loading fails, so the matching
// releaseAudio still balances it.
void InstrumentSample::acquireAudio()
{
    if (useCount == 0)
        loadAudio();
    ++useCount;
}

// A release with no holder is ignored, so the count never goes below zero.
void InstrumentSample::releaseAudio()
{
    if (useCount <= 0)
        return;
    if (--useCount == 0)
        freeAudio();
}

// Each failure sets problem and returns before freeAudio, so any audio already loaded stays in
// place; the current audio is replaced only after the new one is fully built.
bool InstrumentSample::loadAudio()
{
    // Cleared first so that a successful load leaves no problem from an earlier one.
    problem = {};
    if (library == nullptr)
    {
        problem = Messages::noLibrary();
        return false;
    }

    auto stream = library->createInputStream (file);
    if (stream == nullptr)
    {
        problem = Messages::cannotOpenLower (file);
        return false;
    }

    // On failure SampleFileReader::open writes its reason into problem, and the warning quotes
    // that reason with the sample's and instrument's names.
    auto reader = SampleFileReader::open (std::move (stream), file, problem);
    if (reader == nullptr)
    {
        Alerts::showWarning (Messages::sampleRefusedTitle(), refusal (problem));
        return false;
    }

    auto fileLength = reader->lengthInSamples;
    problem = checkAgainstLength (getStart(), getEnd(), fileLength);
    if (!problem.isEmpty())
    {
        Alerts::showWarning (Messages::sampleRefusedTitle(), refusal (problem));
        return false;
    }

    // Example: file length 1000 with END 0 gives loopEnd 998 and length 1000; END 400 gives 400
    // and 402.
    const int loopEnd = effectiveEnd (getEnd(), fileLength);
    const int length = loopEnd + 2;
    auto& decodedFiles = library->getDecodedFiles();
    // A live decoded copy of the file that reaches length frames is shared instead of decoding the
    // file again.
    auto decoded = decodedFiles.find (file, length);
    if (decoded == nullptr)
    {
        // Decodes at least this sample's own frames, or further when setDecodeExtent asked for it,
        // but never past the file. Example: length 402, decodeExtent 800 and a 1000-frame file
        // give 800; decodeExtent 0 gives 402.
        const auto frames = static_cast<int> (juce::jmin<int64_t> (fileLength, juce::jmax (length, decodeExtent)));
        auto copy = std::make_shared<DecodedSampleFile>();

        // Counted against what every decoded file may take together before
        // anything is allocated.
        const auto bytes = static_cast<int64_t> (frames) * static_cast<int64_t> (sizeof (float));
        copy->reservation = SampleAudioBudget::reserve (bytes);
        if (!copy->reservation.isValid())
        {
            // The three sizes in the message are given in units of 1024 × 1024 bytes.
            constexpr double megabyte = 1024.0 * 1024.0;
            problem
                = Messages::samplesBudget ({ bytes / megabyte, 1 }, { SampleAudioBudget::getUsedBytes() / megabyte, 1 },
                                           { SampleAudioBudget::getLimitBytes() / megabyte, 1 });
            Alerts::showWarning (Messages::sampleRefusedTitle(), refusal (problem));
            return false;
        }

        copy->sampleRate = reader->sampleRate;
        copy->bitsPerSample = static_cast<int> (reader->bitsPerSample);
        copy->buffer.setSize (1, frames);
        // The buffer has one channel, and the last two arguments ask for the reader's left channel
        // only, so only channel 0 of the file is read.
        if (!reader->read (&copy->buffer, 0, frames, 0, true, false))
        {
            problem = Messages::couldNotBeRead (file);
            return false;
        }
        // The copy is remembered only after a full read, so a failed decode leaves nothing behind
        // for other samples to share.
        decodedFiles.remember (file, copy);
        decoded = std::move (copy);
    }

    auto loaded = std::make_unique<Audio>();
    // The Audio refers to the shared frames without copying them; the const_cast only satisfies
    // setDataToReferTo, and nothing writes through it. Keeping decoded in loaded->file keeps those
    // frames alive as long as this Audio lives.
    auto* frames = const_cast<float*> (decoded->buffer.getReadPointer (0));
    loaded->buffer.setDataToReferTo (&frames, 1, length);
    loaded->length = length;
    loaded->sampleRate = decoded->sampleRate;
    loaded->bitsPerSample = decoded->bitsPerSample;
    loaded->file = std::move (decoded);

    // END becomes the effective value, so an END of 0 turns into the concrete length - 2 once the
    // audio is loaded.
    end.store (loopEnd, std::memory_order_relaxed);
    // The old audio is unpublished and retired before the new pointer is stored, so between these
    // steps the audio thread sees nullptr and never a freed Audio.
    freeAudio();
    // Markers and results from the old audio no longer match the new length.
    analysis = {};
    ownedAudio = std::move (loaded);
    // This release store pairs with getAudio's acquire load, so the audio thread sees the Audio
    // fully built.
    audio.store (ownedAudio.get(), std::memory_order_release);
    return true;
}

// Unpublishes first so that no new block can pick up the pointer. ownedAudio is left empty
// afterwards, so a second call hands over nothing.
void InstrumentSample::freeAudio()
{
    audio.store (nullptr, std::memory_order_release);
    AudioThreadGate::retire (std::move (ownedAudio));
    // shrink_to_fit gives back the markers' memory, which holds one byte per audio frame.
    analysis.markers.clear();
    analysis.markers.shrink_to_fit();
}

// This and the next two getters give 0 while nothing is loaded.
int InstrumentSample::getLength() const noexcept
{
    auto* a = getAudio();
    return a != nullptr ? a->length : 0;
}

double InstrumentSample::getSampleRate() const noexcept
{
    auto* a = getAudio();
    return a != nullptr ? a->sampleRate : 0.0;
}

int InstrumentSample::getBitsPerSample() const noexcept
{
    auto* a = getAudio();
    return a != nullptr ? a->bitsPerSample : 0;
}

// END, START and CROSS are clamped in that order, each using the one before. Example: length 100,
// END 500, START 120, CROSS 30 gives end 99, start 98 and cross min(1, 98) = 1. A length below 2
// still gives end 1 and start 0.
InstrumentSample::Loop InstrumentSample::getLoop (const Audio& a) const noexcept
{
    Loop loop;
    loop.end = juce::jlimit (1, juce::jmax (1, a.length - 1), getEnd());
    loop.start = juce::jlimit (0, loop.end - 1, getStart());
    loop.cross = juce::jlimit (0, juce::jmin (loop.end - loop.start, loop.start), getCross());
    return loop;
}

// Opens quietly, and gives no message for a missing library or file. Refusals from the file's
// header come from the reader, and the rest from the same length check that loading uses.
Message InstrumentSample::probe() const
{
    if (library == nullptr)
        return {};

    auto stream = library->createInputStream (file, false);
    if (stream == nullptr)
        return {};

    Message refused;
    auto reader = SampleFileReader::open (std::move (stream), file, refused);
    if (reader == nullptr)
        return refused;
    return checkAgainstLength (getStart(), getEnd(), reader->lengthInSamples);
}

// Walks forward one period at a time. From the last boundary p and the last period d it jumps to p
// + d, then climbs to the nearest local maximum (or minimum when searchMax is off), and takes that
// frame as the next boundary and its distance from p as the next period.
void InstrumentSample::analysePeriods (int first, int second, int windowStart, int windowEnd)
{
    firstMarker = first;
    secondMarker = second;
    auto* a = getAudio();
    // The markers are reset before any early return: zero bytes, one per frame, or empty with no
    // audio. frequency is 0 whenever the early return is taken.
    analysis.markers.assign (a != nullptr ? static_cast<size_t> (a->length) : 0, 0);
    analysis.frequency = 0.0f;

    // Requires 0 ≤ first < second < length.
    if (second <= first || a == nullptr || first < 0 || second >= a->length)
        return;

    const float* x = a->buffer.getReadPointer (0);
    const int length = a->length;
    auto& marks = analysis.markers;
    marks[static_cast<size_t> (first)] = 1;
    marks[static_cast<size_t> (second)] = 1;
    // shortest starts high so that the first counted period replaces it.
    analysis.shortest = 1000000;
    analysis.longest = 0;
    analysis.count = 0;
    int64_t sum = 0;
    int d = second - first;
    int p = second;

    auto better
        = [this] (float candidate, float current) { return searchMax ? candidate > current : candidate < current; };

    if (p + d < length)
    {
        while (d > 0)
        {
            int e = p + d;
            // e + 2 < length keeps e + 1 readable. The climb moves one frame at a time towards a
            // better neighbour, trying the right one first, and stops where neither neighbour is
            // better.
            while (e + 2 < length)
            {
                if (better (x[e + 1], x[e]))
                    ++e;
                else if (e > 0 && better (x[e - 1], x[e]))
                    --e;
                else
                    break;
            }

            // A climb that reaches the end of the audio sets d to 0, which ends the walk.
            if (e + 2 < length)
            {
                marks[static_cast<size_t> (e)] = 1;
                d = e - p;
                // Every boundary is marked and sets the next period's length, but only boundaries
                // inside the window are counted.
                if (windowStart <= e && e <= windowEnd)
                {
                    ++analysis.count;
                    sum += d;
                    analysis.shortest = juce::jmin (analysis.shortest, d);
                    analysis.longest = juce::jmax (analysis.longest, d);
                }
            }
            else
            {
                d = 0;
            }

            // Stops when the next jump, e + d, would reach past the audio.
            if (e >= length - d)
                break;
            p = e;
        }
    }

    // Example: sample rate 44100 and counted periods of 100, 101 and 99 give a mean of 100 and a
    // frequency of 441 Hz.
    if (analysis.count > 0)
    {
        analysis.mean = static_cast<float> (sum) / static_cast<float> (analysis.count);
        analysis.frequency = static_cast<float> (a->sampleRate) / analysis.mean;
    }
    else
    {
        analysis.mean = 0.0f;
        analysis.frequency = 0.0f;
    }
}
