// Labels: captions and values, colours, fonts, the preset label.

#include "GuiFixtures.h"

#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornPresetLabel.h"
#include "ui/VornRessources.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
// Gives the label's text colour as one 32-bit ARGB value, so the checks below can compare it with
// hex constants such as 0xff87d0d0.
juce::uint32 textColourOf (const juce::Label& label)
{
    return label.findColour (juce::Label::textColourId).getARGB();
}
} // namespace

TEST (VornLabel, ShowsCaptionOrValueByParameterType)
{
    // Each case's label first shows its own caption, "_midi" as "MIDI". Binding it to a parameter
    // then replaces that text with the parameter's caption or its value, depending on the case's
    // flag.
    GuiModel model;
    TestParameters parameters;
    // The text parameter holds "_save", so the TEST_TEXT case expects the translated "SAVE".
    parameters.text().setValue ("_save", true, false);
    parameters.level().setValue (42, true);

    struct
    {
        const char* key;
        bool showValue;
        const char* shown;
    } cases[] = {
        { "TEST_FLAG", false, "SAVE" }, // the parameter's caption, not the label's own
        { "TEST_FLAG", true, "" }, // off: nothing
        { "TEST_TEXT", true, "SAVE" }, // a string value is translated
        { "TEST_LEVEL", true, "42" }, // a number is shown as it stands
        { "TEST_LEVEL", false, "VOLUME" }, { "LANGUAGE", true, "english" }, // a list shows its value text
    };
    // A fresh label per case, so no earlier binding or mode carries over into the next case.
    for (auto& c : cases)
    {
        VornLabel label ("valueLabel", "_midi");
        EXPECT_EQ (label.getText(), "MIDI");
        label.setParameter (c.key, *parameters.manager);
        label.setShowParameterValue (c.showValue);
        EXPECT_EQ (label.getText(), c.shown) << c.key << " " << c.showValue;
    }

    VornLabel flagLabel ("flagLabel", "_midi");
    flagLabel.setParameter ("TEST_FLAG", *parameters.manager);
    flagLabel.setShowParameterValue (true);
    // The flag's caption changes only after binding. In value mode the label shows the new
    // "VOLUME". Switched to caption mode it shows "SAVE", the caption it took when it was bound.
    parameters.flag().setValue (true, true);
    parameters.flag().setLabel ("_volume");
    deliverChanges();
    EXPECT_EQ (flagLabel.getText(), "VOLUME") << "a bool reads its caption again at each refresh";
    flagLabel.setShowParameterValue (false);
    EXPECT_EQ (flagLabel.getText(), "SAVE") << "the caption label is read once per binding";
    EXPECT_EQ (parameters.owner.calls, 0);
}

TEST (VornLabel, EmptyKeyReleasesAndKeepsWhatItShows)
{
    GuiModel model;
    TestParameters parameters;
    VornLabel label ("valueLabel", "_midi");
    label.setParameter ("TEST_LEVEL", *parameters.manager);
    label.setShowParameterValue (true);
    // An empty key unbinds the label. It keeps the text "50" it showed for the level, and keeps
    // the level's caption "_volume".
    label.setParameter ("", *parameters.manager);
    EXPECT_EQ (label.getParameter(), nullptr);
    EXPECT_EQ (label.getText(), "50");
    EXPECT_EQ (label.getCaptionLabel(), "_volume");

    // The level changes to 60 after the unbinding, but no update reaches the label, so it still
    // shows "50". Only an explicit refresh redraws it, as its caption.
    parameters.level().setValue (60, true);
    deliverChanges();
    EXPECT_EQ (label.getText(), "50") << "no longer listening";
    label.refresh();
    EXPECT_EQ (label.getText(), "VOLUME") << "unbound: its caption";
}

TEST (VornLabel, ColoursAndFontStyles)
{
    GuiModel model;
    VornLabel title ("glissando_rot_Title", "_midi");
    VornLabel plain ("plainLabel", "_midi");
    // The two labels differ only in their names, yet their text colours differ.
    EXPECT_EQ (textColourOf (title), 0xff8a817au);
    EXPECT_EQ (textColourOf (plain), 0xffcdc8c3u) << "the look-and-feel's default";

    plain.setColour (juce::Label::backgroundColourId, juce::Colour (0xff123456));
    EXPECT_EQ (textColourOf (plain), 0xff123456u) << "any colour id sets the text colour";

    // The bold 22-point font is set first, so the checks below show that setFontStyle keeps its
    // height. Style 3 switches the typeface to VT323 and the text colour to 0xff87d0d0. Style 0
    // goes back to the default sans-serif.
    plain.setFont (juce::Font (22.0f, juce::Font::bold));
    plain.setFontStyle (3);
    EXPECT_EQ (plain.getFont().getTypefaceName(), "VT323");
    EXPECT_FLOAT_EQ (plain.getFont().getHeight(), 22.0f);
    EXPECT_EQ (textColourOf (plain), 0xff87d0d0u);

    plain.setFontStyle (0);
    EXPECT_EQ (plain.getFont().getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FLOAT_EQ (plain.getFont().getHeight(), 22.0f);
}

TEST (VornPresetLabel, TextColourFollowsPresetModified)
{
    GuiEngine rig;
    auto& modified = rig.get<VornBoolParameter> ("PRESET_MODIFIED");
    VornPresetLabel label (rig.parameters(), "presetLabel_ecran", "");
    label.setParameter ("PRESET_NAME", rig.parameters());
    label.setShowParameterValue (true);
    label.setSize (367, 40);
    // The label is painted once, so its starting colour is checked after a paint. With
    // PRESET_MODIFIED set it is 0xdcffae27, otherwise 0xff87d0d0.
    snapshotOf (label);
    EXPECT_EQ (textColourOf (label), modified.getValue() ? 0xdcffae27u : 0xff87d0d0u);

    // true, false, true tests the switch in both directions, and a return to true after false.
    for (bool on : { true, false, true })
    {
        modified.setValue (on, true);
        deliverChanges();
        EXPECT_EQ (textColourOf (label), on ? 0xdcffae27u : 0xff87d0d0u) << on;
    }
    EXPECT_EQ (label.getText(), rig.engine->getParameters().getStringValue ("PRESET_NAME"));
}

TEST (VornPresetLabel, DrawsItsDisplayBarOnlyWhenNarrowerThan400)
{
    GuiEngine rig;
    // Until the picture is embedded it decodes to an empty image, which draws nothing.
    const bool embedded = VornLookAndFeel::getEmbeddedImage ("ECRAN_png").isValid();

    // 399 and 400 sit on either side of the width limit. Pixel (2, 20), at the left edge, is
    // opaque only when the picture is embedded and the width is below 400.
    for (int width : { 399, 400 })
    {
        VornPresetLabel label (rig.parameters(), "presetLabel_ecran", "");
        label.setSize (width, 40);
        const auto image = snapshotOf (label);
        EXPECT_EQ (image.getPixelAt (2, 20).getAlpha() > 0, embedded && width < 400) << width;
    }
}

TEST (VornRessources, FillsItselfWhite)
{
    // Painted at 10 by 10, both opposite corners must read opaque white, 0xffffffff.
    VornRessources filler;
    filler.setSize (10, 10);
    const auto image = snapshotOf (filler);
    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), 0xffffffffu);
    EXPECT_EQ (image.getPixelAt (9, 9).getARGB(), 0xffffffffu);
}
} // namespace cornavox::test
