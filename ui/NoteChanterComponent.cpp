/*
 * Gives a chanter key its own construction defaults and a press handler that works with the
 * keyboard's selected key and detune sliders.
 */
#include "ui/NoteChanterComponent.h"

#include "params/VornBoolParameter.h"
#include "params/VornParameterManager.h"
#include "ui/VornChanterKeyboard.h"

namespace
{
constexpr float chanterKeyFontHeight = 16.0f;

bool midiChanterOn()
{
    // The parameter is read once per key construction; a missing or non-bool parameter counts as
    // off.
    auto* chanterOn = dynamic_cast<VornBoolParameter*> (VornParameterManager::getGlobalParameter ("MIDI_CHANTER_ON"));
    return chanterOn != nullptr && chanterOn->getValue();
}
} // namespace

NoteChanterComponent::NoteChanterComponent (VornChanterKeyboard& owner, int index, VornNoteEnumParameter& list,
                                            VornParameterManager& m, int id)
    : NoteComponent (list, m, id, midiChanterOn(), chanterKeyFontHeight)
    , keyboard (owner)
    , keyIndex (index)
{
}

void NoteChanterComponent::clicked()
{
    const int sounding = selectItem();
    const int note = getItemNote();

    // Silences only when both hold; any other press requests the note even if it is already
    // sounding.
    if (keyIndex == keyboard.getSelectedKeyIndex() && note == sounding)
    {
        requestNote (silenceRequest);
        keyboard.placeDetuneSliders (keyIndex, false);
        return;
    }

    requestNote (note);
    keyboard.placeDetuneSliders (keyIndex, true);
}
