#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

/** A screen's children with the constant bounds its layout gives them, in the
    order they were made (back to front), owned until the screen goes.
    Message thread only. */
class PlacedChildren
{
public:
    /** Makes child a visible child of parent in front of those added before;
        place() gives it bounds. */
    template <typename Widget>
    Widget& add (juce::Component& parent, std::unique_ptr<Widget> child, juce::Rectangle<int> bounds)
    {
        auto& widget = *child;
        parent.addAndMakeVisible (widget);
        children.push_back ({ std::move (child), bounds });
        return widget;
    }

    /** Every child to its bounds (a screen's resized). */
    void place();

    /** The first child of that component name, or nullptr. */
    juce::Component* find (const juce::String& componentName) const;

private:
    std::vector<std::pair<std::unique_ptr<juce::Component>, juce::Rectangle<int>>> children;
};
