#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Holds the place of a screen or overlay that is not built yet: empty,
    transparent and taking no clicks, at its place in the frame and in its
    order among the frame's children, so that the frame's visibility rules
    already hold. The real screen takes its place with the same size. */
class ScreenPlaceholder final : public juce::Component
{
public:
    /** A placeholder named name, width x height pixels. */
    ScreenPlaceholder (const juce::String& name, int width, int height);
};
