#pragma once

#include "engine/Instrument.h"
#include "engine/VoiceChannel.h"
#include "engine/VoiceNoteSet.h"
#include "engine/VoicePlan.h"
#include "engine/VoiceTail.h"
#include "params/VornParameterOwner.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class LibraryEntry;
class ResamplerBank;

/** The engine's voice: a list of instruments and one or more channels of sample
    notes, each read through its own resampler.

    A polyphonic voice sounds every started note until it is stopped (drones,
    valve noise, metronome click). A mono voice sounds one note per channel and
    passes from note to note through the three-phase transition of VoiceChannel
    (the chanter). Notes come from a VOICE element and are saved back into one:
    attributes ISCHANTER, MONO, FONDAMENTALE, BB3FORCE and one NOTE child per note.

    Notation used below: a note's number is its sample's NOTE plus its
    TRANSPOSITION; its MIDI note (played note) adds the voice transposition.
    A note's natural frequency is TRANSPOSITION factor x PITCH x voice
    transposition factor x sample PITCH x sample FREQ, its tempered frequency
    the same with TMPPITCH. A note plays at the resampling ratio
    getNotePitchFactor x (sample rate / device rate) x the voice pitch factor.

    Every note stops with a short fade (FadeGate's): a note stopped while it
    sounds, or a whole voice stopped, leaves the next few milliseconds of where
    it was, faded from the gain it was heard at to silence, to the renders that
    follow (VoiceTail). Its play state changes at once, as the stop asks, and
    it may start again at once: a polyphonic note then comes in as its fade
    goes out, a mono channel's notes come in through their transition.

    Threads: the notes are published whole to the audio thread and replaced sets
    are retired through AudioThreadGate, so loading a voice never frees what a
    block is reading. The engine opens an AudioThreadGate::ScopedBlock around each
    block. Note requests on mono channels are posted and taken at the next render.
*/
class VornVoiceSource : public juce::AudioSource, public VornParameterOwner
{
public:
    /** CT: an empty voice; chanter voices compute tempered pitches and range positions. */
    VornVoiceSource (bool isChanter, int numChannels);

    /** OFF: deletes notes, then instruments. */
    ~VornVoiceSource() override;

    //==============================================================================
    // Audio

    /** OFF: stores the block size and device rate, prepares every resampler, sizes
        the scratch buffers for blocks of samplesPerBlockExpected and the fades'
        tails, computes each note's rate ratio and every resampling ratio. Longer
        blocks are rendered in pieces, so nothing is allocated while rendering. */
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;

    /** OFF: frees every resampler's buffers. */
    void releaseResources() override;

    /** RT: channel 0 into the region (renderChannel). */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& region) override;

    /** RT: renders one channel into buffer from startSample: silence while the
        voice is not sounding; the current note and its transitions for a mono
        voice; every playing note for a polyphonic one (renderPolyphonic); and
        the fades of the notes stopped lately. */
    void renderChannel (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int channel);

    /** RT: clears the whole buffer, then adds every playing note of channel into
        it from startSample (into channel 0 only while the mono-render switch is
        on), and the fades of the notes stopped lately. */
    void renderPolyphonic (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int channel = 0);

    /** RT: an engine block in three stages. planChannel decides channel's next
        numSamples as renderChannel would (transitions move on, incoming notes
        start) and asks bank for every note rendering; the bank renders them
        all; mixChannel then puts them together into buffer, with the same
        result as renderChannel. A block longer than the voice was prepared
        for is rendered at once by planChannel into buffer, and mixChannel then
        leaves it. planPolyphonic does the same for renderPolyphonic. */
    void planChannel (ResamplerBank& bank, juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                      int channel);
    void planPolyphonic (ResamplerBank& bank, juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                         int channel = 0);
    void mixChannel (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int channel);

    /** ANY: the voice-wide frequency factor (tuning, bend, glissando, humanize).
        Takes effect at updatePitch. */
    double getPitchFactor() const noexcept { return pitchFactor.load(); }
    void setPitchFactor (double factor) noexcept { pitchFactor.store (factor); }

    /** ANY: recomputes every note's resampling ratio; nothing before prepareToPlay. */
    void updatePitch();

    /** ANY: TRANSPOSITION factor x (TMPPITCH when tempered, else PITCH) x voice
        transposition factor x sample PITCH of note index (channel 0); 1 for no note. */
    double getNotePitchFactor (int index) const;

    /** ANY: whether notes play at their tempered pitches; takes effect at updatePitch. */
    bool isTempered() const noexcept { return tempered.load(); }
    void setTempered (bool shouldBeTempered) noexcept { tempered.store (shouldBeTempered); }

    /** CT: the transition: total time in milliseconds (the crossfade follows as
        time x share / 100), crossfade share in percent, dip level 0..1. Setting
        the time or the share restarts every channel's phase clock. */
    void setTransitionTime (double milliseconds);
    void setCrossfadeShare (double percent);
    void setDipLevel (double level) noexcept { dipLevel.store (level); }
    VoiceChannel::Timing getTransitionTiming() const noexcept;
    double getCrossfadeShare() const noexcept { return crossfadeShare.load(); }

    //==============================================================================
    // Notes on and off

    /** ANY: mono channel: asks the channel to pass to note index (a transition,
        the first after start without fade-out); polyphonic channel: the note
        starts at its loop START (one that sounds fades out from where it was). */
    virtual void startNote (int index, int channel);

    /** ANY: polyphonic channel: the note stops, with its fade; mono channel:
        nothing (a mono channel always sounds its current note). */
    virtual void stopNote (int index, int channel);

    /** ANY: startNote (stopNote) for every note of channel whose MIDI note is midiNote. */
    void noteOn (int midiNote, int channel);
    void noteOff (int midiNote, int channel);

    /** ANY: starts the voice: unless it already sounds and fromBeginning is false,
        chanter voices compute their tempered pitches, and on every channel the
        notes playing stop with their fade, the notes marked ACTIVEATSTART start
        (from sample 0 with fromBeginning, else from START) and the last of them
        becomes current; without any, note 0. */
    void start (bool fromBeginning);

    /** ANY: the voice falls silent and every note of every channel stops, with its fade. */
    void stopAllNotes();

    /** ANY: whether the voice renders (between start and stopAllNotes). */
    bool isSounding() const noexcept { return sounding.load(); }

    /** RT: whether a stopped note's fade is still to be rendered or heard:
        the voice must go on being rendered until it is over. */
    bool isFadingOut() const noexcept;

    /** ANY: the channel's transition state (0 <= channel < getNumChannels()). */
    const VoiceChannel& getChannel (int channel) const { return *channels[static_cast<size_t> (channel)]; }
    /** ANY */
    int getNumChannels() const noexcept { return static_cast<int> (channels.size()); }

    //==============================================================================
    // Loading and saving

    /** CT: reads an instrument from library; false (and the new one discarded)
        when an instrument of the same NAME is already there. */
    virtual bool addInstrument (const juce::String& fileName, const LibraryEntry* library);

    /** CT: replaces the notes with those of a VOICE element. An element whose
        numbers are out of range (FONDAMENTALE not the index of one of its
        notes, BB3FORCE not a MIDI note, a NOTE refused by
        SampleNote::checkElement) shows one "Voice refused" warning, and a NOTE
        whose instrument or sample is missing shows "Note or instrument not
        found"; either fails the load: the voice then keeps every note and
        setting it had. A
        voice that was sounding starts again with its new notes. Without
        ISCHANTER the voice keeps the kind it was built as. */
    bool loadVoice (const juce::XmlElement& voiceElement);

    /** Why loadVoice refuses a VOICE element with "Voice refused" (a number
        that is not what it stands for: FONDAMENTALE not the index of one of
        its notes, BB3FORCE not a MIDI note; or a NOTE that
        SampleNote::checkElement refuses), or no message when it does not. */
    static Message refusalOfVoice (const juce::XmlElement& voiceElement);

    /** CT: appends a VOICE element describing the voice to parent and returns it. */
    juce::XmlElement* saveVoice (juce::XmlElement& parent) const;

    /** CT: appends one note on every channel from a NOTE element; false (with
        an alert, nothing added) when its values are refused or its instrument or
        sample is missing. */
    bool addNote (const juce::XmlElement& noteElement);

    /** CT: reads another preset's VOICE element into the spare notes (bound to
        samples, never rendered) with its fundamental index and reference note,
        for the chord copying of the chanter and the drones. Stops at the first
        note that cannot be bound (with the alert); an element loadVoice would
        refuse leaves no spare notes (with its warning). */
    virtual void loadSpareVoice (const juce::XmlElement& voiceElement);

    //==============================================================================
    // Notes

    /** ANY */
    int getNumNotes() const noexcept;

    /** ANY: whether channel 0 has a note whose MIDI note is midiNote; true for -1. */
    bool hasNote (int midiNote) const noexcept;

    /** ANY: index of the first channel-0 note whose MIDI note is midiNote, or -1. */
    int indexOfNote (int midiNote) const noexcept;

    /** ANY: note index's number (sample NOTE + TRANSPOSITION) and MIDI note (number
        + voice transposition); -1000 for no note. */
    int getNoteNumber (int index) const noexcept;
    int getPlayedNote (int index) const noexcept { return getNoteNumber (index) + getTransposition(); }

    /** ANY: natural frequency of the note whose MIDI note is midiNote (0 when none). */
    double getNoteFrequency (int midiNote) const;

    /** ANY: natural frequency of the fundamental note (0 when none). */
    double getFundamentalFrequency() const;

    /** ANY: natural and tempered frequency of note index in Hz (0 when none). */
    double getNaturalFrequency (int index) const;
    double getTemperedFrequency (int index) const;

    /** ANY: sample PITCH x sample FREQ x TRANSPOSITION factor x voice transposition
        factor of note index: its frequency at PITCH 1 (0 when none). */
    double getBaseFrequency (int index) const;

    /** CT: note index on every channel gets TRANSPOSITION semitones; tempered playing ends. */
    void setNoteTransposition (int index, int semitones);

    /** ANY: PITCH (TMPPITCH) of note index on every channel becomes what gives hz. */
    void setNaturalFrequency (int index, double hz);
    void setTemperedFrequency (int index, double hz);

    /** CT: binds note index on every channel to a sample of an instrument (indices
        into the voice's lists); tempered playing ends. Nothing when the note already
        has it or the indices are out of range. */
    void setNoteSample (int index, int instrumentIndex, int sampleIndex);

    /** CT: as setNoteSample, but the note keeps its MIDI note and its natural and
        tempered frequencies with the other recording. */
    void replaceNoteSample (int index, int instrumentIndex, int sampleIndex);

    /** CT: every note takes the sample of instrument instrumentIndex nearest in note. */
    void changeInstrument (int instrumentIndex);

    /** ANY: the note of channel at index, or nullptr: for settings (gain, pan) and tools. */
    SampleNote* getNote (int channel, int index) const noexcept;

    /** ANY: the resampler playing the note of channel at index, or nullptr: for tools. */
    VornResampler* getResampler (int channel, int index) const noexcept;

    /** ANY: NAME and TRANSPOSITION of note index (channel 0). */
    juce::String getNoteName (int index) const;
    int getNoteTransposition (int index) const noexcept;

    /** ANY: index in the instrument list of note 0's instrument, -1 without notes. */
    int getFirstNoteInstrument() const noexcept;

    //==============================================================================
    // Instruments (CT: the list grows on the message thread only)

    int getNumInstruments() const noexcept { return static_cast<int> (instruments.size()); }
    /** The instrument with that NAME, or nullptr. */
    Instrument* getInstrument (const juce::String& name) const;
    Instrument* getInstrumentAt (int index) const noexcept;
    int indexOfInstrument (const juce::String& name) const;
    /** Empty (0) for an index out of range. */
    juce::String getInstrumentName (int index) const;
    juce::String getSampleName (int instrumentIndex, int sampleIndex) const;
    int getSampleCount (int instrumentIndex) const;

    //==============================================================================
    // Voice values

    /** ANY: a chanter voice (tempered pitches, range positions, first-note handling);
        a mono voice (transitions) or a polyphonic one. */
    bool isChanter() const noexcept { return chanter.load(); }
    bool isMono() const noexcept { return mono.load(); }
    /** CT: the valve and metronome voices make themselves polyphonic. */
    void setMono (bool shouldBeMono) noexcept { mono.store (shouldBeMono); }

    /** ANY: the voice transposition in semitones. */
    int getTransposition() const noexcept { return transposition.load(); }

    /** ANY: the voice transposition: every note follows, the reference note moves
        with it. Subclasses republish their parameters on the message thread. */
    virtual void setTransposition (int semitones);

    /** ANY: the MIDI note of the loaded instrument's B-flat 3 plus the transposition. */
    int getReferenceNote() const noexcept { return referenceNote.load(); }

    /** ANY: index of the fundamental note among the notes. */
    int getFundamentalIndex() const noexcept { return fundamentalIndex.load(); }

    /** CT: the fundamental's index (kept within the notes). */
    void setFundamentalIndex (int index);

    /** ANY: the values of the last prepareToPlay (rate 0 before). */
    bool isPrepared() const noexcept { return prepared; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getBlockSize() const noexcept { return blockSize; }

    //==============================================================================
    // Spare notes (another preset's voice, for comparison; CT)

    int getNumSpareNotes() const noexcept { return static_cast<int> (spareNotes.size()); }
    const SampleNote* getSpareNote (int index) const noexcept;
    int getSpareFundamentalIndex() const noexcept { return spareFundamentalIndex; }
    int getSpareReferenceNote() const noexcept { return spareReferenceNote; }

    /** ANY: a note's number (sample NOTE + TRANSPOSITION; -1000 unbound) and
        natural frequency (0 unbound). */
    static int numberOf (const SampleNote& note) noexcept;
    static double naturalFrequencyOf (const SampleNote& note) noexcept;

    //==============================================================================
    /** CT: after a voice is loaded; the chanter and the drones publish their
        parameters here. */
    virtual void updateParameters() { }

    /** On the setter's thread: parameters owned by a subclass. */
    void parameterChanged (VornParameter*) override { }

protected:
    /** CT: the valve and metronome voices: reads instrumentFile from library and
        appends a note that plays the sample of that name of the instrument
        once (LOOP 0); the note is named after the sample. False (with the
        alert of a missing note) when either is missing or library is null. */
    bool addOneShotNote (const juce::String& instrumentFile, const LibraryEntry* library,
                         const juce::String& instrumentName, const juce::String& sampleName);

    /** CT: a diagnostic line on the standard output. */
    static void printLine (const juce::String& line);

    /** ANY: the notes in force. */
    const VoiceNoteSet& liveNotes() const noexcept { return *live.load (std::memory_order_acquire); }

    /** CT: recomputes the range positions of chanter notes, -1 (lowest) to 1 (highest). */
    void computeRangePositions();

    /** ANY: the tempered pitches of a chanter, equal temperament on the fundamental. */
    void computeTemperedPitches();

private:
    /** The instrument and sample a note names, or nullptr after the "Note or
        instrument not found" alert. */
    Instrument* locateSample (const SampleNote& note, int& instrumentIndex, int& sampleIndex) const;

    /** Binds the entries of a new note to its sample; false (with the alert) when missing. */
    bool bindNote (std::vector<std::shared_ptr<VoiceNoteSet::Entry>>& entries) const;

    /** The instrument when note index exists, the sample does and the note has
        another one; otherwise nullptr. */
    Instrument* sampleChangeFor (int index, int instrumentIndex, int sampleIndex) const;

    void prepareEntry (VoiceNoteSet::Entry& entry) const;
    /** At the start of each render of channel (numSamples): renders the fade
        of every note stopped since the last one into the channel's tail, and
        forgets which notes were heard. */
    void beginRender (int channel, int numSamples) noexcept;
    void mixTail (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int channel) noexcept;
    /** The steps of a sounding note of a polyphonic channel over count samples from offset. */
    void takeNoteSteps (VoiceNoteSet::Entry& entry, int offset, int count, int channel,
                        VoiceChannel::StepSink& sink) noexcept;
    void updateNoteRatio (int index);
    void publish (std::unique_ptr<VoiceNoteSet> next);
    void startChannels (bool fromBeginning);
    void setPitchOf (int index, double hz, bool temperedPitch);

    const bool builtAsChanter;
    std::atomic<bool> chanter, mono { true }, tempered { false }, sounding { false };
    std::atomic<double> transitionTime { 0.01 }, crossfadeTime { 0.003 }, crossfadeShare { 30.0 }, dipLevel { 0.9 };
    std::atomic<int> fundamentalIndex { 0 }, transposition { 0 }, referenceNote { 60 };
    std::atomic<double> pitchFactor { 1.0 };

    double sampleRate = 0.0;
    int blockSize = 0;
    bool prepared = false;
    juce::AudioBuffer<float> scratch;
    std::vector<VoicePlan> plans; // one per channel
    std::vector<VoiceTail> tails; // one per channel

    std::vector<std::unique_ptr<Instrument>> instruments;
    std::vector<std::unique_ptr<VoiceChannel>> channels;
    std::unique_ptr<VoiceNoteSet> owned;
    std::atomic<const VoiceNoteSet*> live { nullptr };

    std::vector<std::unique_ptr<SampleNote>> spareNotes;
    int spareFundamentalIndex = 0, spareReferenceNote = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornVoiceSource)
};
