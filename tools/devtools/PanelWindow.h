#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A developer program's window around one panel, sized to it. Like the
    sound editor's window, its close button only hides it, and made off the
    desktop (onScreen false) it needs no display. */
class PanelWindow : public juce::DocumentWindow
{
public:
    PanelWindow (const juce::String& title, std::unique_ptr<juce::Component> panel, bool onScreen);

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelWindow)
};
