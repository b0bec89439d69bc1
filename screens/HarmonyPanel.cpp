/*
 * Builds the harmony screen as one fixed layout of parameter-bound widgets, and records each
 * view-specific widget in one of three lists so that setView can show one list and hide the
 * others. The constructor must run addChildren before setView and setChanterTonality, because both
 * dereference the keyboard and tab pointers that addChildren stores. Clicks on the three view tabs
 * and the two key tabs arrive in buttonClicked, which maps them back to setView or
 * setChanterTonality. paint fills the panel shape of whichever view group is visible, then lays
 * the background composed from composeDrawings over it.
 */
#include "screens/HarmonyPanel.h"

#include "ui/VornChanterKeyboard.h"
#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

namespace
{
// Half a turn in radians. Path arc angles here run clockwise from twelve o'clock, so pi / 2 is
// three o'clock and pi is six o'clock.
constexpr float pi = juce::MathConstants<float>::pi;

/** Adds a quarter circle of radius 4 in the 8 x 8 box at (x, y) to path,
    continuing its sub-path; angles clockwise from twelve o'clock. */
void corner (juce::Path& path, float x, float y, float from, float to)
{
    // Passing false continues the current sub-path, so a straight segment joins the current point
    // to the arc's start. When from is below to the arc runs clockwise; when from is above to it
    // runs back anticlockwise.
    path.addArc (x, y, 8.0f, 8.0f, from, to, false);
}

/** The tab strip (x 700 to 1014, y 342 to 370) joined to a panel from x left
    to 1014, y 370 to 488. */
juce::Path tabbedPanel (float left)
{
    juce::Path path;
    // The trace runs clockwise from the top edge of the tab strip, starting 4 in from its left
    // corner so that the closing corner arc ends on this point.
    path.startNewSubPath (704.0f, 342.0f);
    path.lineTo (1010.0f, 342.0f);
    // Top-right corner of the strip: centre (1010, 346), from twelve to three o'clock, ending at
    // (1014, 346). The right side of the strip and the panel then runs down as one edge.
    corner (path, 1006.0f, 342.0f, 0.0f, pi / 2);
    path.lineTo (1014.0f, 484.0f);
    corner (path, 1006.0f, 480.0f, pi / 2, pi);
    path.lineTo (left - 4.0f, 488.0f);
    // Bottom-left corner of the panel at x = left; with left 524 its centre is (528, 484).
    corner (path, left, 480.0f, pi, 3 * pi / 2);
    path.lineTo (left, 366.0f);
    corner (path, left, 370.0f, 3 * pi / 2, 2 * pi);
    path.lineTo (696.0f, 370.0f);
    // Runs from pi back to pi / 2, anticlockwise around centre (696, 366). This is the concave
    // fillet where the panel's top edge at y 370 meets the tab strip's left side at x 700.
    corner (path, 692.0f, 362.0f, pi, pi / 2);
    path.lineTo (700.0f, 346.0f);
    corner (path, 700.0f, 342.0f, 3 * pi / 2, 2 * pi);
    path.closeSubPath();
    return path;
}
} // namespace

HarmonyPanel::HarmonyPanel (VornParameterManager& manager, VornSource& engine)
{
    // Must come first: setView and setChanterTonality below dereference keyboard, viewTabs and the
    // key tabs, which stay null until addChildren sets them.
    addChildren (manager, engine);
    setSize (1024, 494);
    // Opens the first-voice view and hides the second-voice and vibrato widgets.
    setView (0);
    setChanterTonality (false);
    // Both outlines are fixed shapes built once here, so paint only has to pick one.
    buildOutlines();
    // The lambda calls composeDrawings on this panel, so it may only run while the panel exists.
    composeBackground (1024, 563, [this] (juce::Graphics& g) { composeDrawings (g); });
}

HarmonyPanel::~HarmonyPanel() = default;

juce::Component& HarmonyPanel::inView (int view, juce::Component& widget)
{
    // There is no range check, so view must be 0, 1 or 2. Returning the widget lets a call wrap
    // add() and still hand the result to a stored pointer, as with secondVoicePanel.
    viewWidgets[(size_t)view].push_back (&widget);
    return widget;
}

void HarmonyPanel::addChildren (VornParameterManager& m, VornSource& engine)
{
    using namespace ScreenWidgets;
    const ButtonColours colours { juce::Colour (0xff2d2d2d), juce::Colour (0xffffffff), juce::Colour (0xff736b64),
                                  juce::Colour (0xff3f7e00) };
    const auto speaker = loudspeaker (juce::Colour (0x00808080), juce::Colour (0x00808080));
    const auto rotary = juce::Slider::RotaryHorizontalDrag;
    const auto incDec = juce::Slider::IncDecButtons;
    const juce::Colour blue (0xff00ffff), red (0xffff0000), green (0xff008000), white (0xffffffff);
    const auto centredRight = juce::Justification::centredRight;
    const auto centredLeft = juce::Justification::centredLeft;

    // Forwards to children.add so that each line reads as widget plus bounds; the reference it
    // returns is what inView records.
    auto add = [&] (auto widget, juce::Rectangle<int> bounds) -> juce::Component&
    { return children.add (std::move (widget), bounds); };
    // Each lamp is an image button bound to its parameter key, drawn with the shared lamp images,
    // with this panel as listener.
    auto lamp = [&] (const char* name, const char* key, juce::Rectangle<int> bounds) -> juce::Component&
    {
        auto& button = children.add (imageButton (m, name, key, ScreenWidgets::lamp(), this), bounds);
        button.setButtonText ("new button");
        return button;
    };

    // The keyboard takes the engine and three parameter keys and covers nearly the whole panel,
    // from (8, 36) to (1016, 500). It belongs to no view, so setView never hides it; instead
    // setView tells it whether view 1 is open.
    keyboard = &children.add (std::make_unique<VornChanterKeyboard> (m, "MIDI_CHANTER_IN_NOTE", "MIDI_CHANTER_OUT_NOTE",
                                                                     "CHANTER_SECOND_NOTE", engine),
                              { 8, 36, 1008, 464 });
    keyboard->setName ("keyboardComponent");
    add (group ("new group", "group"), { 23, 14, 122, 168 });
    add (imageButton (m, "new button", "DRONE_ON_3", speaker, this), { 24, 14, 60, 60 });
    // View 1's groups. The one stored as secondVoicePanel is the group that paint tests to know
    // that view 1 is open.
    inView (1, add (group ("groupHarmony3_st2", "group"), { 884, 370, 132, 72 }));
    inView (1, add (group ("groupHarmony2_st2", "group"), { 700, 435, 316, 55 }));
    secondVoicePanel = &inView (1, add (group ("groupHarmony_st2", "group"), { 700, 370, 192, 72 }));
    // vibratoPanel is the view 2 group that paint tests before filling the vibrato outline.
    vibratoPanel = &inView (2, add (group ("groupChanter_st2", "group"), { 632, 435, 384, 55 }));
    inView (2, add (group ("groupVibrato_st2", "group"), { 632, 370, 232, 72 }));
    inView (2, add (group ("groupGlissando_st2", "group"), { 858, 370, 158, 72 }));
    // The view 0 groups start at x 523, matching firstVoiceOutline, which is built with left 524.
    inView (0, add (group ("group1_st2", "group"), { 523, 435, 493, 55 }));
    inView (0, lamp ("alterationLed", "MIDI_CHANTER_ALTERATION", { 531, 442, 41, 41 }));
    add (group ("new group", "group"), { 292, 14, 122, 168 });
    add (group ("new group", "group"), { 157, 14, 122, 168 });
    inView (0, add (group ("group3_st2", "group"), { 752, 370, 264, 72 }));
    inView (0, add (group ("group2_st2", "group"), { 523, 370, 236, 72 }));
    inView (0, add (label (m, "toneLabel_rot_Title", "_tone_title", {}, title (16)), { 762, 384, 17, 43 }));
    inView (0, add (knob (m, "fineTuningSlider_R", "LA3_FREQUENCY", rotary, red, this, white), { 556, 386, 42, 42 }));
    inView (0, add (knob (m, "toneSlider", "TONE", incDec, red, this, white), { 784, 388, 75, 36 }));
    inView (0, add (label (m, "tuningLabel_rot_Title", "_tuning_title", {}, title (16)), { 535, 384, 17, 43 }));
    inView (0,
            add (label (m, "aValueLabel_lcd", "_la3_frequency", "LA3_FREQUENCY", display (18)), { 661, 392, 85, 28 }));
    inView (0, add (label (m, "keyLabel_lcd", "_fondamental", "FONDAMENTAL", display (18)), { 864, 392, 48, 28 }));
    inView (0, add (label (m, "keyFreqLabel_lcd", "_fond_tuning", "FOND_TUNING", display (18)), { 918, 392, 85, 28 }));
    inView (0, add (label (m, "aLabel_lcd", "_la", {}, display (18)), { 608, 392, 48, 28 }));
    inView (0, add (comboBox (m, "scaleComboBox", "MIDI_CHANTER_MODE"), { 724, 448, 280, 28 }));
    // The drone columns start near x 24, 157 and 292 for drones 3, 2 and 1. They join no view, so
    // setView never hides them.
    add (imageButton (m, "new button", "DRONE_ON_1", speaker, this), { 294, 16, 60, 60 });
    add (label (m, "vornLabel9_lcd", "_drone_tuning", "DRONE_TUNING_1", display (20)), { 307, 100, 90, 28 });
    add (label (m, "vornLabel13_lcd", "_drone_note", "DRONE_NOTE_1", display (20)), { 345, 30, 52, 28 });
    add (knob (m, "vornSlider4_B", "DRONE_GAIN_1", rotary, blue, this), { 306, 131, 42, 42 });
    add (knob (m, "vornSlider7_R", "DRONE_TUNING_1", rotary, red, this), { 360, 130, 42, 42 });
    add (imageButton (m, "new button", "DRONE_ON_2", speaker, this), { 158, 14, 60, 60 });
    add (label (m, "vornLabel12_lcd", "_drone_tuning", "DRONE_TUNING_2", display (20)), { 173, 100, 90, 28 });
    add (label (m, "vornLabel16_lcd", "_drone_note", "DRONE_NOTE_2", display (20)), { 211, 30, 52, 28 });
    add (knob (m, "vornSlider8_B", "DRONE_GAIN_2", rotary, blue, this), { 171, 131, 42, 42 });
    add (knob (m, "vornSlider10_R", "DRONE_TUNING_2", rotary, red, this), { 224, 131, 42, 42 });
    add (label (m, "vornLabel18_lcd", "_drone_tuning", "DRONE_TUNING_3", display (20)), { 38, 100, 90, 28 });
    add (label (m, "vornLabel21_lcd", "_drone_note", "DRONE_NOTE_3", display (20)), { 76, 30, 52, 28 });
    add (knob (m, "vornSlider12_B", "DRONE_GAIN_3", rotary, blue, this), { 37, 131, 42, 42 });
    add (knob (m, "vornSlider14_R", "DRONE_TUNING_3", rotary, red, this), { 90, 131, 42, 42 });
    inView (1, add (comboBox (m, "secondVoiceScaleCombo", "CHANTER_SECOND_HARMONY"), { 712, 448, 294, 28 }));
    inView (1,
            add (knob (m, "secondVoicePresenceSlider_B", "CHANTER_SECOND_PRESENCE", rotary, blue, this),
                 { 946, 386, 42, 42 }));
    inView (1, lamp ("secondVoiceLed", "CHANTER_SECOND_ACTIVE", { 832, 386, 41, 41 }));
    // Each view tab is stored at the index of the view it opens; buttonClicked relies on this to
    // call setView with that index.
    viewTabs[0] = &children.add (textButton (m, "displayVoice1Button_tab", "_first_voice", {}, colours, this),
                                 { 704, 346, 100, 24 });
    viewTabs[1] = &children.add (textButton (m, "displayVoice2Button_tab", "_second_voice", {}, colours, this),
                                 { 807, 346, 100, 24 });
    inView (1,
            add (label (m, "secondVoiceScaleLabel_rot_Title", "_chanter_second_harmony", "CHANTER_SECOND_HARMONY",
                        title (16)),
                 { 708, 381, 24, 50 }));
    // The key tabs lie at the top right, outside every view, so setView never hides them.
    chanterKeyTab = &children.add (textButton (m, "midiChanterTonaButton_tab", "_chanter_tona", {}, colours, this),
                                   { 875, 9, 140, 24 });
    instrumentKeyTab = &children.add (textButton (m, "instrumentTonaButton_tab", "_instrument_tona", {}, colours, this),
                                      { 744, 9, 126, 24 });
    inView (
        2,
        add (knob (m, "vibratoEmphasizerSlider_B", "PITCHBEND_EMPHASIZER", rotary, green, this), { 808, 385, 42, 42 }));
    viewTabs[2] = &children.add (textButton (m, "displayVibratoButton_tab", "_vibrato_fing", {}, colours, this),
                                 { 910, 346, 100, 24 });
    inView (2, add (comboBox (m, "chanterSelectionCombo", "MIDI_CHANTER_TYPE_CURRENT"), { 745, 449, 256, 28 }));
    inView (0,
            add (textButton (m, "new button", "_midi_chanter_alteration", "MIDI_CHANTER_ALTERATION", colours, this),
                 { 567, 446, 150, 33 }));
    inView (
        2,
        add (textButton (m, "vibratoAcceptButton", "_midi_chanter_pitchbend", "MIDI_CHANTER_PITCHBEND", colours, this),
             { 726, 387, 74, 38 }));
    inView (2,
            add (textButton (m, "glissandoButton", "_midi_glissando", "MIDI_GLISSANDO", colours, this),
                 { 931, 387, 74, 38 }));
    inView (1,
            add (textButton (m, "secondVoiceButton", "_chanter_second_active", "CHANTER_SECOND_ACTIVE", colours, this),
                 { 736, 388, 91, 38 }));
    inView (2, lamp ("glissandoLed", "MIDI_GLISSANDO", { 890, 386, 41, 41 }));
    inView (2, add (label (m, "glissando_rot_Title", "GLISSANDO", {}, title (16)), { 866, 380, 20, 52 }));
    inView (2, add (label (m, "vibrato_rot_Title", "VIBRATO", {}, title (16)), { 640, 379, 20, 52 }));
    inView (2, add (label (m, "chanterTitle", "_chanter_title", {}, title (16, centredLeft)), { 642, 451, 94, 24 }));
    inView (2, lamp ("vibratoLed", "MIDI_CHANTER_PITCHBEND", { 687, 386, 41, 41 }));
    inView (1, add (label (m, "secondVoiceVoiceLabel_rot_Title", "_volume", {}, title (16)), { 892, 381, 24, 50 }));
    inView (2, add (label (m, "pitchbend_rot_Title", "PITCHBEND", {}, title (16)), { 656, 379, 20, 52 }));
    inView (1,
            add (label (m, "secondVoiceScaleLabel2_rot_Title", "_chanter_second_harmony", "CHANTER_SECOND_HARMONY",
                        title (16)),
                 { 908, 381, 24, 50 }));
    // Incremental detune controls sit between each drone's note display and its tuning display, in
    // the same column order as above.
    add (knob (m, "new Vorn slider", "DRONE_DETUNE_3", incDec, red, this), { 36, 58, 94, 40 });
    add (knob (m, "new Vorn slider", "DRONE_DETUNE_1", incDec, red, this), { 304, 58, 94, 40 });
    add (knob (m, "new Vorn slider", "DRONE_DETUNE_2", incDec, red, this), { 170, 58, 94, 40 });
    // Unit labels beside the lower right of each drone's tuning knob.
    add (label (m, "chanterTitle", "Hz", {}, title (12, centredRight)), { 117, 156, 24, 24 });
    add (label (m, "chanterTitle", "Hz", {}, title (12, centredRight)), { 251, 156, 24, 24 });
    add (label (m, "chanterTitle", "Hz", {}, title (12, centredRight)), { 386, 156, 24, 24 });
    // Catches a widget added or removed here without numChildren (67) being updated to match.
    jassert (children.size() == numChildren);
}

void HarmonyPanel::buildOutlines()
{
    firstVoiceOutline = tabbedPanel (524.0f);
    vibratoOutline = tabbedPanel (634.0f);
}

void HarmonyPanel::composeDrawings (juce::Graphics& g) const
{
    // setOpacity(1) comes first so each picture is drawn opaque, even after the translucent fill
    // below has changed the current colour. Passing false draws the image's own colours instead of
    // filling its alpha with the brush.
    auto draw = [&g] (const char* picture, juce::Rectangle<float> area, juce::RectanglePlacement placement)
    {
        g.setOpacity (1.0f);
        g.drawImageWithin (VornLookAndFeel::getEmbeddedImage (picture), (int)area.getX(), (int)area.getY(),
                           (int)area.getWidth(), (int)area.getHeight(), placement, false);
    };
    // Centred, and shrunk to fit its area if it is larger, but never enlarged.
    const auto reduced = juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize;

    // The chanter drawing goes first, so the translucent strip behind the key tabs and the drone
    // drawings lie on top of it.
    draw ("CHANTER_DRAWING_972X388_png", { 20, 74, 972, 388 }, juce::RectanglePlacement::centred);
    draw ("DRONE_DRAWING_691X343_png", { 176, 75, 344, 253 }, reduced);
    g.setColour (juce::Colour (0x2fffffff));
    g.fillRoundedRectangle (736.0f, 4.0f, 296.0f, 34.0f, 4.0f);
    draw ("DRONE_DRAWING_251X987_png", { 80, 19, 80, 237 }, reduced);
    draw ("DRONE_DRAWING_620X838_png", { 88, 43, 248, 227 }, reduced);
}

void HarmonyPanel::setView (int view)
{
    // True only in view 1, so the keyboard shows second-voice notes only there.
    keyboard->setSecondVoiceView (view == 1);
    for (int tab = 0; tab < 3; ++tab)
        viewTabs[(size_t)tab]->setToggleState (view == tab, juce::dontSendNotification);
    // Each list is shown or hidden whole, by comparing its own view number with view; for a view
    // of 5, every list hides.
    for (int shown : { 1, 0, 2 })
        for (auto* widget : viewWidgets[(size_t)shown])
            widget->setVisible (view == shown);
    // paint's panel shape depends on which group is now visible.
    repaint();
}

void HarmonyPanel::setChanterTonality (bool chanterKey)
{
    // The two key tabs always show opposite states.
    chanterKeyTab->setToggleState (chanterKey, juce::dontSendNotification);
    instrumentKeyTab->setToggleState (!chanterKey, juce::dontSendNotification);
    keyboard->setChanterTonality (chanterKey);
}

void HarmonyPanel::buttonClicked (juce::Button* button)
{
    // Parameter-bound widgets created with this panel as listener also arrive here, but they match
    // none of these pointers and are ignored.
    for (int tab = 0; tab < 3; ++tab)
        if (button == viewTabs[(size_t)tab])
            setView (tab);
    if (button == chanterKeyTab)
        setChanterTonality (true);
    else if (button == instrumentKeyTab)
        setChanterTonality (false);
}

void HarmonyPanel::paint (juce::Graphics& g)
{
    // A vertical gradient from y 342, the tab strip's top, to y 484, near the panel's bottom. x is
    // 0 at both ends, so the colour varies with y only.
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0x7f787878), 0.0f, 342.0f, juce::Colour (0x7f545454), 0.0f, 484.0f, false));
    // The visible group tells which view is open. View 1 gets a plain rounded rectangle over the
    // strip and panel from x 700 to 1014, view 2 the outline from x 634, and view 0 (or no view)
    // the outline from x 524.
    if (secondVoicePanel->isVisible())
        g.fillRoundedRectangle (700.0f, 342.0f, 314.0f, 146.0f, 4.0f);
    else if (vibratoPanel->isVisible())
        g.fillPath (vibratoOutline);
    else
        g.fillPath (firstVoiceOutline);

    // The composed background is drawn after the fill, so the panel shape lies behind it.
    paintBackground (g);
}
