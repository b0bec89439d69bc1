#pragma once

#include "platform/StreamedFileWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/** A WAV file written through StreamedFileWriter: beside its target under a
    temporary name and renamed over the target only once complete, so that a
    failed take never destroys the file it was to replace; straight into a
    device or pipe; refused, and left alone, on anything else.

    Every write and the final flush to disk are checked: a full disk or a file
    size limit makes finish() fail rather than pass a short file for a whole
    one. Whatever was written is never thrown away: when the take cannot be
    completed or put in place, it is kept beside the target and the result
    names it. A take whose writing failed part way is kept as a WAV file of
    the whole sample frames written, its lengths set to theirs (one cut
    before its first whole frame holds none and is not kept, nor said to
    be); a whole take's lengths are set the same way before it is put in
    place, in an RF64 header wherever a RIFF one could not hold them.

    Used by one thread at a time (the recorder thread, or the offline renderer).
*/
class WavFileOutput
{
public:
    /** What the file holds, as the message of a file kept names it: a take
        of the recorder ("the take is kept as"), or the output of a render
        ("the render is kept as"). */
    enum class Kind
    {
        take,
        render
    };

    /** Opens the temporary file beside target and a writer of numChannels at
        sampleRate with bitsPerSample (16, 24, or 32 for floating point); see
        getOpenResult(). */
    WavFileOutput (const juce::File& target, double sampleRate, int numChannels, int bitsPerSample, Kind kind);

    /** Removes the temporary file unless finish() kept it or put it in place. */
    ~WavFileOutput();

    /** Whether the file could be opened, and why not. */
    const Status& getOpenResult() const noexcept { return openResult; }

    /** Appends numSamples of buffer from startSample; false once a write has
        failed (later writes then do nothing). */
    bool write (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    /** Completes the file, flushes it to disk and renames it over the target.
        On failure the target is untouched and the message says why and, when
        anything was kept, where it is (named as what it holds, its Kind),
        and whether it could not be ended. Call once. */
    Status finish();

    const juce::File& getTarget() const noexcept { return target; }

private:
    const juce::File target;
    const Kind kind;
    StreamedFileWriter output;
    std::unique_ptr<juce::AudioFormatWriter> writer; // writes into output
    Status openResult = Status::ok();
    bool failedWrite = false;

    JUCE_DECLARE_NON_COPYABLE (WavFileOutput)
};
