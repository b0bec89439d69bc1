#pragma once

#include <juce_core/juce_core.h>

/** The what's-new pages of this version ("evolutions_en.html" and
    "evolutions_fr.html" with their style sheet "evolutions.css", embedded from
    resources/core/pages), written into the "local" folder of libraryFolder
    where they are missing. A file (or
    anything else) already there is the user's and is left as it is. Prints a
    line for each file written. */
juce::Result installWhatsNewPages (const juce::File& libraryFolder);
