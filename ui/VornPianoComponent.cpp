/*
 * A MIDI keyboard whose note span follows a note-list parameter, and whose keys are sized so that
 * the white keys fill the area the component was first laid out in. The first bounds of non-zero
 * width are recorded once in resized and reused afterwards. The key width is that area's width
 * divided by the white-key count and capped at maxKeyWidth. The component then shrinks to that
 * many keys and centres itself. It also listens to the global NOTATION parameter so the C labels
 * follow it.
 */
#include "ui/VornPianoComponent.h"

#include "params/NotationManager.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornParameterManager.h"

namespace
{
bool isBlackKey (int note)
{
    return juce::MidiMessage::isMidiNoteBlack (note);
}
} // namespace

VornPianoComponent::VornPianoComponent (juce::MidiKeyboardState& state, Orientation orientation)
    : juce::MidiKeyboardComponent (state, orientation)
{
    setMidiChannel (midiChannel);
    setScrollButtonsVisible (false);
    // Without a NOTATION parameter, the labels are never repainted on a change of notation.
    notation = VornParameterManager::getGlobalParameter ("NOTATION");
    if (notation != nullptr)
        notation->addChangeListener (this);
}

VornPianoComponent::~VornPianoComponent()
{
    if (noteList != nullptr)
        noteList->removeChangeListener (this);
    if (notation != nullptr)
        notation->removeChangeListener (this);
}

void VornPianoComponent::setParameter (const juce::String& key, VornParameterManager& manager)
{
    if (noteList != nullptr)
    {
        noteList->removeChangeListener (this);
        noteList = nullptr;
        parameterKey.clear();
    }
    if (key.isEmpty())
        return;

    parameterKey = key;
    noteList = &manager.requireParameter<VornNoteEnumParameter> (key);
    noteList->addChangeListener (this);
    // -1 forces updateRange to recompute even when the new list's version equals the last one
    // seen.
    listVersion = -1;
    updateRange();
}

void VornPianoComponent::updateRange()
{
    if (noteList == nullptr || noteList->getListVersion() == listVersion)
        return;
    listVersion = noteList->getListVersion();

    const int numItems = noteList->getNumItems();
    // An empty list has no span to show: the piano keeps the one it has.
    if (numItems == 0)
        return;

    int lowest = 127, highest = 0;
    for (int i = 0; i < numItems; ++i)
    {
        // Item notes are clamped to 0..127 before the span is taken.
        const int note = juce::jlimit (0, 127, noteList->getItemNote (i));
        lowest = juce::jmin (lowest, note);
        highest = juce::jmax (highest, note);
    }
    // The span is widened so it ends on white keys. Example: notes 61 to 66 become 60 to 67, which
    // has five white keys (60, 62, 64, 65, 67).
    if (isBlackKey (lowest))
        --lowest;
    if (isBlackKey (highest))
        ++highest;
    lowest = juce::jlimit (0, 127, lowest);
    highest = juce::jlimit (0, 127, highest);
    setAvailableRange (lowest, highest);

    whiteKeyCount = 0;
    for (int note = lowest; note <= highest; ++note)
        if (!isBlackKey (note))
            ++whiteKeyCount;

    // Before an area is recorded this waits for resized, which applies the width once bounds
    // exist.
    if (areaRecorded && whiteKeyCount > 0)
    {
        setKeyWidth ((float)keyWidthFor (recordedArea.getWidth()));
        centreIn (recordedArea.getWidth(), recordedArea.getHeight());
        resized();
    }
}

int VornPianoComponent::keyWidthFor (int areaWidth) const noexcept
{
    // Example: a 500-pixel area with 5 white keys gives 100, capped at maxKeyWidth. jmax keeps a
    // count of 0 from dividing by zero.
    return juce::jlimit (1, maxKeyWidth, areaWidth / juce::jmax (1, whiteKeyCount));
}

void VornPianoComponent::centreIn (int areaWidth, int areaHeight)
{
    // The width is white keys times key width, which can be narrower than the area; centreWithSize
    // centres it in the parent.
    const int width = whiteKeyCount * keyWidthFor (areaWidth);
    if (getParentComponent() != nullptr)
        centreWithSize (width, areaHeight);
    else
        setSize (width, areaHeight);
}

void VornPianoComponent::resized()
{
    // The recorded area is never updated, because centreIn shrinks the component and taking
    // getBounds each time would narrow the area on every layout.
    if (areaRecorded)
    {
        if (whiteKeyCount > 0)
            centreIn (recordedArea.getWidth(), recordedArea.getHeight());
    }
    else
    {
        recordedArea = getBounds();
        if (recordedArea.getWidth() > 0)
        {
            areaRecorded = true;
            if (whiteKeyCount > 0)
            {
                setKeyWidth ((float)keyWidthFor (recordedArea.getWidth()));
                centreIn (recordedArea.getWidth(), recordedArea.getHeight());
            }
        }
    }
    juce::MidiKeyboardComponent::resized();
}

juce::String VornPianoComponent::getWhiteNoteText (int midiNoteNumber)
{
    // Only C keys (multiples of 12) get a label, named in the current notation.
    return midiNoteNumber % 12 == 0 ? NotationManager::getNoteName (midiNoteNumber) : juce::String();
}

void VornPianoComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == notation)
        repaint();
    else if (noteList != nullptr && source == noteList)
        updateRange();
}
