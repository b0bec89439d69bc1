/*
 * Builds the chanter keys and the two detune sliders from note-list parameters, and rebuilds them
 * when those lists, the mode, a view flag or the size change. The constructor registers on six
 * parameters and the destructor unregisters the same six. changeListenerCallback compares each
 * list's version with the one stored at the last rebuild, so selection-only messages do not
 * rebuild. rebuildKeys computes the Layout and creates keys and sliders, then placeDetuneSliders
 * restores the remembered selection. applyDetuneVisibility alone decides the sliders' visibility
 * and is also called from each slider's own change callback.
 */
#include "ui/VornChanterKeyboard.h"

#include "engine/VornChanterSource.h"
#include "engine/VornSource.h"
#include "params/NotationManager.h"
#include "params/VornBoolParameter.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornNumericalParameter.h"
#include "params/VornParameterManager.h"
#include "ui/VornSlider.h"

namespace
{
/** How far the even (lower) row drops below the odd one, in pixels. */
constexpr int rowDrop = 30;

juce::String name (int note)
{
    return NotationManager::getNoteName (note);
}
} // namespace

/** A detune control that, whenever its parameter's flags change, lets the
    keyboard apply its own rules again: the knob follows its parameter's hidden
    flag by itself, and must not show beside no key because the flag cleared. */
class VornChanterKeyboard::DetuneSlider : public VornSlider
{
public:
    DetuneSlider (VornChanterKeyboard& k, const juce::String& name)
        : VornSlider (name)
        , keyboard (k)
    {
    }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        // The base callback runs first, so whatever the slider does with its parameter's message
        // is then overruled by the keyboard's rules.
        VornSlider::changeListenerCallback (source);
        keyboard.applyDetuneVisibility();
    }

private:
    VornChanterKeyboard& keyboard;
};

VornChanterKeyboard::VornChanterKeyboard (VornParameterManager& m, const juce::String& inKey,
                                          const juce::String& outKey, const juce::String& secondKey, VornSource& e)
    : manager (m)
    , engine (e)
    , inList (m.requireParameter<VornNoteEnumParameter> (inKey))
    , outList (m.requireParameter<VornNoteEnumParameter> (outKey))
    , secondNoteList (m.requireParameter<VornNoteEnumParameter> (secondKey))
    , chanterOnParameter (m.requireParameter<VornBoolParameter> ("MIDI_CHANTER_ON"))
    , chanterNoteList (m.requireParameter<VornNoteEnumParameter> ("CHANTER_NOTE"))
    , bb3Parameter (m.requireParameter<VornNoteParameter> ("MIDI_BB3_EQUIV"))
    , alterationParameter (m.requireParameter<VornBoolParameter> ("MIDI_CHANTER_ALTERATION"))
{
    // bb3Parameter is not listened to, so a change to it reaches the key names only at the next
    // rebuild.
    for (juce::ChangeBroadcaster* source : std::initializer_list<juce::ChangeBroadcaster*> {
             &chanterOnParameter, &inList, &outList, &secondNoteList, &chanterNoteList, &alterationParameter })
        source->addChangeListener (this);
    rebuildKeys();
}

VornChanterKeyboard::~VornChanterKeyboard()
{
    for (juce::ChangeBroadcaster* source : std::initializer_list<juce::ChangeBroadcaster*> {
             &chanterOnParameter, &inList, &outList, &secondNoteList, &chanterNoteList, &alterationParameter })
        source->removeChangeListener (this);
    // Children are removed before the keys are deleted, so the sliders, destroyed after this body,
    // are no longer children.
    removeAllChildren();
    keys.clear();
}

void VornChanterKeyboard::rebuildKeys()
{
    const bool midiChanter = chanterOnParameter.getValue();
    // Off MIDI chanter mode, ids and played notes both come from CHANTER_NOTE and the shift is 0,
    // so keyText shows each key's plain item text.
    auto& idList = midiChanter ? inList : chanterNoteList;
    auto& outputList = midiChanter ? outList : chanterNoteList;

    // Removes the children back to front before deleting the owned keys and resetting the sliders.
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent (i);
    keys.clear();
    scaleSlider.reset();
    secondVoiceSlider.reset();

    // Storing the versions here lets changeListenerCallback rebuild only when a list's items have
    // changed.
    inVersion = inList.getListVersion();
    outVersion = outList.getListVersion();
    secondVersion = secondNoteList.getListVersion();
    chanterNoteVersion = chanterNoteList.getListVersion();

    const int w = getWidth(), h = getHeight();
    const int n = idList.getNumItems();
    // Without a chanter definition in force the in list is empty; the keys
    // then rise by their own count.
    const int m = inList.getNumItems() > 0 ? inList.getNumItems() : n;

    layout = {};
    if (n > 0 && w > 0 && h > 0)
    {
        // Example: width 620, height 330, 5 keys and 5 in-list items give pitch (600/6)*2 = 200,
        // width min(200, 90) = 90, height min(100, 38) = 38, rise 330 - 76 - 105 = 149 and step
        // -(149/5) = -29.
        layout.pitch = ((w - 20) / (n + 1)) * 2;
        layout.width = juce::jmin (layout.pitch, 90);
        layout.height = juce::jmin ((h - 130) / 2, 38);
        layout.rise = h - 2 * layout.height - 105;
        layout.step = -(layout.rise / m);

        // In MIDI chanter mode the names shift by MIDI_BB3_EQUIV minus the loaded chanter's
        // reference note.
        const int shift = midiChanter ? bb3Parameter.getValue() - engine.getChanter().getReferenceNote() : 0;
        // The structured binding names the Layout fields in declaration order: H is pitch, W
        // width, G height, A rise and S step.
        const auto& [H, W, G, A, S] = layout;

        for (int i = 0; i < n; ++i)
        {
            auto* key = keys.add (new NoteChanterComponent (*this, i, outputList, manager, idList.getItemId (i)));
            addAndMakeVisible (key);
            key->setButtonText (keyText (i, idList, outputList, shift));

            const bool even = i % 2 == 0;
            // Even keys form the lower row, half a pitch apart per index. Each odd key sits on the
            // upper row, a quarter width right of the even key before it, and each pair climbs by
            // step. With the example layout, key 0 is at (10, 234), key 1 at (32, 166) and key 2
            // at (210, 205).
            const int x = even ? (i * H) / 2 : ((i - 1) * H) / 2 + W / 4;
            const int y = even ? S * i + A + rowDrop + G : S * (i - 1) + A;
            // Each key is 90% of the width base wide and 16 px taller than the height base.
            key->setBounds (x + 10, y + 17, (int)(W * 0.9), G + 16);
        }
    }

    scaleSlider = makeDetuneSlider ("scaleNoteSlider", "MIDI_CHANTER_DETUNE");
    secondVoiceSlider = makeDetuneSlider ("secondVoiceNoteSlider", "CHANTER_SECOND_DETUNE");
    // The sliders are remade on every rebuild, even with no keys, and are put back beside the
    // remembered key.
    placeDetuneSliders (selectedKeyIndex, slidersShown);
}

std::unique_ptr<VornSlider> VornChanterKeyboard::makeDetuneSlider (const juce::String& sliderName,
                                                                   const juce::String& key)
{
    // Added as a child without being made visible; applyDetuneVisibility decides whether it shows.
    auto slider = std::make_unique<DetuneSlider> (*this, sliderName);
    addChildComponent (*slider);
    slider->setRange (-12.0, 12.0, 1.0);
    slider->setParameter (key, manager);
    slider->setSliderStyle (juce::Slider::IncDecButtons);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 80, 20);
    slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffff0000));
    // Sized from the layout just computed, so with no keys the width is 0.
    slider->setSize ((int)(layout.width * 0.9), 40);
    return slider;
}

juce::String VornChanterKeyboard::keyText (int i, const VornNoteEnumParameter& idList,
                                           const VornNoteEnumParameter& outputList, int shift) const
{
    const int input = idList.getItemNote (i);
    const int output = outputList.getItemNote (i);

    // In the second-voice view a key shows its played note, then in brackets the harmony fitted to
    // the chanter's scale, or "-" when fitNoteToScale returns a negative value.
    if (secondVoiceView)
    {
        const int harmony = engine.getChanter().fitNoteToScale (output);
        // The shift applies only with the chanter tonality.
        const int offset = chanterTonality ? shift : 0;
        return name (output + offset) + "\n(" + (harmony < 0 ? juce::String ("-") : name (harmony + offset)) + ")";
    }

    // A key that plays its own note after the shift shows the list's item text. For example, with
    // shift 2, input 62 and output 60 match. Any other key shows both the input and the played
    // name, in the chosen key.
    if (input - shift == output)
        return chanterTonality ? idList.getItemText (i) : outputList.getItemText (i);

    return chanterTonality ? name (input) + "\n>" + name (output + shift)
                           : name (input - shift) + "\n>" + name (output);
}

void VornChanterKeyboard::setChanterTonality (bool chanterKey)
{
    chanterTonality = chanterKey;
    rebuildKeys();
}

void VornChanterKeyboard::setSecondVoiceView (bool secondVoice)
{
    secondVoiceView = secondVoice;
    rebuildKeys();
}

void VornChanterKeyboard::placeDetuneSliders (int keyIndex, bool show)
{
    selectedKeyIndex = keyIndex;
    slidersShown = show;

    const auto& [H, W, G, A, S] = layout;
    const int k = keyIndex;
    // The control is centred horizontally on the key. For an upper-row key its centre is 10 px
    // above the key's top; for a lower-row key it is 10 px below the key's bottom.
    const juce::Point<int> centre = k % 2 != 0
        ? juce::Point<int> ((int)(W * 0.9 * 0.5 + ((k - 1) * H) / 2 + W / 4 + 10), A + 7 + S * (k - 1))
        : juce::Point<int> ((int)(W * 0.9 * 0.5 + (k * H) / 2 + 10), 2 * G + 43 + S * k + rowDrop + A);
    for (auto* slider : { scaleSlider.get(), secondVoiceSlider.get() })
        if (slider != nullptr)
            slider->setCentrePosition (centre);

    applyDetuneVisibility();

    // Raised above the keys without taking keyboard focus.
    for (auto* slider : { scaleSlider.get(), secondVoiceSlider.get() })
        if (slider != nullptr)
            slider->toFront (false);
}

void VornChanterKeyboard::applyDetuneVisibility()
{
    if (scaleSlider == nullptr || secondVoiceSlider == nullptr)
        return;

    // An index of -1, or one left over from a rebuild that made fewer keys, hides both controls.
    const bool atKey = juce::isPositiveAndBelow (selectedKeyIndex, keys.size());
    const bool shown = slidersShown && atKey && (alterationParameter.getValue() || secondVoiceView);
    auto allowed
        = [] (VornSlider& slider) { return slider.getParameter() == nullptr || !slider.getParameter()->isHidden(); };

    // At most one control shows: the scale control outside the second-voice view, the second-voice
    // control inside it.
    scaleSlider->setVisible (shown && !secondVoiceView && allowed (*scaleSlider));
    secondVoiceSlider->setVisible (shown && secondVoiceView && allowed (*secondVoiceSlider));
}

void VornChanterKeyboard::resized()
{
    // Every resize rebuilds, because the layout is computed only in rebuildKeys.
    rebuildKeys();
}

void VornChanterKeyboard::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &inList)
    {
        if (inList.getListVersion() != inVersion)
            rebuildKeys();
    }
    else if (source == &outList)
    {
        if (outList.getListVersion() != outVersion)
            rebuildKeys();
        // The out list's selection moves the control beside that key. A selected id missing from
        // the list hides the control and sets the selection to key 0.
        const int index = outList.indexOfId (outList.getSelectedId());
        if (index >= 0)
            placeDetuneSliders (index, true);
        else
            placeDetuneSliders (0, false);
    }
    else if (source == &secondNoteList)
    {
        if (secondNoteList.getListVersion() != secondVersion)
            rebuildKeys();
    }
    else if (source == &chanterOnParameter)
    {
        // A mode switch always rebuilds, because it changes which lists the keys come from.
        rebuildKeys();
    }
    else if (source == &chanterNoteList)
    {
        // Off MIDI chanter mode the keys are CHANTER_NOTE's items: a new
        // instrument's notes must replace keys whose ids no longer exist.
        if (!chanterOnParameter.getValue() && chanterNoteList.getListVersion() != chanterNoteVersion)
            rebuildKeys();
    }
    else if (source == &alterationParameter)
    {
        // Alteration changes only whether the detune control may show, so no rebuild is needed.
        applyDetuneVisibility();
    }
}
