#include "platform/UnreadableFileKeeper.h"

UnreadableFileKeeper::UnreadableFileKeeper (juce::String nameOfCopy)
    : copyName (std::move (nameOfCopy))
{
}

juce::Result UnreadableFileKeeper::keepBeforeReplacing (const juce::File& file)
{
    if (unreadable && file.existsAsFile())
    {
        auto copy = file.getSiblingFile (copyName);
        if (copy.exists())
            copy = copy.getNonexistentSibling (false);
        if (!file.copyFileTo (copy))
            return juce::Result::fail ("Could not keep a copy of the unreadable " + file.getFullPathName() + " as "
                                       + copy.getFileName() + "; it was not replaced");
    }
    unreadable = false;
    return juce::Result::ok();
}
