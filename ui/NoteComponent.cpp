/*
 * Implements one keyboard key. The constructor fixes the key's colouring flags and initial lit
 * state and registers with the note list. A press selects the item and then writes NEXT_NOTE. List
 * change messages keep the lit state in step with the selection, and the destructor unregisters
 * from the list.
 */
#include "ui/NoteComponent.h"

#include "params/VornNoteEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "ui/TextFit.h"

namespace
{
constexpr float keyFontHeight = 18.0f;
}

NoteComponent::NoteComponent (VornNoteEnumParameter& list, VornParameterManager& m, int id)
    : NoteComponent (list, m, id, true, keyFontHeight)
{
}

NoteComponent::NoteComponent (VornNoteEnumParameter& list, VornParameterManager& m, int id, bool showAlteration,
                              float maxHeight)
    : juce::TextButton (juce::String())
    , noteList (list)
    , manager (m)
    , itemId (id)
    , nextNote (m.requireParameter<VornNoteParameter> ("NEXT_NOTE"))
    , maxFontHeight (maxHeight)
{
    noteList.addChangeListener (this);
    // Compares this item's note with the fundamental once; a later change of FONDAMENTAL does not
    // update the key.
    fundamental
        = noteList.getNoteForId (itemId) == manager.requireParameter<VornNoteParameter> ("FONDAMENTAL").getValue();
    // Only a mark of exactly 1 counts as altered, and only when the caller allows alteration to
    // show.
    altered = showAlteration && noteList.getMarkForId (itemId) == 1;
    setColour (buttonColourId, juce::Colour (0xfff5f5f5));
    setColour (buttonOnColourId, juce::Colour (0xff008000));
    setToggleState (noteList.getSelectedId() == itemId, juce::dontSendNotification);
}

NoteComponent::~NoteComponent()
{
    noteList.removeChangeListener (this);
}

juce::Colour NoteComponent::getTextColour() const noexcept
{
    if (fundamental)
        return juce::Colour (fundamentalTextColour);
    return juce::Colour (altered ? alteredTextColour : plainTextColour);
}

int NoteComponent::selectItem()
{
    // CURRENT_NOTE is read before selecting, so the returned value is the note that was sounding
    // when the key was pressed.
    const int sounding = manager.requireParameter<VornNoteParameter> ("CURRENT_NOTE").getValue();
    noteList.selectId (itemId, false);
    return sounding;
}

int NoteComponent::getItemNote() const
{
    return noteList.getNoteForId (itemId);
}

void NoteComponent::requestNote (int note)
{
    // Values outside the range are clamped: silenceRequest (-2) passes unchanged, and 200 becomes
    // the highest note.
    nextNote.setValue (juce::jlimit (VornNoteParameter::lowest, VornNoteParameter::highest, note), false);
}

void NoteComponent::clicked()
{
    const int sounding = selectItem();
    const int note = getItemNote();
    requestNote (note == sounding ? silenceRequest : note);
}

juce::Font NoteComponent::getTextFont() const
{
    // The height is 0.6 of the key's height, capped at maxFontHeight: a 40-pixel key gives 24,
    // which is capped to 18. The lower bound of 0.1 keeps the font valid for a zero-height key.
    const float height = juce::jlimit (0.1f, 10000.0f, juce::jmin (0.6f * (float)getHeight(), maxFontHeight));
    return juce::Font (juce::Font::getDefaultSerifFontName(), height, getTextStyle());
}

void NoteComponent::paintButton (juce::Graphics& g, bool mouseOver, bool down)
{
    auto& lf = getLookAndFeel();
    lf.drawButtonBackground (g, *this, findColour (getToggleState() ? buttonOnColourId : buttonColourId), mouseOver,
                             down);

    g.setColour (getTextColour());
    g.setFont (getTextFont());
    // The text area leaves 4 pixels at the top and bottom and 2 on the right.
    TextFit::draw (g, getButtonText(), { 0, 4, getWidth() - 2, getHeight() - 8 }, juce::Justification::centred);
}

void NoteComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    setToggleState (noteList.getSelectedId() == itemId, juce::dontSendNotification);
}
