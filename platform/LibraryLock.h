#pragma once

#include <juce_core/juce_core.h>

/** Holds a library folder for one process at a time, so that two Cornavox
    windows on one library, or a window and a command of cornavox-offline,
    never write their own copies of a shared file (the preset list, the
    configuration, the preferences, the device settings) over what the other
    saved.

    The hold is an advisory lock on the folder itself, taken without waiting:
    the system drops it when the process ends, however it ends, so a killed
    Cornavox leaves nothing stale behind, and nothing is added to the library.
    Programs that start from the process (the typesetter, the file opener, the
    page process of the what's-new page) do not inherit it.
*/
class LibraryLock
{
public:
    enum class Outcome
    {
        held, ///< this process holds the folder until this object goes
        heldElsewhere, ///< another process holds it
        unavailable ///< the folder could not be made, opened or locked (getProblem says why)
    };

    /** CT: tries to hold folder, making it first (with the folders above it)
        when it is missing, beside another process making the same ones. */
    explicit LibraryLock (const juce::File& folder);
    /** Lets the folder go. */
    ~LibraryLock();

    Outcome getOutcome() const noexcept { return outcome; }

    /** Why the folder is unavailable; empty otherwise. */
    const juce::String& getProblem() const noexcept { return problem; }

private:
    int descriptor = -1;
    Outcome outcome = Outcome::unavailable;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE (LibraryLock)
};
