#include "platform/UnreadableFileKeeper.h"

#include "platform/SafeFileWriter.h"

#include "OwnMessageBuilders.h"

#include <unistd.h>

namespace
{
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

/** Copies a regular file aside (its bytes, its mode and group), or moves a
    link that leads to no regular file aside as it is (its target
    untouched), each through the folder they lie in, to the first name of
    nameOf where nothing stands. */
Status keepAside (const FilePlace& file, const SafeFileWriter::Target& found, const SafeFileWriter::NameOf& nameOf)
{
    if (found.kind != SafeFileWriter::Target::Kind::regular)
    {
        if (!found.link)
            return Status::fail (Messages::itIs (found.problem));
        return SafeFileWriter::moveBeside (file, nameOf);
    }

    Message error;
    const int in = file.openForReading (error);
    if (in < 0)
        return Status::fail (error);
    auto result = SafeFileWriter::copyBeside (file, in, nameOf);
    ::close (in);
    return result;
}
} // namespace

UnreadableFileKeeper::UnreadableFileKeeper (juce::String nameOfCopy)
    : copyName (std::move (nameOfCopy))
{
}

Status UnreadableFileKeeper::keepBeforeReplacing (const FilePlace& place)
{
    if (!unreadable)
        return Status::ok();

    using Kind = SafeFileWriter::Target::Kind;
    const auto found = SafeFileWriter::examine (place);
    if (!found.folder && found.kind != Kind::missing)
    {
        // A name of its own, beside it: nothing there, even what is put
        // there while the copy is made, is replaced.
        const auto nameOf = [this] (int number) { return number == 1 ? copyName : numbered (copyName, number); };
        if (auto kept = keepAside (place, found, nameOf); kept.failed())
            return Status::fail (
                Messages::copyNotKept (place.getFile().getFullPathName(), copyName, kept.getMessage()));
    }
    unreadable = false;
    return Status::ok();
}
