#pragma once

#include <juce_core/juce_core.h>

/** Opens a finished document (a typeset tune) in the system's viewer without
    waiting for it. The file is handed over as one argument, never through a
    shell. Tests and headless runs install an opener of their own so that no
    viewer appears. Message thread.
*/
class DocumentViewer
{
public:
    struct Opener
    {
        virtual ~Opener() = default;

        /** Asks for file to be shown; fails when no viewer could be asked. */
        virtual juce::Result open (const juce::File& file) = 0;
    };

    /** Installs an opener (not owned) or, with nullptr, returns to the system's. */
    static void setOpener (Opener* opener);

    /** Opens file with the current opener; fails without asking anyone when
        the file does not exist. */
    static juce::Result open (const juce::File& file);
};
