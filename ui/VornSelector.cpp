/*
 * Fills a pop-up menu from a list parameter, clearing and refilling it at construction and at
 * every change message. The layout is one of three, chosen by whether the list is a grouped string
 * list and by the flat flag.
 */
#include "ui/VornSelector.h"

#include "params/VornStringEnumParameter.h"

namespace
{
bool isGroupHeader (int id)
{
    // For example 2000 heads a group and 2001 belongs to it; 0 also counts as a header.
    return id % 1000 == 0;
}
} // namespace

VornSelector::VornSelector (VornEnumParameter& l, bool flatLayout)
    : list (l)
    , flat (flatLayout)
{
    list.addChangeListener (this);
    rebuild();
}

VornSelector::~VornSelector()
{
    list.removeChangeListener (this);
}

void VornSelector::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuild();
}

void VornSelector::rebuild()
{
    // Without clearing, each change message would append all items again.
    clear();
    auto* strings = dynamic_cast<VornStringEnumParameter*> (&list);
    const bool grouped = strings != nullptr && strings->isGrouped();
    const int count = list.getNumItems();

    if (!grouped)
    {
        // Plain lists tick nothing, unlike the flat grouped layout.
        for (int i = 0; i < count; ++i)
            addItem (list.getItemId (i), list.getItemText (i), true, false);
        return;
    }

    if (flat)
    {
        const int selected = list.getSelectedId();
        for (int i = 0; i < count; ++i)
        {
            const int id = list.getItemId (i);
            if (isGroupHeader (id))
                addItem (id, "-- " + list.getItemText (i) + " --", false, false);
            else
                addItem (id, list.getItemText (i), true, id == selected);
            addSeparator();
        }
        return;
    }

    juce::PopupMenu group;
    juce::String header;
    for (int i = 0; i < count; ++i)
    {
        const int id = list.getItemId (i);
        if (isGroupHeader (id))
        {
            // A header after the first item hands the group gathered so far to a sub-menu under
            // the previous header's text.
            if (i > 0)
                addSubMenu (header, group);
            group = {};
            header = list.getItemText (i);
        }
        else
        {
            group.addItem (id, list.getItemText (i));
            group.addSeparator();
        }
    }
    // The last group has no header after it to close it, so it is added here.
    if (count > 0)
    {
        addSubMenu (header, group);
        addSeparator();
    }
}
