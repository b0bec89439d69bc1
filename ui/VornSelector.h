#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VornEnumParameter;

/** A pop-up menu of a list parameter's items, rebuilt at every change message
    of the list.

    A list that is not grouped gives one entry per item. In a grouped string
    list (ids that are multiples of 1000 head their groups) the flat layout
    shows each header as a disabled "-- text --" entry followed by its members,
    the selected one ticked; otherwise each group becomes a sub-menu under its
    header's text. The caller shows it with the pop-up menu's own operations
    and selects the chosen id itself. Message thread only; the list must
    outlive the selector.
*/
class VornSelector : public juce::PopupMenu, public juce::ChangeListener
{
public:
    VornSelector (VornEnumParameter& list, bool flatLayout);
    ~VornSelector() override;

    bool isFlatLayout() const noexcept { return flat; }

    /** Rebuilds the menu from the list (any source). */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void rebuild();

    VornEnumParameter& list;
    const bool flat;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornSelector)
};
