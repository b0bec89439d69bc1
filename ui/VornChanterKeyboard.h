#pragma once

#include "ui/NoteChanterComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VornBoolParameter;
class VornSlider;
class VornSource;

/** The chanter as a rising staircase of keys (NoteChanterComponent) in two
    staggered rows, with a small detune control beside the selected key.

    In MIDI chanter mode (the application-wide MIDI_CHANTER_ON on) the keys are
    the MIDI chanter's notes (the in list) and what each plays (the out list);
    a key whose MIDI note plays another note shows both names, "A\n>B".
    Otherwise the keys are the instrument's chanter notes (CHANTER_NOTE). In
    the second-voice view each key shows its note and, in brackets, the
    second voice's harmony note. Names are in the instrument's key, or in the
    MIDI chanter's key (shifted by L = MIDI_BB3_EQUIV minus the loaded
    chanter's B-flat 3) with the chanter tonality.

    The detune control is MIDI_CHANTER_DETUNE, or CHANTER_SECOND_DETUNE in the
    second-voice view; it shows only beside a selected key, only while
    MIDI_CHANTER_ALTERATION is on or the second-voice view is open, and only
    while its parameter is not hidden.

    The keys are made anew when the lists' items change, when the mode
    changes, when a view flag changes and on every resize; the layout follows
    the keyboard's size, and nothing is laid out before it has one.
    Message thread only; the manager and the engine must outlive it.
*/
class VornChanterKeyboard : public juce::Component, public juce::ChangeListener
{
public:
    /** The lists of inKey, outKey and secondKey in manager (the harmony screen
        gives MIDI_CHANTER_IN_NOTE, MIDI_CHANTER_OUT_NOTE and
        CHANTER_SECOND_NOTE); engine gives the chanter's B-flat 3 and the
        second voice's harmony. */
    VornChanterKeyboard (VornParameterManager& manager, const juce::String& inKey, const juce::String& outKey,
                         const juce::String& secondKey, VornSource& engine);
    ~VornChanterKeyboard() override;

    /** Deletes the keys and the detune controls and makes them again. */
    void rebuildKeys();

    /** Names in the MIDI chanter's key (true) or the instrument's; rebuilds. */
    void setChanterTonality (bool chanterKey);
    bool isChanterTonality() const noexcept { return chanterTonality; }

    /** The keys also show the second voice's notes; rebuilds. */
    void setSecondVoiceView (bool secondVoice);
    bool isSecondVoiceView() const noexcept { return secondVoiceView; }

    /** Makes keyIndex the selected key and puts the detune control beside it,
        shown when show is true and the rules above allow it. */
    void placeDetuneSliders (int keyIndex, bool show);

    /** The key the detune control stands beside, -1 before any. */
    int getSelectedKeyIndex() const noexcept { return selectedKeyIndex; }

    int getNumKeys() const noexcept { return keys.size(); }
    NoteChanterComponent* getKey (int index) const noexcept { return keys[index]; }
    /** The two detune controls (null before the first rebuild). */
    VornSlider* getScaleSlider() const noexcept { return scaleSlider.get(); }
    VornSlider* getSecondVoiceSlider() const noexcept { return secondVoiceSlider.get(); }

    /** The layout of the last rebuild: key pitch H, key width base W, key
        height base G, rise A and step per key S. */
    struct Layout
    {
        int pitch = 0, width = 0, height = 0, rise = 0, step = 0;
    };
    const Layout& getLayout() const noexcept { return layout; }

    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    class DetuneSlider;

    /** Shows or hides the two controls by the rules above, for the selected key. */
    void applyDetuneVisibility();
    juce::String keyText (int index, const VornNoteEnumParameter& idList, const VornNoteEnumParameter& outputList,
                          int shift) const;
    std::unique_ptr<VornSlider> makeDetuneSlider (const juce::String& name, const juce::String& key);

    VornParameterManager& manager;
    VornSource& engine;
    VornNoteEnumParameter& inList;
    VornNoteEnumParameter& outList;
    VornNoteEnumParameter& secondNoteList;
    VornBoolParameter& chanterOnParameter;
    VornNoteEnumParameter& chanterNoteList;
    VornNoteParameter& bb3Parameter;
    VornBoolParameter& alterationParameter;

    juce::OwnedArray<NoteChanterComponent> keys;
    std::unique_ptr<VornSlider> scaleSlider, secondVoiceSlider;
    int selectedKeyIndex = -1;
    bool slidersShown = false;
    bool secondVoiceView = false;
    bool chanterTonality = false;
    // Versions at the last rebuild, one per list.
    int inVersion = -1, outVersion = -1, secondVersion = -1, chanterNoteVersion = -1;
    Layout layout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornChanterKeyboard)
};
