/*
 * Builds the fine-tuning screen for the chanter and three drones: keyboard, sample combo boxes,
 * gain, pan and tuning knobs, detune steppers, value displays and loudspeaker on/off buttons, each
 * bound to a parameter by key. addChildren adds the children in one fixed order and asserts their
 * count against numChildren; the constructor then hides one child by index and composes the
 * background of instrument drawings. Only the duplicate-tuning button is acted on here, by asking
 * the main frame for the preset chooser.
 */
#include "screens/FineTuningPanel.h"

#include "screens/VnMainFrame.h"
#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornImageButton.h"
#include "ui/VornKeyboard.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

#include <array>

FineTuningPanel::FineTuningPanel (VornParameterManager& manager, VnMainFrame& frame)
    : mainFrame (frame)
{
    addChildren (manager);
    setSize (1024, 504);
    // Kept for the layout's sake; nothing shows it or reacts to it.
    getChild (48).setVisible (false);
    // composeDrawings is passed as the routine that paints the 1024 x 504 background, matching the
    // size just set.
    composeBackground (1024, 504, composeDrawings);
}

FineTuningPanel::~FineTuningPanel() = default;

void FineTuningPanel::addChildren (VornParameterManager& m)
{
    using namespace ScreenWidgets;
    // Text-button colours shared by the duplicate-tuning and edit-sound buttons; the fourth entry
    // is left default.
    const ButtonColours colours { juce::Colour (0xff2d2d2d), juce::Colour (0xffffffff), juce::Colour (0xff736b64), {} };
    const auto rotary = juce::Slider::RotaryHorizontalDrag;
    const auto incDec = juce::Slider::IncDecButtons;
    // Knob colours by role: blue for gain, green for pan and the chanter side, red for tuning and
    // detune.
    const juce::Colour blue (0xff00ffff), red (0xffff0000), green (0xff008000);
    const auto left = juce::Justification::centredLeft;
    const auto heading = title (20), leftTitle = title (20, left), value = display (20);

    // Every child goes through children.add, so the order here is the order the count at the end
    // checks.
    auto add = [&] (auto widget, juce::Rectangle<int> bounds) -> juce::Component&
    { return children.add (std::move (widget), bounds); };
    // Both group frames, the chanter block and the drones block, get the _chanter key and these
    // outline and text colours.
    auto section = [&] (juce::Rectangle<int> bounds)
    {
        auto& box = children.add (group ("new group", "_chanter"), bounds);
        box.setColour (juce::GroupComponent::outlineColourId, juce::Colour (0xff6495ed));
        box.setColour (juce::GroupComponent::textColourId, juce::Colour (0xfff0ffff));
    };
    auto combo = [&] (const juce::String& key, juce::Rectangle<int> bounds)
    { children.add (comboBox (m, "new vorn combo box", key), bounds); };
    // The normal overlay differs per drone; every colour passed here has an alpha of zero.
    auto loudspeakerButton = [&] (const char* key, juce::Colour normalOverlay, juce::Rectangle<int> bounds)
    {
        const auto pictures = loudspeaker (normalOverlay, juce::Colour (0x00008000));
        children.add (imageButton (m, "new button", key, pictures, this), bounds);
    };

    // The second and third drones' rows, given the names of the tuning
    // display, the note display and the gain, pan and tuning knobs, and the
    // rows' places: sample y, display y, note display x, knob y, detune y.
    struct Row
    {
        int sampleY, displayY, noteX, knobY, detuneY;
    };
    // Adds seven children per call, keying each bound widget by appending the drone number: drone
    // 2 gives DRONE_SAMPLE_2, DRONE_TUNING_2 and so on.
    auto droneRow = [&] (int n, std::array<const char*, 5> names, Row row)
    {
        const juce::String drone (n);
        combo ("DRONE_SAMPLE_" + drone, { 712, row.sampleY, 264, 32 });
        // The tuning display and the tuning knob below share one key, DRONE_TUNING_n.
        add (label (m, names[0], "_drone_tuning", "DRONE_TUNING_" + drone, value), { 424, row.displayY, 104, 28 });
        add (label (m, names[1], "_drone_note", "DRONE_NOTE_" + drone, value), { row.noteX, row.displayY, 57, 28 });
        add (knob (m, names[2], "DRONE_GAIN_" + drone, rotary, blue, this), { 219, row.knobY, 42, 42 });
        add (knob (m, names[3], "DRONE_PAN_" + drone, rotary, green, this), { 301, row.knobY, 42, 42 });
        add (knob (m, names[4], "DRONE_TUNING_" + drone, rotary, red, this), { 363, row.knobY, 42, 42 });
        // The detune stepper keeps the first row's x of 546; only its y moves between rows.
        add (knob (m, "new Vorn slider", "DRONE_DETUNE_" + drone, incDec, red, this), { 546, row.detuneY, 78, 38 });
    };

    // The chanter group spans y 8 to 256; the drones' group, y 258 to 461, is added only near the
    // end.
    section ({ 8, 8, 1002, 248 });
    // Bound to CHANTER_NOTE, then renamed after creation.
    keyboard = &children.add (std::make_unique<VornKeyboard> (m, "CHANTER_NOTE", juce::String()), { 32, 75, 960, 90 });
    keyboard->setName ("new component");
    add (label (m, "vornLabel_Title", "_chanter_side", "CHANTER_SIDE", leftTitle), { 536, 31, 186, 24 });
    add (label (m, "vornLabel7_lcd", "_chanter_tuning", "CHANTER_TUNING", value), { 424, 210, 104, 28 });
    add (label (m, "vornLabel8_Title", "_sample", {}, heading), { 696, 173, 127, 28 });
    combo ("CHANTER_SAMPLE", { 712, 209, 97, 32 });
    add (label (m, "vornLabel4_Title", "_chanter_list", "CHANTER_LIST", leftTitle), { 24, 29, 120, 24 });
    combo ("CHANTER_LIST", { 152, 25, 320, 32 });
    add (knob (m, "vornSlider2_B", "CHANTER_GAIN", rotary, blue, this), { 219, 205, 42, 42 });
    add (knob (m, "vornSlider3_R", "CHANTER_TUNING", rotary, red, this), { 363, 205, 42, 42 });
    add (knob (m, "vornSlider_G", "CHANTER_SIDE", rotary, green, this), { 728, 24, 42, 42 });
    // The first drone's row is spelled out with its own names; rows two and three come from
    // droneRow with the same x places.
    combo ("DRONE_SAMPLE_1", { 712, 293, 264, 32 });
    add (label (m, "vornLabel6_Title", "_gain", {}, heading), { 200, 174, 80, 24 });
    add (label (m, "vornLabel9_lcd", "_drone_tuning", "DRONE_TUNING_1", value), { 424, 295, 104, 28 });
    add (label (m, "vornLabel10_Title", "_tuning", {}, heading), { 400, 174, 79, 24 });
    add (label (m, "vornLabel11_Title", "_pan", {}, heading), { 282, 174, 84, 24 });
    add (label (m, "vornLabel13_lcd", "_drone_note", "DRONE_NOTE_1", value), { 631, 295, 57, 28 });
    add (knob (m, "vornSlider4_B", "DRONE_GAIN_1", rotary, blue, this), { 219, 286, 42, 42 });
    add (knob (m, "vornSlider6_G", "DRONE_PAN_1", rotary, green, this), { 301, 286, 42, 42 });
    add (knob (m, "vornSlider7_R", "DRONE_TUNING_1", rotary, red, this), { 363, 286, 42, 42 });
    add (knob (m, "new Vorn slider", "DRONE_DETUNE_1", incDec, red, this), { 546, 290, 78, 38 });
    // Each row sits about 60 px below the one before; the first is at sample y 293, display 295,
    // knobs 286, detune 290.
    droneRow (2, { "vornLabel12_lcd", "vornLabel16_lcd", "vornSlider8_B", "vornSlider9_G", "vornSlider10_R" },
              { 355, 358, 631, 347, 354 });
    droneRow (3, { "vornLabel18_lcd", "vornLabel21_lcd", "vornSlider12_B", "vornSlider13_G", "vornSlider14_R" },
              { 413, 415, 632, 408, 409 });
    add (label (m, "vornLabel3_Title", "_tone", {}, heading), { 576, 174, 79, 24 });
    add (label (m, "vornLabel14_Title", "_drone_1", {}, leftTitle), { 24, 283, 136, 50 });
    add (label (m, "vornLabel15_Title", "_drone_2", {}, leftTitle), { 24, 344, 136, 50 });
    add (label (m, "vornLabel17_Title", "_drone_3", {}, leftTitle), { 24, 405, 136, 50 });
    // Stored as importButton, the one child buttonClicked acts on.
    importButton = &children.add (textButton (m, "duplicateTuningButton", "_duplicate_tuning", {}, colours, this),
                                  { 422, 464, 134, 39 });
    // The two dashes sit in the pan and tone columns of the chanter row, where the chanter has no
    // knob or stepper.
    add (label (m, "vornLabel11_Title", "-", {}, heading), { 296, 213, 56, 24 });
    add (label (m, "vornLabel11_Title", "-", {}, heading), { 584, 213, 56, 24 });
    add (label (m, "vornLabel14_Title", "_chanter_note", {}, leftTitle), { 24, 202, 144, 42 });
    loudspeakerButton ("DRONE_ON_1", juce::Colour (0x00ffffff), { 160, 277, 60, 60 });
    loudspeakerButton ("DRONE_ON_2", juce::Colour (0x00808080), { 160, 341, 60, 60 });
    loudspeakerButton ("DRONE_ON_3", juce::Colour (0x00808080), { 160, 401, 60, 60 });
    section ({ 8, 258, 1002, 203 });
    add (textButton (m, "editSample", "_edit_sound", {}, colours, this), { 840, 208, 150, 36 });
    // The adds above must total numChildren; adding or removing a child here means changing that
    // constant too.
    jassert (children.size() == numChildren);
}

void FineTuningPanel::composeDrawings (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    // Each picture is scaled up or down to fit its box, centred and keeping its proportions.
    auto draw = [&g] (const char* picture, int x, int y, int w, int h)
    {
        g.drawImageWithin (VornLookAndFeel::getEmbeddedImage (picture), x, y, w, h, juce::RectanglePlacement::centred,
                           false);
    };
    draw ("CHANTER_814X94_png", 16, 62, 968, 118);
    draw ("BASS_DRONE_2407X166_png", 264, 267, 736, 52);
    draw ("TENOR_DRONE_470X54_png", 560, 331, 440, 50);
    // The same tenor-drone picture serves drones two and three, 56 px apart.
    draw ("TENOR_DRONE_470X54_png", 560, 387, 440, 50);
}

void FineTuningPanel::buttonClicked (juce::Button* button)
{
    // Asks the main frame for the preset chooser with 1; any other button is ignored here.
    if (button == importButton)
        mainFrame.showPresetChooser (1);
}
