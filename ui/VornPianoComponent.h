#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

class VornNoteEnumParameter;
class VornParameter;
class VornParameterManager;

/** The on-screen piano: JUCE's keyboard playing on MIDI channel 16 into a
    keyboard state (the engine's on-screen keyboard), showing exactly the span
    of a note list, from the white key at or below its lowest note to the white
    key at or above its highest.

    The first bounds with a positive width that a parent gives the piano become
    its area for good: the keys share that width, at most 80 pixels each (at
    least 1), and the piano centres itself in its parent at the width the keys
    need and the area's height. The span follows the list's items through its
    version; an empty list leaves the span and the size as they were. The C
    keys carry their names in the current notation and follow a change of
    NOTATION at once. Message thread only.
*/
class VornPianoComponent : public juce::MidiKeyboardComponent, public juce::ChangeListener
{
public:
    /** The MIDI channel the keys play on. */
    static constexpr int midiChannel = 16;
    /** The widest a key gets, in pixels. */
    static constexpr int maxKeyWidth = 80;

    VornPianoComponent (juce::MidiKeyboardState& state, Orientation orientation);
    ~VornPianoComponent() override;

    /** Binds the note list of key in manager (an empty key only releases the
        list bound before) and shows its span. */
    void setParameter (const juce::String& key, VornParameterManager& manager);

    /** Works out the span and the key width again when the list's items changed. */
    void updateRange();

    /** White keys in the shown span; -1 before any span was worked out. */
    int getWhiteKeyCount() const noexcept { return whiteKeyCount; }

    void resized() override;
    juce::String getWhiteNoteText (int midiNoteNumber) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    /** The key width for the recorded area's width: at most 80, at least 1. */
    int keyWidthFor (int areaWidth) const noexcept;
    void centreIn (int areaWidth, int areaHeight);

    VornNoteEnumParameter* noteList = nullptr;
    juce::String parameterKey;
    VornParameter* notation = nullptr;
    bool areaRecorded = false;
    juce::Rectangle<int> recordedArea;
    int whiteKeyCount = -1;
    int listVersion = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornPianoComponent)
};
