/*
 * Keeps tab names translated. Each tab's untranslated label is stored at its tab's index, and
 * every language change re-translates all tabs from that list.
 */
#include "ui/VornTabGroup.h"

#include "params/Translation.h"

VornTabGroup::VornTabGroup()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtBottom)
{
    // Labels start as whatever tab names exist at construction.
    tabLabels = getTabNames();
    updateTabNames();
}

VornTabGroup::~VornTabGroup() = default;

void VornTabGroup::addTranslatedTab (const juce::String& label, juce::Colour tabColour, juce::Component* content)
{
    // The tab takes ownership of content.
    addTab (Translation::translate (label), tabColour, content, true);
    tabLabels.add (label);
    updateTabNames();
}

void VornTabGroup::updateTabNames()
{
    for (int i = 0; i < getNumTabs(); ++i)
        setTabName (i, Translation::translate (tabLabels[i]));
}

void VornTabGroup::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (TranslationFollower::isSource (source))
        updateTabNames();
}
