#include "platform/AppFolders.h"

#include <mutex>

namespace
{
juce::String environment (const char* name)
{
    if (const char* value = std::getenv (name))
        return juce::String::fromUTF8 (value);
    return {};
}

juce::File absoluteOrEmpty (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

/** $CORNAVOX_HOME as a folder, or an empty File when it is not set. A relative
    value is taken from the working directory, as a command-line program takes
    its arguments, and only once: the folder it first gave stays while the
    value does, so that a later change of the working directory cannot move
    the library. */
juce::File cornavoxHome()
{
    const auto value = environment ("CORNAVOX_HOME");
    if (value.isEmpty() || juce::File::isAbsolutePath (value))
        return absoluteOrEmpty (value);

    static std::mutex lock;
    static juce::String resolvedValue;
    static juce::File resolved;
    const std::lock_guard<std::mutex> hold (lock);
    if (value != resolvedValue)
    {
        resolvedValue = value;
        resolved = juce::File::getCurrentWorkingDirectory().getChildFile (value);
    }
    return resolved;
}
} // namespace

juce::File AppFolders::getProgramFilesFolder()
{
    auto home = cornavoxHome();
    if (home != juce::File())
        return home;

    // The base-directory rules have a relative XDG_DATA_HOME ignored.
    auto dataHome = absoluteOrEmpty (environment ("XDG_DATA_HOME"));
    if (dataHome != juce::File())
        return dataHome;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
}

juce::File AppFolders::getLibraryFolder()
{
    return getProgramFilesFolder().getChildFile ("Cornavox").getChildFile ("Library");
}

juce::File AppFolders::getLocalFolder()
{
    return getLibraryFolder().getChildFile ("local");
}

juce::File AppFolders::getTemporaryFolder()
{
    auto home = cornavoxHome();
    if (home != juce::File())
        return home.getChildFile ("tmp");
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}
