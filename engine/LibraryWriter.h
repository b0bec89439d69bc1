#pragma once

#include "base/Message.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

/** Builds a sound library from files made in memory, and writes it as a folder
    or as a ZIP archive (".VNL", or an archive stored in the program).

    Used by the tools that make libraries and by instrument saving; it depends on
    nothing else of the engine, so the build-time archive builder compiles it too.
*/
class LibraryWriter
{
public:
    /** How a sample is stored. */
    struct AudioFormat
    {
        int bitsPerSample = 16; ///< 8, 16, 24, or 32 (32 is floating point in WAV files)
    };

    /** Adds a file; names may hold a folder part ("drones/Tenor.wav"). */
    void addFile (const juce::String& name, juce::MemoryBlock bytes);

    /** Adds an XML document as the program writes them (see xmlDocumentBytes). */
    void addXml (const juce::String& name, const juce::XmlElement& document, int lineWrapLength = 60);

    /** Adds a sample; a name ending with "aiff" makes an AIFF file, others WAV. */
    void addAudio (const juce::String& name, const juce::AudioBuffer<float>& audio, double sampleRate,
                   AudioFormat format);

    /** Writes every file below folder, each through a temporary file. */
    Status writeToFolder (const juce::File& folder) const;

    /** The files as a ZIP archive, with a fixed time stamp so the same files give
        the same bytes. */
    juce::MemoryBlock createArchive() const;

    /** Writes createArchive() to file, through a temporary file. */
    Status writeArchive (const juce::File& file) const;

    /** An XML document as the program writes it: UTF-8 with the XML declaration,
        CR LF line ends, lines wrapped at lineWrapLength (0: none), then one zero byte. */
    static juce::MemoryBlock xmlDocumentBytes (const juce::XmlElement& document, int lineWrapLength);

    /** A WAV (or, with aiff true, AIFF) file of audio. Empty when the format is not
        supported. */
    static juce::MemoryBlock audioFileBytes (const juce::AudioBuffer<float>& audio, double sampleRate,
                                             AudioFormat format, bool aiff);

private:
    std::vector<std::pair<juce::String, juce::MemoryBlock>> files;
};
