#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

/** Makes a folder with every missing folder above it, as "mkdir -p" does,
    beside other processes that may be making the same folders at the same
    moment (two Cornavox windows started together on a first run): a folder
    that stands once its own attempt returns is made, whoever made it.

    Whatever else stands in the way (a file, a named pipe, a symbolic link to
    nothing or in too long a chain, at the folder or above it) fails with a message
    naming it and what it is; nothing is removed or replaced.
*/
struct FolderMaker
{
    /** CT: makes folder; the message says "PATH cannot be made: ..." and why. */
    static Status make (const juce::File& folder);
};
