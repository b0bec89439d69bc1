#pragma once

#include "engine/SampleFileCache.h"
#include "base/Message.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class LibraryEntry;

/** One recorded sample of an instrument: its sound file, the note it plays, its
    recorded frequency, loop and gain, and its audio, loaded while at least one
    note holds it (reference counted through acquireAudio and releaseAudio).

    The loop runs from START up to END (END itself is not played); CROSS samples
    before END cross-fade into the CROSS samples before START. Note, frequency,
    pitch, loop values and the gain are read by the audio thread and may be
    changed by the tools, so they are atomics; everything else is message-thread
    state.
*/
class InstrumentSample
{
public:
    /** The values an instrument description holds for one sample. */
    struct Settings
    {
        juce::String name, file;
        int note = 0;
        float frequency = 0.0f; ///< FREQ, Hz as recorded
        float pitch = 1.0f; ///< PITCH, a pitch factor
        float gain = 1.0f; ///< GAIN, a linear factor
        int start = 0, end = 0, cross = 0;
        int firstMarker = 0, secondMarker = 0;
        bool searchMax = false;
        Message unreadable; ///< a number child beyond the range of int, as read; no message when none

        /** Reads a sample element: every field is a child element holding its value as text. */
        static Settings fromXml (const juce::XmlElement& element);

        /** Appends one SAMPLE element; CROSS only when it is not zero. */
        void writeTo (juce::XmlElement& parent) const;

        /** Why these values cannot make a sample (a whole number beyond the range
            of int, NOTE not a MIDI note, negative loop values, START at or past a
            given END, FREQ or PITCH not a number above zero, GAIN not a number
            above zero and at most EngineLimits::maximumGain), or no message when they can. */
        Message checkValues() const;
    };

    /** Loaded audio; immutable once published, freed only past an audio block boundary.
        Only the file's first channel is ever played, so only it is kept, 4
        bytes a frame whatever the file holds, in one decoded copy of the file
        that every sample naming it shares (see setDecodeExtent). */
    struct Audio
    {
        juce::AudioBuffer<float> buffer; ///< refers to (never writes) the first length frames of file
        int length = 0; ///< frames the sample may read: END + 2
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        std::shared_ptr<const DecodedSampleFile> file; ///< the shared frames, alive while the audio is
    };

    /** Where a render may read: clamped so that it never leaves the audio. */
    struct Loop
    {
        int start = 0, end = 0, cross = 0;
    };

    /** Results of the last period analysis (for the sample inspection tool). */
    struct PeriodAnalysis
    {
        std::vector<uint8_t> markers; ///< 1 where a period boundary lies, one byte per audio sample once analysed
        int count = 0; ///< periods counted inside the window
        int shortest = 1000000, longest = 0;
        float mean = 0.0f; ///< mean counted period, samples
        float frequency = 0.0f; ///< Hz
    };

    /** CT: a sample bound to library (not owned); its audio is not loaded.
        instrument names the description it belongs to in warnings. */
    InstrumentSample (const Settings& settings, const LibraryEntry* library, const juce::String& instrument = {});
    ~InstrumentSample();

    const juce::String& getName() const noexcept { return name; }
    const juce::String& getFile() const noexcept { return file; }
    int getNote() const noexcept { return note.load (std::memory_order_relaxed); }
    float getFrequency() const noexcept { return frequency.load (std::memory_order_relaxed); }
    float getPitch() const noexcept { return pitch.load (std::memory_order_relaxed); }
    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }
    int getStart() const noexcept { return start.load (std::memory_order_relaxed); }
    int getEnd() const noexcept { return end.load (std::memory_order_relaxed); }
    int getCross() const noexcept { return cross.load (std::memory_order_relaxed); }
    int getFirstMarker() const noexcept { return firstMarker; }
    int getSecondMarker() const noexcept { return secondMarker; }
    bool getSearchMax() const noexcept { return searchMax; }
    const LibraryEntry* getLibrary() const noexcept { return library; }

    /** CT: edits from the tools. */
    void setNote (int n) { note.store (n, std::memory_order_relaxed); }
    void setFrequency (float hz) { frequency.store (hz, std::memory_order_relaxed); }
    void setPitch (float p) { pitch.store (p, std::memory_order_relaxed); }
    void setGain (float g) { gain.store (g, std::memory_order_relaxed); }
    void setLoop (int newStart, int newEnd, int newCross);
    void setSearchMax (bool max) { searchMax = max; }

    /** The current values, as saved. */
    Settings getSettings() const;

    /** CT: appends one SAMPLE element with the current values. */
    void saveToXml (juce::XmlElement& parent) const;

    /** The library's path + "/" + FILE. */
    juce::String getFullPath() const;

    /** CT: loads the audio when no note holds it yet, then counts one more holder. */
    void acquireAudio();

    /** CT: counts one holder less; the last one frees the audio. */
    void releaseAudio();

    /** How many notes hold the sample. */
    int getUseCount() const noexcept { return useCount; }

    /** CT: reads FILE through the library; false with getProblem() set when it is
        missing, unreadable or refused (the sample then stays silent). The file
        is decoded only when no live copy of it in the library reaches this
        sample's END + 2; otherwise the sample shares that copy. A decode that
        would take the sound files loaded in the process past
        SampleAudioBudget's limit is refused with a warning naming the
        instrument. */
    bool loadAudio();

    /** CT: how many frames of FILE a decode for this sample takes at least
        (never past the file's end; by default only its own END + 2): the
        instrument gives the furthest any of its samples naming the same file
        reaches, so that one decode serves them all. */
    void setDecodeExtent (int frames) noexcept { decodeExtent = frames; }

    /** CT: drops the audio; the memory goes once the audio thread is past its block. */
    void freeAudio();

    /** RT: the loaded audio or nullptr. */
    const Audio* getAudio() const noexcept { return audio.load (std::memory_order_acquire); }

    bool isLoaded() const noexcept { return getAudio() != nullptr; }
    int getLength() const noexcept;
    double getSampleRate() const noexcept;
    int getBitsPerSample() const noexcept;

    /** RT: the loop clamped to audio: START and END inside it, CROSS within the loop
        and within the samples before START. */
    Loop getLoop (const Audio& audio) const noexcept;

    /** CT: checks the sound file's header against the loop without loading it.
        No message when fine or when the file is missing (a missing file is
        reported when the audio loads); otherwise why the sample cannot play. */
    Message probe() const;

    /** Why the last load failed, or no message. */
    const Message& getProblem() const noexcept { return problem; }

    /** CT: the period analysis of the sample inspection tool: marks period
        boundaries from firstMarker and secondMarker on, following maxima or minima
        of channel 0, and counts the periods between windowStart and windowEnd.
        The marker bytes exist from the first analysis until the audio is freed. */
    void analysePeriods (int firstMarker, int secondMarker, int windowStart, int windowEnd);

    const PeriodAnalysis& getPeriodAnalysis() const noexcept { return analysis; }

private:
    /** The warning's text of a refusal for reason, naming the instrument and the sample. */
    Message refusal (const Message& reason) const;

    juce::String name, file, instrument;
    std::atomic<int> note { 0 };
    std::atomic<float> frequency { 0.0f }, pitch { 1.0f };
    std::atomic<float> gain { 1.0f };
    std::atomic<int> start { 0 }, end { 0 }, cross { 0 };
    int firstMarker = 0, secondMarker = 0;
    bool searchMax = false;
    const LibraryEntry* library = nullptr;

    int useCount = 0;
    int decodeExtent = 0;
    std::atomic<const Audio*> audio { nullptr };
    std::unique_ptr<Audio> ownedAudio;
    PeriodAnalysis analysis;
    Message problem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentSample)
};
