/*
 * Builds the MIDI controller screen: a box for the MIDI chanter, one for the MIDI keyboard and one
 * for settings common to both. Every child is made by ScreenWidgets and bound to its parameter key
 * where it has one, so the panel has no command code of its own. Each on/off switch is paired with
 * a lamp bound to the same key. resized only puts the children back at the bounds they were added
 * with.
 */
#include "screens/MIDIControllerPanel.h"

#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

namespace
{

/** The switches' colours; of these the button applies the on colour only. */
const ScreenWidgets::ButtonColours switchColours { juce::Colour (0xfff0ffff), juce::Colour (0xfff0ffff),
                                                   juce::Colour (0xff736b64), juce::Colour (0xff008000) };

/** The large titles of the three boxes. */
std::unique_ptr<VornLabel> boxTitle (VornParameterManager& m, const char* textLabel)
{
    using namespace ScreenWidgets;
    // Unbound (no key) and showing its caption, with 36 in the third field where the other labels
    // use 20.
    return label (m, "audioRecorderTitle", textLabel, {}, { 1, false, 36, juce::Justification::centredLeft });
}
} // namespace

MIDIControllerPanel::MIDIControllerPanel (VornParameterManager& m)
{
    using namespace ScreenWidgets;
    const auto left = juce::Justification::centredLeft, right = juce::Justification::centredRight;
    // The shared lamp pictures, copied and given a different down overlay for these switches.
    auto lampPictures = lamp();
    lampPictures.downOverlay = juce::Colour (0x00008000);
    // This helper discards the added widget, because the panel keeps no pointers; creation order
    // alone sets the stacking order.
    auto add = [this] (auto widget, juce::Rectangle<int> bounds) { children.add (std::move (widget), bounds); };
    auto text = [&] (const char* name, const char* textLabel, const char* key, juce::Justification justification,
                     bool showValue) {
        // showValue chooses between the bound parameter's value and the caption; an empty key
        // gives a plain caption.
        return label (m, name, textLabel, key, { 0, showValue, 20, justification });
    };
    // Every switch takes the name learnButton and is handed the panel.
    auto switchButton = [&] (const char* textLabel, const char* key)
    { return textButton (m, "learnButton", textLabel, key, switchColours, this); };
    // Each switch gets a lamp on the same key, so both show the one parameter.
    auto lampButton = [&] (const char* key) { return imageButton (m, "new button", key, lampPictures, this); };

    add (group ("new group", "_midi_chanter", ScreenColours::box), { 8, 8, 1008, 120 });
    add (group ("new group", {}, ScreenColours::box), { 8, 208, 1008, 232 });
    add (text ("vornLabel6_Title", "_channel", {}, right, false), { 439, 24, 160, 32 });
    add (comboBox (m, "new vorn combo box", "MIDI_CHANTER_CHANNEL"), { 607, 24, 72, 32 });
    add (group ("new group", "_midi_keyboard", ScreenColours::box), { 8, 136, 1008, 67 });
    add (text ("vornLabel2_Title", "_channel", {}, right, false), { 439, 152, 160, 32 });
    add (comboBox (m, "new vorn combo box", "MIDI_KEYBOARD_CHANNEL"), { 607, 152, 72, 32 });
    add (comboBox (m, "new vorn combo box", "MIDI_CHANTER_TYPE_DEFAULT"), { 216, 80, 344, 32 });
    add (text ("vornLabel2_Title", "_transposition", {}, left, false), { 705, 152, 130, 32 });
    // Step buttons rather than a rotary drag are used for the keyboard detune.
    add (knob (m, "new Vorn slider", "MIDI_KEYBOARD_DETUNE", juce::Slider::IncDecButtons, ScreenColours::red, this),
         { 827, 148, 73, 40 });
    add (text ("new VornLabel", "_midi_keyboard_detune", "MIDI_KEYBOARD_DETUNE", left, true), { 904, 152, 95, 32 });
    add (text ("new VornLabel", "", {}, right, false), { 32, 77, 88, 24 });
    // The bound equivalent value, shown as a number; the same text's caption is placed to its
    // right further on.
    add (text ("new VornLabel", "_midi_bb3_equiv", "MIDI_BB3_EQUIV", right, true), { 600, 85, 48, 24 });
    // No listener is passed, so the learn switch works only through MIDI_CHANTER_LEARN, whose
    // timer value is shown beside it.
    add (textButton (m, "new button", "LEARN", "MIDI_CHANTER_LEARN", juce::Colour (0xff008000), nullptr),
         { 864, 77, 80, 38 });
    add (text ("new VornLabel", "_midi_bb3_equiv", {}, left, false), { 646, 85, 210, 24 });
    // Shows the learn timer's value, not its caption.
    add (text ("new VornLabel", "_midi_control_learn_timer", "MIDI_CHANTER_LEARN_TIMER", left, true),
         { 952, 80, 48, 32 });
    add (text ("new VornLabel", "_drone_auto_on_off_label", {}, left, false), { 248, 292, 440, 32 });
    add (text ("new VornLabel", "_staccato", {}, left, false), { 248, 388, 752, 32 });
    add (text ("new VornLabel", "_velocity", {}, left, false), { 248, 340, 700, 32 });
    add (text ("vornLabel10_Title", "_default_midi_chanter", {}, left, false), { 24, 80, 192, 32 });
    // The hold time knob; its label below shows only the caption.
    add (knob (m, "new Vorn slider", "MIDI_HOLDTIME", juce::Slider::RotaryHorizontalDrag, ScreenColours::red, this),
         { 912, 280, 50, 50 });
    // Bound, yet showing the caption: the delay shows only as the knob's position.
    add (text ("vornLabel11_Title", "_midi_holdtime", "MIDI_HOLDTIME", left, false), { 705, 288, 184, 32 });
    // Switches sit 40 pixels to the right of their lamps, three rows in the common box.
    add (switchButton ("STACCATO", "MIDI_STACCATO"), { 64, 385, 176, 38 });
    add (lampButton ("MIDI_STACCATO"), { 24, 388, 32, 32 });
    add (switchButton ("VELOCITY", "MIDI_VELOCITY"), { 64, 337, 176, 38 });
    add (lampButton ("MIDI_VELOCITY"), { 24, 340, 32, 32 });
    add (switchButton ("DRONE AUTO ON/OFF", "DRONE_AUTO_ON_OFF"), { 64, 289, 176, 38 });
    add (lampButton ("DRONE_AUTO_ON_OFF"), { 24, 292, 32, 32 });
    // The chanter box's scale-modification switch, with its lamp to the left.
    add (switchButton ("Authorize MIDI chanter scale modification", "MIDI_CHANTER_MODE_MGT_ON"), { 727, 21, 281, 38 });
    add (lampButton ("MIDI_CHANTER_MODE_MGT_ON"), { 701, 24, 32, 32 });
    add (switchButton ("ON / OFF", "MIDI_KEYBOARD_ON"), { 320, 149, 96, 38 });
    add (lampButton ("MIDI_KEYBOARD_ON"), { 288, 152, 32, 32 });
    add (switchButton ("ON / OFF", "MIDI_CHANTER_ON"), { 320, 21, 96, 38 });
    add (lampButton ("MIDI_CHANTER_ON"), { 288, 24, 32, 32 });
    // The box titles come last, so they stack above the groups and labels they overlap.
    add (boxTitle (m, "_midi_chanter"), { 24, 16, 176, 48 });
    add (boxTitle (m, "_midi_keyboard"), { 24, 144, 256, 48 });
    add (boxTitle (m, "_midi_common"), { 24, 224, 376, 48 });

    // The three boxes end at y 440, inside the 494-pixel height.
    setSize (1024, 494);
}

MIDIControllerPanel::~MIDIControllerPanel() = default;

void MIDIControllerPanel::resized()
{
    children.layOut();
}
