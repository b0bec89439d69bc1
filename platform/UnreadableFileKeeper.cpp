#include "platform/UnreadableFileKeeper.h"

#include "platform/SafeFileWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
juce::String lastError()
{
    return juce::String::fromUTF8 (std::strerror (errno));
}

/** The name of the numbered variant of name, as the framework numbers a
    file beside one that is taken ("copy2.xml"). */
juce::String numbered (const juce::String& name, int number)
{
    const int dot = name.lastIndexOfChar ('.');
    const auto stem = dot > 0 ? name.substring (0, dot) : name;
    const auto extension = dot > 0 ? name.substring (dot) : juce::String();
    return stem + (juce::CharacterFunctions::isDigit (stem.getLastCharacter()) ? "_" : "") + juce::String (number)
        + extension;
}

/** Everything left to read from in, written into out; empty, or why not. */
juce::String copyAll (int in, int out)
{
    char buffer[64 * 1024];
    for (;;)
    {
        const auto n = ::read (in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? juce::String ("it could not be read whole") : juce::String();
        if (auto why = SafeFileWriter::writeWhole (out, buffer, static_cast<size_t> (n)); why.isNotEmpty())
            return why;
    }
}

/** Copies a regular file's bytes to copy, or moves a link that leads to no
    regular file aside as it is (its target untouched), each through the
    folder they lie in. */
juce::Result keepAside (const FilePlace& file, const FilePlace& copy, const SafeFileWriter::Target& found)
{
    if (found.kind != SafeFileWriter::Target::Kind::regular)
    {
        if (!found.link)
            return juce::Result::fail ("it is " + found.problem);
        const auto folder = file.openFolder (false);
        const auto name = copy.getFile().getFileName().toStdString();
        if (!folder.isOpen())
            return juce::Result::fail (folder.problem);
        if (::renameat (folder.descriptor, folder.name.c_str(), folder.descriptor, name.c_str()) != 0)
            return juce::Result::fail (lastError());
        return juce::Result::ok();
    }

    juce::String error;
    const int in = file.openForReading (error);
    if (in < 0)
        return juce::Result::fail (error);
    auto result = SafeFileWriter::write (copy, [in] (int out) { return copyAll (in, out); });
    ::close (in);
    return result;
}
} // namespace

UnreadableFileKeeper::UnreadableFileKeeper (juce::String nameOfCopy)
    : copyName (std::move (nameOfCopy))
{
}

juce::Result UnreadableFileKeeper::keepBeforeReplacing (const FilePlace& place)
{
    if (!unreadable)
        return juce::Result::ok();

    using Kind = SafeFileWriter::Target::Kind;
    const auto found = SafeFileWriter::examine (place);
    if (!found.folder && found.kind != Kind::missing)
    {
        // A name of its own, beside it: nothing already there is replaced.
        auto copy = place.getSibling (copyName);
        for (int number = 2; copy.standsThere(); ++number)
            copy = place.getSibling (numbered (copyName, number));
        if (auto kept = keepAside (place, copy, found); kept.failed())
            return juce::Result::fail ("Could not keep a copy of the unreadable " + place.getFile().getFullPathName()
                                       + " as " + copy.getFile().getFileName() + " (" + kept.getErrorMessage()
                                       + "); it was not replaced");
    }
    unreadable = false;
    return juce::Result::ok();
}
