#pragma once

#include "base/Message.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** Opens WAV and AIFF sample files with the framework's readers, refusing any
    whose header does not hold up: a header that claims more audio data than the
    stream holds, no or too many channels, a sample rate that is not a positive
    number, or a length above EngineLimits::maximumSampleFrames. Nothing is
    allocated for the audio here, so a lying header costs nothing.
*/
struct SampleFileReader
{
    /** CT: a reader for the stream, chosen by the file name: ".wav" (ignoring case)
        takes the WAV reader, a name ending with "aiff" (ignoring case) the AIFF
        reader. Returns nullptr and fills problem when the file is refused. The
        stream is consumed either way. */
    static std::unique_ptr<juce::AudioFormatReader> open (std::unique_ptr<juce::InputStream> stream,
                                                          const juce::String& fileName, Message& problem);

    /** CT: reads a whole file (every channel) into buffer; false with problem set
        when it is refused or unreadable. */
    static bool readAll (std::unique_ptr<juce::InputStream> stream, const juce::String& fileName,
                         juce::AudioBuffer<float>& buffer, double& sampleRate, Message& problem);
};
