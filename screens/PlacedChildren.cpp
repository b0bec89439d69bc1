/*
 * Gives PlacedChildren' stored children their fixed bounds, and finds one by its component name.
 */
#include "screens/PlacedChildren.h"

void PlacedChildren::place()
{
    for (auto& [child, bounds] : children)
        child->setBounds (bounds);
}

juce::Component* PlacedChildren::find (const juce::String& componentName) const
{
    for (auto& [child, bounds] : children)
        if (child->getName() == componentName)
            return child.get();
    return nullptr;
}
