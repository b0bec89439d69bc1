#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VornParameterManager;
class VornPianoComponent;
class VornSource;

/** Screen 8, the piano: one on-screen piano spanning the loaded chanter's
    notes (CHANTER_NOTE) and playing into the engine's on-screen keyboard
    state, so the chanter can be played with the mouse or a touch screen.

    1024 x 494; the piano gets (0, 16, 1024, 478) as its area and centres
    itself in the screen at the width its keys need. The screen paints
    nothing: the frame's background shows through. Message thread only.
*/
class KeyboardPanel : public juce::Component
{
public:
    KeyboardPanel (VornParameterManager& manager, VornSource& engine);
    ~KeyboardPanel() override;

    VornPianoComponent& getPiano() const noexcept { return *piano; }

    void resized() override;

private:
    std::unique_ptr<VornPianoComponent> piano;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardPanel)
};
