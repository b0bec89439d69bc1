#include "platform/AppFolders.h"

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
} // namespace

juce::File AppFolders::getProgramFilesFolder()
{
    auto home = absoluteOrEmpty (environment ("CORNAVOX_HOME"));
    if (home != juce::File())
        return home;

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
    auto home = absoluteOrEmpty (environment ("CORNAVOX_HOME"));
    if (home != juce::File())
        return home.getChildFile ("tmp");
    return juce::File::getSpecialLocation (juce::File::tempDirectory);
}
