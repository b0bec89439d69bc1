#pragma once

#include "base/Message.h"
#include "platform/FilePlace.h"

#include <juce_core/juce_core.h>

/** Keeps a file of the user's that could not be read from being silently
    replaced: once it is marked unreadable, the next write of it first copies it
    aside, under a name of its own beside it, so whatever it held can still be
    recovered by hand.
*/
class UnreadableFileKeeper
{
public:
    /** copyName: the file name of the copy beside the file (a numbered variant
        when that name is taken). */
    explicit UnreadableFileKeeper (juce::String copyName);

    /** CT: the file could not be read; it is copied aside before it is next replaced. */
    void markUnreadable() noexcept { unreadable = true; }
    bool isMarked() const noexcept { return unreadable; }

    /** CT: call before replacing the file at place. When marked and the file
        exists, copies it aside (through the place's folder, as a write at the
        place goes, with the file's permission bits, group and access list);
        a symbolic link that leads to no regular file (nothing, a pipe, a
        device) is itself moved aside, its target untouched. Either goes to
        copyName, or the next numbered name where that is taken, and never
        replaces anything, even a file put there while the copy is made. The
        mark is cleared once the copy is made or the file has gone. A failed
        copy (a pipe or device standing there itself, say) keeps the mark
        and fails: the caller must then leave the file as it is. */
    Status keepBeforeReplacing (const FilePlace& place);

private:
    const juce::String copyName;
    bool unreadable = false;
};
