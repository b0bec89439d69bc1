#pragma once

#include <juce_core/juce_core.h>

/** The user manuals this build carries (one PDF per language, typeset from
    resources/manuals), and their installation into a library. */
struct ManualInstaller
{
    /** Writes each manual as <library>/manuals/<its file name> where nothing
        of that name exists yet: a file the user put there, even an empty one,
        is never replaced. The names written are added to installed. */
    static juce::Result install (const juce::File& libraryFolder, juce::StringArray& installed);
};
