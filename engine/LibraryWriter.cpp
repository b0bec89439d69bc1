/*
 * Collects named files in memory, in the order added, and writes them either one by one below a
 * folder or as one ZIP archive; XML and audio are first made into file bytes.
 */
#include "engine/LibraryWriter.h"

#include "platform/SafeFileWriter.h"

void LibraryWriter::addFile (const juce::String& name, juce::MemoryBlock bytes)
{
    files.emplace_back (name, std::move (bytes));
}

void LibraryWriter::addXml (const juce::String& name, const juce::XmlElement& document, int lineWrapLength)
{
    addFile (name, xmlDocumentBytes (document, lineWrapLength));
}

void LibraryWriter::addAudio (const juce::String& name, const juce::AudioBuffer<float>& audio, double sampleRate,
                              AudioFormat format)
{
    // Only the ending decides the format: "Tenor.AIFF" becomes AIFF, while "Tenor.aif" becomes
    // WAV.
    addFile (name, audioFileBytes (audio, sampleRate, format, name.endsWithIgnoreCase ("aiff")));
}

Status LibraryWriter::writeToFolder (const juce::File& folder) const
{
    for (auto& [name, bytes] : files)
    {
        // Stops at the first failure; files already written stay on disk.
        auto result = SafeFileWriter::write (folder.getChildFile (name), bytes);
        if (result.failed())
            return result;
    }
    return Status::ok();
}

juce::MemoryBlock LibraryWriter::createArchive() const
{
    const juce::Time stamp (2024, 0, 1, 12, 0, 0, 0, true);
    juce::ZipFile::Builder builder;
    for (auto& [name, bytes] : files)
        builder.addEntry (new juce::MemoryInputStream (bytes, true), 9, name, stamp);

    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

Status LibraryWriter::writeArchive (const juce::File& file) const
{
    return SafeFileWriter::write (file, createArchive());
}

juce::MemoryBlock LibraryWriter::xmlDocumentBytes (const juce::XmlElement& document, int lineWrapLength)
{
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\r\n";
    // Zero or less becomes 1 << 30, longer than any line, so nothing wraps.
    format.lineWrapLength = lineWrapLength > 0 ? lineWrapLength : 1 << 30;

    juce::MemoryOutputStream out;
    document.writeTo (out, format);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock LibraryWriter::audioFileBytes (const juce::AudioBuffer<float>& audio, double sampleRate,
                                                 AudioFormat format, bool aiff)
{
    std::unique_ptr<juce::AudioFormat> fileFormat;
    if (aiff)
        fileFormat = std::make_unique<juce::AiffAudioFormat>();
    else
        fileFormat = std::make_unique<juce::WavAudioFormat>();

    juce::MemoryBlock bytes;
    {
        // The inner scope destroys the writer, which finishes the file, before the block is
        // returned.
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (fileFormat->createWriterFor (
            stream, sampleRate, static_cast<unsigned int> (audio.getNumChannels()), format.bitsPerSample, {}, 0));
        if (writer == nullptr)
        {
            // On failure the format did not take the stream, so it is deleted here; the empty
            // block signals the unsupported format.
            delete stream;
            return {};
        }
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    return bytes;
}
