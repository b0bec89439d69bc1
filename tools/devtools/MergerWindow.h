#pragma once

#include "tools/devtools/MergerComponent.h"

/** The sound editor's window, "Cornavox - Sound Editor", holding a
    MergerComponent as its content. Its close button only hides it: whoever
    built it shows it again (the developer program quits when it hides). */
class MergerWindow : public juce::DocumentWindow
{
public:
    explicit MergerWindow (VornSource& engine);

    MergerComponent& getEditor() noexcept { return *editor; }

    /** Hides the window; it is not deleted. */
    void closeButtonPressed() override;

private:
    MergerComponent* editor = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MergerWindow)
};
