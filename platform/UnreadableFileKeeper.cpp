#include "platform/UnreadableFileKeeper.h"

#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamedFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
/** Copies a regular file's bytes to copy, or moves a link that leads to no
    regular file aside as it is (its target untouched). */
juce::Result keepAside (const juce::File& file, const juce::File& copy)
{
    const auto found = SafeFileWriter::examine (file);
    if (found.kind != SafeFileWriter::Target::Kind::regular)
    {
        if (!file.isSymbolicLink())
            return juce::Result::fail ("it is " + found.problem);
        if (std::rename (file.getFullPathName().toRawUTF8(), copy.getFullPathName().toRawUTF8()) != 0)
            return juce::Result::fail (juce::String::fromUTF8 (std::strerror (errno)));
        return juce::Result::ok();
    }

    juce::String error;
    auto in = RegularFile::openForReading (file, error);
    if (in == nullptr)
        return juce::Result::fail (error);

    StreamedFileWriter writer (copy);
    auto out = writer.open (error);
    if (out == nullptr)
        return juce::Result::fail (error);
    const bool copied = out->writeFromInputStream (*in, -1) == in->getTotalLength();
    out.reset();
    if (!copied)
        return juce::Result::fail ("it could not be read whole"); // the partial copy goes with the writer
    return writer.commit();
}
} // namespace

UnreadableFileKeeper::UnreadableFileKeeper (juce::String nameOfCopy)
    : copyName (std::move (nameOfCopy))
{
}

juce::Result UnreadableFileKeeper::keepBeforeReplacing (const juce::File& file)
{
    if (unreadable && !file.isDirectory() && (file.exists() || file.isSymbolicLink()))
    {
        auto copy = file.getSiblingFile (copyName);
        if (copy.exists() || copy.isSymbolicLink())
            copy = copy.getNonexistentSibling (false);
        if (auto kept = keepAside (file, copy); kept.failed())
            return juce::Result::fail ("Could not keep a copy of the unreadable " + file.getFullPathName() + " as "
                                       + copy.getFileName() + " (" + kept.getErrorMessage() + "); it was not replaced");
    }
    unreadable = false;
    return juce::Result::ok();
}
