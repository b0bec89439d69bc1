/*
 * Builds a placeholder that is see-through and lets every click pass beneath.
 */
#include "screens/ScreenPlaceholder.h"

ScreenPlaceholder::ScreenPlaceholder (const juce::String& name, int width, int height)
    : juce::Component (name)
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setSize (width, height);
}
