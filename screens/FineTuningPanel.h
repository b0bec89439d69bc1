#pragma once

#include "screens/SoundScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VnMainFrame;
class VornKeyboard;
class VornParameterManager;
class VornTextButton;

/** Screen 5, fine tuning: the sound of the chanter and of each drone in
    detail. For the chanter: its type, the hand side, and for the note picked
    on the note keyboard its gain, tuning and sample; for each drone: on/off,
    gain, pan, tuning, detune, note and sample. "IMPORT TUNING" opens the
    preset chooser to copy another preset's voice settings (mode 1).

    A fixed layout of parameter-bound widgets over drawings of the instrument,
    which are fitted into their places once, at construction, into one
    picture that paint draws unscaled. Message thread only.
*/
class FineTuningPanel : public SoundScreen
{
public:
    static constexpr int numChildren = 48;

    /** The screen on the engine's manager; mainFrame opens the preset chooser. */
    FineTuningPanel (VornParameterManager& manager, VnMainFrame& mainFrame);
    ~FineTuningPanel() override;

    VornKeyboard& getKeyboard() const noexcept { return *keyboard; }

    /** "IMPORT TUNING" opens the preset chooser in mode 1; nothing else. */
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override { paintBackground (g); }

private:
    void addChildren (VornParameterManager& manager);
    static void composeDrawings (juce::Graphics& g);

    VnMainFrame& mainFrame;
    VornKeyboard* keyboard = nullptr;
    VornTextButton* importButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FineTuningPanel)
};
