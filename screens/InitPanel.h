#pragma once

#include "screens/FirstRunPage.h"

class VnMainFrame;
class VornBoolParameter;
class VornParameterManager;
class VornSource;

/** The first page of a new installation: the interface language, the note
    names, touch-screen mode, and the main MIDI device (a MIDI chanter or a
    MIDI keyboard, one picture each, the chosen one tinted).

    Language, notation and touch-screen mode take effect at once through their
    parameters. Continue ends the first-run setup for good (NEED_INIT false),
    hides the page, shows the chanter page when the chanter was chosen, and
    sets MIDI_CHANTER_ON and MIDI_KEYBOARD_ON from the choice; the knob
    tutorial lies beneath.

    1018 x 620 at the frame's (0, 0); the frame shows it at start-up while
    NEED_INIT is true. Message thread only.
*/
class InitPanel final : public FirstRunPage
{
public:
    static constexpr int width = 1018, height = 620;

    enum Device
    {
        midiChanter = 1,
        midiKeyboard = 2
    };

    InitPanel (VornParameterManager& manager, VornSource& engine, VnMainFrame& frame);
    ~InitPanel() override;

    /** The device chosen: 1 MIDI chanter (at construction), 2 MIDI keyboard. */
    int getDeviceChoice() const noexcept { return deviceChoice; }

    juce::Button& getChanterButton() const noexcept { return *chanterButton; }
    juce::Button& getKeyboardButton() const noexcept { return *keyboardButton; }
    juce::Button& getContinueButton() const noexcept { return *continueButton; }

    void buttonClicked (juce::Button* button) override;

private:
    void choose (int device);

    VnMainFrame& frame;
    VornSource& engine; // kept for the pages that follow; unused here
    VornBoolParameter* needInit = nullptr;
    int deviceChoice = midiChanter;
    juce::Button *chanterButton = nullptr, *keyboardButton = nullptr, *continueButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InitPanel)
};
