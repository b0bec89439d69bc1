#pragma once

#include <juce_core/juce_core.h>

/** Writes whole files so that a failure or a crash mid-write never leaves a
    broken file: the bytes go to a temporary file beside the target, are flushed
    to disk, and the temporary file is then renamed over the target. On failure
    the old file is untouched and the result says why.
*/
struct SafeFileWriter
{
    static juce::Result write (const juce::File& target, const void* data, size_t numBytes);
    static juce::Result write (const juce::File& target, const juce::MemoryBlock& bytes);
};
