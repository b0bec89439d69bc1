#pragma once

#include <juce_core/juce_core.h>

/** Writes whole files so that a failure or a crash mid-write never leaves a
    broken file: the bytes go to a temporary file beside the target, are flushed
    to disk, and the temporary file is then renamed over the target. On failure
    the old file is untouched and the result says why.

    The temporary file of target "name" is ".name.<hex>.tmp" in the same folder.
    Such files left by a process killed mid-write are removed by the next write
    of the same target once they are older than staleTemporarySeconds, so that
    a write still running in another instance is never disturbed.
*/
struct SafeFileWriter
{
    /** How old a temporary file of the target must be before a write removes it. */
    static constexpr int staleTemporarySeconds = 60 * 60;

    static juce::Result write (const juce::File& target, const void* data, size_t numBytes);
    static juce::Result write (const juce::File& target, const juce::MemoryBlock& bytes);

    /** Whether file is named as a temporary file of target (whatever its age). */
    static bool isTemporaryOf (const juce::File& file, const juce::File& target);

    /** Removes the temporary files of target older than staleTemporarySeconds;
        returns how many were removed. */
    static int removeStaleTemporaries (const juce::File& target);
};
