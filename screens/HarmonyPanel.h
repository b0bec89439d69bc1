#pragma once

#include "screens/SoundScreen.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class VornChanterKeyboard;
class VornParameterManager;
class VornSource;
class VornTextButton;

/** Screen 1, harmony: how the instrument sounds as a whole. The three drones
    (on/off, tuning, note, gain, detune) and the chanter keyboard show in every
    view; three switchable views hold the first voice (reference A, key,
    chanter mode, scale modification), the second voice (harmony table, volume,
    on/off), and vibrato and fingering (pitch-bend emphasis, pitch bend and
    glissando on/off, MIDI chanter type). Two key tabs name the chanter's
    notes in the instrument's key or the MIDI chanter's.

    A fixed layout of parameter-bound widgets over a background composed once
    per scale from the instrument drawings; paint fills the panel shape of the
    open view and copies that one picture. The screen's own state is only what
    its tabs show. Message thread only.
*/
class HarmonyPanel : public SoundScreen
{
public:
    static constexpr int numChildren = 67;

    HarmonyPanel (VornParameterManager& manager, VornSource& engine);
    ~HarmonyPanel() override;

    /** Opens view 0 (first voice), 1 (second voice) or 2 (vibrato and
        fingering): its widgets show (bound buttons and combo boxes only while
        their parameters are not hidden), the others hide, and the keyboard
        shows second-voice notes in view 1. Another number hides every view. */
    void setView (int view);

    /** Names the keyboard's notes in the MIDI chanter's key (true) or the
        instrument's (false). */
    void setChanterTonality (bool chanterKey);

    VornChanterKeyboard& getKeyboard() const noexcept { return *keyboard; }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;

private:
    void addChildren (VornParameterManager& manager, VornSource& engine);
    void buildOutlines();
    void composeDrawings (juce::Graphics& g) const;
    juce::Component& inView (int view, juce::Component& widget);

    juce::Path firstVoiceOutline, vibratoOutline;
    std::array<std::vector<juce::Component*>, 3> viewWidgets;
    VornChanterKeyboard* keyboard = nullptr;
    std::array<VornTextButton*, 3> viewTabs {};
    VornTextButton* chanterKeyTab = nullptr;
    VornTextButton* instrumentKeyTab = nullptr;
    juce::Component* secondVoicePanel = nullptr; // "groupHarmony_st2", shown in view 1
    juce::Component* vibratoPanel = nullptr; // "groupChanter_st2", shown in view 2

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HarmonyPanel)
};
