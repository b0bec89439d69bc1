#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** What a channel of a voice still owes its output after notes of it stopped:
    the next few milliseconds of each stopped note, faded along FadeGate's fade
    from the gain the note was heard at down to silence, added to the samples
    that follow the stop.

    The voice renders a stopped note's fade into the tail at once, at the first
    render after the stop, so the note itself is free to start again at any
    time; the fades of several notes overlap in the tail. Sized in prepare, it
    allocates nothing while rendering.
*/
class VoiceTail
{
public:
    /** OFF: room for one fade at sampleRate; the tail holds nothing. */
    void prepare (double sampleRate);

    /** The fade's length in samples (0 before prepare). */
    int getLength() const noexcept { return length; }

    /** RT: two channels of getLength() samples for a stopped note's fade to be rendered into. */
    juce::AudioBuffer<float>& getScratch() noexcept { return scratch; }

    /** RT: fades what the scratch holds from gain down to silence and adds it,
        on numChannels channels, to what the next getLength() samples get. */
    void addFaded (float gain, int numChannels) noexcept;

    /** RT: adds the tail's next count samples into buffer from start, on
        numChannels channels, and moves on. */
    void mixInto (juce::AudioBuffer<float>& buffer, int start, int count, int numChannels) noexcept;

    /** RT: whether the tail has nothing left to add. */
    bool isEmpty() const noexcept { return remaining == 0; }

private:
    juce::AudioBuffer<float> ring, scratch;
    int length = 0, readAt = 0, remaining = 0;
};
