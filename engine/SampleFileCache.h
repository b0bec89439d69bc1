#pragma once

#include "engine/SampleAudioBudget.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <memory>
#include <mutex>

/** The first channel of one sound file as 32-bit floats, from its first frame
    on. The samples that name the file share it, each playing its own stretch,
    and its bytes count once against SampleAudioBudget while any of them holds
    it. Immutable once made. */
struct DecodedSampleFile
{
    juce::AudioBuffer<float> buffer; ///< one channel of getNumSamples() frames
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    SampleAudioBudget::Reservation reservation; ///< the buffer's bytes, held while it lives
};

/** The decoded sound files of one library that some sample still holds, by
    the name the samples give them, so that a file is decoded once however many
    samples name it. Holds them weakly: a copy goes when its last holder does.
    Used on the message thread (the lock only keeps two engines of a process
    apart); the audio thread never comes here. */
class SampleFileCache
{
public:
    /** CT: the live copy of the file called name holding at least frames
        frames, or nullptr. */
    std::shared_ptr<const DecodedSampleFile> find (const juce::String& name, int frames) const;

    /** CT: makes copy the one find gives for name from now on. */
    void remember (const juce::String& name, const std::shared_ptr<const DecodedSampleFile>& copy);

private:
    mutable std::mutex lock;
    mutable std::map<juce::String, std::weak_ptr<const DecodedSampleFile>> files;
};
