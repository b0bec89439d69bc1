#pragma once

#include "engine/SampleNote.h"
#include "engine/VornResampler.h"

#include <atomic>
#include <memory>
#include <vector>

/** The notes of a voice, on every channel: for each channel an ordered list of
    entries, each a SampleNote with its resampler and its rate ratio. All
    channels hold the same notes, so a note index means the same note on each.

    A set that the audio thread may read is never changed in its structure: the
    voice builds a new set aside (copying entries it keeps, which are shared),
    publishes it whole and retires the old one through AudioThreadGate. The
    entries themselves change only through their atomics (note settings, play
    state, sample binding, ratios).
*/
class VoiceNoteSet
{
public:
    /** One note on one channel. */
    struct Entry
    {
        /** CT: a note made from a NOTE element (or the defaults) and a resampler on it. */
        Entry (const juce::XmlElement* noteElement, int voiceTransposition);

        /** RT: renders count samples of the note into buffer from start, or silence
            while the note is under a whole-note render or its sample is changing,
            so the audio thread never uses a resampler that a tool is driving. */
        void renderInto (juce::AudioBuffer<float>& buffer, int start, int count);

        SampleNote note;
        VornResampler resampler { note };
        /** The sample's rate divided by the device rate; 0 until prepared. */
        std::atomic<double> rateRatio { 0.0 };

        // The audio thread's own, for the fade of a stopped note (VoiceTail):
        float heldGain = 0.0f; ///< the gain the voice gave the note at the end of its last render; 0 unheard
        int tailLeft = 0; ///< samples of the note's own fade still sounding after this render
        int fadeInLeft = 0; ///< samples of this render a restarted polyphonic note comes in under its own fade

        JUCE_DECLARE_NON_COPYABLE (Entry)
    };

    /** An empty set for numChannels channels (at least one). */
    explicit VoiceNoteSet (int numChannels);

    /** CT: a set sharing every entry of other. */
    VoiceNoteSet (const VoiceNoteSet& other) = default;

    int getNumChannels() const noexcept { return static_cast<int> (channels.size()); }

    /** ANY: the number of notes (the same on every channel). */
    int getNumNotes() const noexcept { return static_cast<int> (channels.front().size()); }

    /** ANY: the entry of note index on channel, or nullptr out of range. */
    Entry* get (int channel, int index) const noexcept;

    /** CT: appends one note per channel; entries holds one entry per channel. */
    void append (std::vector<std::shared_ptr<Entry>> entries);

    /** CT: removes the last note of every channel. */
    void removeLast();

private:
    std::vector<std::vector<std::shared_ptr<Entry>>> channels;

    VoiceNoteSet& operator= (const VoiceNoteSet&) = delete;
};
