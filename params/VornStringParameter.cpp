/*
 * Stores a text value under a spin lock so that getValue and setValue can run on any thread, with
 * change reporting done after the lock is released.
 */
#include "params/VornStringParameter.h"

VornStringParameter::VornStringParameter (const juce::String& k, const juce::String& l, const juce::String& g,
                                          const juce::String& defaultText)
    : VornParameter (k, l, g)
    , value (defaultText)
{
    type = stringType;
}

juce::String VornStringParameter::getValue() const
{
    const juce::SpinLock::ScopedLockType lock (textLock);
    return value;
}

void VornStringParameter::setValue (const juce::String& newText, bool quiet, bool force)
{
    {
        const juce::SpinLock::ScopedLockType lock (textLock);
        if (value == newText && !force)
            return;
        value = newText;
    }
    // Called outside the lock, so code it triggers can call getValue without waiting on the
    // non-recursive textLock.
    reportChange (quiet);
}
