#pragma once

#include "screens/FirstRunPage.h"

class VornParameterManager;

/** The first-run page shown after the MIDI chanter was chosen: the default
    chanter type and fingering (MIDI_CHANTER_TYPE_DEFAULT), whether each
    instrument's own scale may be played (MIDI_CHANTER_MODE_MGT_ON, a button
    and its lamp), a few lines explaining both, and continue, which hides the
    page and uncovers the knob tutorial. Every choice takes effect through its
    parameter at once.

    1024 x 612 at the frame's (0, 0), in front of every other overlay; hidden
    until the setup page shows it. Message thread only.
*/
class InitChanterPanel final : public FirstRunPage
{
public:
    static constexpr int width = 1024, height = 612;

    /** Builds the page, hidden. */
    explicit InitChanterPanel (VornParameterManager& manager);
    ~InitChanterPanel() override;

    juce::Button& getContinueButton() const noexcept { return *continueButton; }

    void buttonClicked (juce::Button* button) override;

private:
    juce::Button* continueButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitChanterPanel)
};
