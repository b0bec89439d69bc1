#pragma once

#include "screens/ScreenWidgets.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VornParameterManager;

/** The MIDI chanter and keyboard tab of the MIDI screen: what the MIDI
    chanter (on/off, channel, default chanter type, scale modification, the
    note of B-flat 3 and its learning) and a MIDI keyboard (on/off, channel,
    transposition) are set to, and what both share (drones with the chanter,
    velocity, staccato, the stop delay).

    Only bound widgets: every change is applied and saved by the owner of the
    parameter concerned; the tab keeps no state and no reference to the
    manager. Message thread only.
*/
class MIDIControllerPanel : public juce::Component, public juce::Slider::Listener, public juce::Button::Listener
{
public:
    static constexpr int numChildren = 37;

    explicit MIDIControllerPanel (VornParameterManager& manager);
    ~MIDIControllerPanel() override;

    /** Child number (1 to 37, the order of creation and stacking). */
    juce::Component& getChild (int number) const { return children[number - 1]; }

    void buttonClicked (juce::Button*) override { }
    void sliderValueChanged (juce::Slider*) override { }
    void resized() override;

private:
    ScreenChildren children { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIControllerPanel)
};
