#pragma once

#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A tabbed component with its tabs at the bottom, whose tab names are
    translation labels, translated again after every change of language.
    Tabs removed through removeTab keep the labels list as it is, so the names
    of the remaining first tabs stay right. */
class VornTabGroup : public juce::TabbedComponent, public juce::ChangeListener
{
public:
    VornTabGroup();
    ~VornTabGroup() override;

    /** Appends a tab owning content, named by the translation of label. */
    void addTranslatedTab (const juce::String& label, juce::Colour tabColour, juce::Component* content);

    /** Tab i := the translation of label i (of "" when there is none). */
    void updateTabNames();

    const juce::StringArray& getTabLabels() const noexcept { return tabLabels; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::StringArray tabLabels;
    TranslationFollower translation { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornTabGroup)
};
