#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

/** Hands a document, a folder or a link to the system's opener without
    waiting for it: xdg-open with an argument list, never through a shell, so
    a path or an address can only ever be the one thing opened (the framework's
    own opener builds a shell command line from it and runs an executable file
    directly). Nothing is ever executed here. Tests and headless runs install
    an opener of their own so that no viewer appears. Message thread.
*/
class DocumentViewer
{
public:
    struct Opener
    {
        virtual ~Opener() = default;

        /** Starts the opener program with arguments ("xdg-open", then what to
            open); fails when no program could be asked. */
        virtual Status launch (const juce::StringArray& arguments) = 0;
    };

    /** Installs an opener (not owned) or, with nullptr, returns to the system's. */
    static void setOpener (Opener* opener);

    /** Opens file with the current opener; fails without asking anyone when
        the file does not exist. */
    static Status open (const juce::File& file);

    /** Opens folder in the system's file browser; fails without asking anyone
        when it is not an existing folder. */
    static Status openFolder (const juce::File& folder);

    /** Opens a "mailto:" or "https:" address (scheme in any letter case) in
        the system's handler; any other address, or one holding a blank or a
        control character, fails without asking anyone. */
    static Status openLink (const juce::String& address);

    /** Opens file only when it is a regular file that no one may execute and
        that lies, symbolic links resolved, inside folder: a document that the
        user's files could otherwise replace by a program or point elsewhere. */
    static Status openDocumentInside (const juce::File& file, const juce::File& folder);
};
