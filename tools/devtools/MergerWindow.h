#pragma once

#include "tools/devtools/MergerComponent.h"

/** The sound editor's window, "Cornavox - Sound Editor", holding a
    MergerComponent as its content. Its close button only hides it: whoever
    built it shows it again (the developer program quits when it hides).
    Made off the desktop (onScreen false), it needs no display: its content
    lays out and paints as on screen, for a snapshot. */
class MergerWindow : public juce::DocumentWindow
{
public:
    MergerWindow (VornSource& engine, bool onScreen);

    MergerComponent& getEditor() noexcept { return *editor; }

    /** Hides the window; it is not deleted. */
    void closeButtonPressed() override;

private:
    MergerComponent* editor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MergerWindow)
};
