/*
 * Builds the studio effects screen by walking a table of child rows in order and creating lamps,
 * levers, captions, knobs, drop-downs and two command buttons, each at fixed bounds and mostly
 * bound to a parameter by key. The background is composed once for each scale by
 * composeBackground, from translucent panels, effect card pictures and ornaments, and is copied at
 * paint. The panel listens to the DELAY_LIST parameter so that the tap button shows only for the
 * custom delay choice. It handles clicks of its two command buttons itself, sending them to the
 * engine's delay effect and to the main frame. The constructor must create the children before it
 * fetches the delay list and sets the tap button's visibility, and the destructor unregisters the
 * listener.
 */
#include "screens/StudioPanel.h"

#include "effects/EffectChain.h"
#include "effects/VornDelay.h"
#include "engine/VornSource.h"
#include "params/VornEnumParameter.h"
#include "params/VornParameterManager.h"
#include "screens/VnMainFrame.h"
#include "ui/VornComboBox.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

#include <array>

namespace SW = ScreenWidgets;

namespace
{
// What a table row makes: addChildren switches on it to choose the widget factory and the Child
// fields to read.
enum Kind
{
    lampChild, ///< the effect's red lamp: unlit while off, lit while on
    leverChild, ///< the effect's lever switch: down while off, up while on
    captionChild, ///< a label, centred
    knobChild, ///< a rotary knob
    listChild, ///< a drop-down
    commandChild ///< a text button of the screen's own
};

// Opaque ARGB knob fills (alpha byte ff), wrapped in juce::Colour when each knob is created.
constexpr juce::uint32 knobBlue = 0xff6495ed, knobBrown = 0xffd2691e, knobGreen = 0xff008000, knobRed = 0xffff0000;

// One row of childTable. Fields that a kind does not use are left zero or given as empty strings.
struct Child
{
    Kind kind;
    const char* name;
    const char* text; ///< translation label of a caption or command
    const char* key; ///< bound parameter; empty for none
    juce::Rectangle<int> bounds;
    int fontHeight = 0; ///< captions
    int fontStyle = 0; ///< captions
    juce::uint32 fill = 0; ///< knobs
};

// In the order of creation, which is the stacking order (back to front).
const Child childTable[StudioPanel::numChildren] = {
    { lampChild, "new button", "", "DELAY_ON", { 480, 114, 32, 32 } }, // 1
    { captionChild, "vornLabel44_fx", "_delay_tempo", "DELAY_TEMPO", { 503, 168, 79, 24 }, 15, 0 }, // 2
    { knobChild, "vornSlider19_N", "", "DELAY_TIME", { 519, 188, 40, 40 }, 0, 0, knobBlue }, // 3
    { captionChild, "vornLabel34_fx", "_humanize_rate", "HUMANIZE_RATE", { 735, 168, 47, 24 }, 14, 0 }, // 4
    { captionChild, "vornLabel35_fx", "_humanize_tone", "HUMANIZE_TONE", { 822, 168, 48, 24 }, 14, 0 }, // 5
    { lampChild, "new button", "", "FLANGER_ON", { 901, 354, 32, 32 } }, // 6
    { knobChild, "vornSlider25_N", "", "DELAY_TEMPO", { 519, 188, 40, 40 }, 0, 0, knobBlue }, // 7
    { lampChild, "new button", "", "REV_CHT_ON", { 326, 114, 32, 32 } }, // 8
    { lampChild, "ledEqChanter", "", "EQ_CHT_ON", { 175, 106, 32, 32 } }, // 9
    { captionChild, "vornLabel_fx", "_bass", "", { 133, 109, 42, 24 }, 14, 0 }, // 10
    { captionChild, "vornLabel2_fx", "_medium", "", { 207, 109, 46, 24 }, 14, 0 }, // 11
    { captionChild, "vornLabel3_fx", "_treble", "", { 151, 176, 80, 24 }, 14, 0 }, // 12
    { leverChild, "new button", "", "REV_DRO_ON", { 322, 432, 40, 40 } }, // 13
    { captionChild, "vornLabel8_fx", "_rev_cht_width", "REV_CHT_WIDTH", { 351, 168, 64, 24 }, 14, 0 }, // 14
    { captionChild, "vornLabel9_fx", "_rev_cht_size", "REV_CHT_SIZE", { 279, 168, 48, 24 }, 14, 0 }, // 15
    { knobChild, "vornSlider2_N", "", "EQ_DRO_MID", { 203, 307, 50, 50 }, 0, 0, knobBrown }, // 16
    { knobChild, "vornSlider_N", "", "EQ_DRO_BASS", { 129, 307, 50, 50 }, 0, 0, knobBrown }, // 17
    { knobChild, "vornSlider3_N", "", "EQ_DRO_TREB", { 166, 374, 50, 50 }, 0, 0, knobBrown }, // 18
    { knobChild, "vornSlider4_N", "", "EQ_CHT_BASS", { 129, 67, 50, 50 }, 0, 0, knobBlue }, // 19
    { knobChild, "vornSlider5_N", "", "EQ_CHT_MID", { 203, 67, 50, 50 }, 0, 0, knobBlue }, // 20
    { knobChild, "vornSlider6_N", "", "EQ_CHT_TREB", { 166, 134, 50, 50 }, 0, 0, knobBlue }, // 21
    { knobChild, "vornSlider7_N", "", "REV_DRO_QTY", { 317, 308, 50, 50 }, 0, 0, knobBrown }, // 22
    { knobChild, "vornSlider8_N", "", "REV_DRO_WIDTH", { 363, 429, 36, 36 }, 0, 0, knobBrown }, // 23
    { knobChild, "vornSlider9_N", "", "REV_DRO_SIZE", { 285, 429, 36, 36 }, 0, 0, knobBrown }, // 24
    { knobChild, "vornSlider10_N", "", "REV_CHT_QTY", { 317, 68, 50, 50 }, 0, 0, knobBlue }, // 25
    { knobChild, "vornSlider11_N", "", "REV_CHT_WIDTH", { 365, 189, 36, 36 }, 0, 0, knobBlue }, // 26
    { knobChild, "vornSlider12_N", "", "REV_CHT_SIZE", { 285, 189, 36, 36 }, 0, 0, knobBlue }, // 27
    { knobChild, "vornSlider16_N", "", "SPREAD_VOLUME", { 758, 328, 50, 50 }, 0, 0, knobRed }, // 28
    { captionChild, "vornLabel17_rot_deg", "_drones", "", { 8, 256, 56, 224 }, 50, 1 }, // 29
    { captionChild, "vornLabel18_fx", "_bass", "", { 133, 349, 42, 24 }, 14, 0 }, // 30
    { captionChild, "vornLabel19_fx", "_medium", "", { 207, 349, 46, 24 }, 14, 0 }, // 31
    { captionChild, "vornLabel20_fx", "_treble", "", { 151, 416, 80, 24 }, 14, 0 }, // 32
    { leverChild, "new button", "", "DELAY_ON", { 476, 192, 40, 40 } }, // 33
    { captionChild, "vornLabel10_fx", "_delay_feedback", "DELAY_FEEDBACK", { 519, 96, 49, 24 }, 13, 0 }, // 34
    { knobChild, "vornSlider18_N", "", "DELAY_MIX", { 472, 69, 50, 50 }, 0, 0, knobBlue }, // 35
    { captionChild, "vornLabel23_fx", "_flanger_freq", "FLANGER_FREQ", { 848, 328, 44, 24 }, 15, 0 }, // 36
    { captionChild, "new VornLabel", "_flanger_delay", "FLANGER_DELAY", { 842, 408, 79, 24 }, 14, 0 }, // 37
    { knobChild, "vornSlider20_N", "", "FLANGER_DELAY", { 858, 429, 40, 40 }, 0, 0, knobGreen }, // 38
    { knobChild, "vornSlider21_N", "", "FLANGER_MIX", { 892, 308, 50, 50 }, 0, 0, knobGreen }, // 39
    { knobChild, "vornSlider22_N", "", "FLANGER_FREQ", { 851, 348, 40, 40 }, 0, 0, knobGreen }, // 40
    { captionChild, "vornLabel26_fx", "_flanger_regen", "FLANGER_REGEN", { 919, 408, 79, 24 }, 15, 0 }, // 41
    { knobChild, "vornSlider23_N", "", "FLANGER_REGEN", { 937, 429, 40, 40 }, 0, 0, knobGreen }, // 42
    { leverChild, "new button", "", "VIBRATO_ON", { 631, 192, 40, 40 } }, // 43
    { captionChild, "vornLabel28_fx", "_vibrato_freq", "VIBRATO_FREQ", { 578, 168, 58, 24 }, 14, 0 }, // 44
    { knobChild, "vornSlider24_N", "", "VIBRATO_FREQ", { 589, 189, 40, 40 }, 0, 0, knobBlue }, // 45
    { knobChild, "vornSlider26_N", "", "VIBRATO_DELAY", { 624, 69, 50, 48 }, 0, 0, knobBlue }, // 46
    { captionChild, "vornLabel30_fx", "_vibrato_regen", "VIBRATO_REGEN", { 642, 168, 95, 24 }, 14, 0 }, // 47
    { knobChild, "vornSlider27_N", "", "VIBRATO_REGEN", { 670, 189, 40, 40 }, 0, 0, knobBlue }, // 48
    { leverChild, "switchFlanger", "", "FLANGER_ON", { 897, 432, 40, 40 } }, // 49
    { knobChild, "volumeSlider2_N", "", "GAIN", { 638, 328, 50, 50 }, 0, 0, knobRed }, // 50
    { captionChild, "volumeLabel2_deg4", "_gain", "GAIN", { 592, 272, 96, 48 }, 60, 5 }, // 51
    { listChild, "secondVoiceScaleCombo", "", "REV_CHT_LIST", { 286, 146, 112, 24 } }, // 52
    { listChild, "secondVoiceScaleCombo", "", "FLANGER_LIST", { 863, 386, 112, 24 } }, // 53
    { captionChild, "vornLabel4_fx", "_rev_dro_width", "REV_DRO_WIDTH", { 349, 408, 64, 24 }, 14, 0 }, // 54
    { captionChild, "vornLabel32_fx", "_rev_dro_size", "REV_DRO_SIZE", { 279, 408, 48, 24 }, 14, 0 }, // 55
    { captionChild, "vornLabel5_rot_deg", "_chanter", "", { 8, 16, 56, 224 }, 50, 1 }, // 56
    { captionChild, "vornLabel36_fx", "_humanize_volume", "HUMANIZE_VOLUME", { 760, 134, 79, 24 }, 14, 0 }, // 57
    { knobChild, "vornSlider15_N", "", "HUMANIZE_VOLUME", { 782, 152, 40, 40 }, 0, 0, knobBlue }, // 58
    { knobChild, "vornSlider14_N", "", "HUMANIZE_TONE", { 824, 189, 40, 40 }, 0, 0, knobBlue }, // 59
    { knobChild, "vornSlider13_N", "", "HUMANIZE_RATE", { 739, 189, 40, 40 }, 0, 0, knobBlue }, // 60
    { lampChild, "new button", "", "HUMANIZE_ON", { 785, 79, 32, 32 } }, // 61
    { captionChild, "vornLabel37_deg2", "_humanize", "", { 736, 42, 128, 28 }, 35, 4 }, // 62
    { leverChild, "new button", "", "HUMANIZE_ON", { 782, 192, 40, 40 } }, // 63
    { leverChild, "new button", "", "EQ_CHT_ON", { 171, 192, 40, 40 } }, // 64
    { leverChild, "new button", "", "REV_CHT_ON", { 322, 192, 40, 40 } }, // 65
    { lampChild, "new button", "", "SPREAD_ON", { 767, 384, 32, 32 } }, // 66
    { leverChild, "switchSpread", "", "SPREAD_ON", { 763, 432, 40, 40 } }, // 67
    { leverChild, "new button", "", "DELAY_FEEDBACK", { 537, 116, 24, 24 } }, // 68
    { leverChild, "new button", "", "VALVE_ON", { 915, 192, 40, 40 } }, // 69
    { knobChild, "vornSlider17_N", "", "VALVE_VOLUME", { 910, 87, 50, 50 }, 0, 0, knobBlue }, // 70
    { captionChild, "vornLabel43_deg3", "_valve", "", { 888, 30, 96, 40 }, 50, 5 }, // 71
    { lampChild, "new button", "", "VALVE_ON", { 919, 144, 32, 32 } }, // 72
    { listChild, "secondVoiceScaleCombo", "", "HUMANIZE_LIST", { 742, 112, 112, 24 } }, // 73
    { listChild, "secondVoiceScaleCombo", "", "VIBRATO_LIST", { 593, 146, 112, 24 } }, // 74
    { lampChild, "new button", "", "REV_DRO_ON", { 326, 354, 32, 32 } }, // 75
    { listChild, "secondVoiceScaleCombo", "", "DELAY_LIST", { 440, 146, 112, 24 } }, // 76
    { captionChild, "vornLabel48_fx", "_delay_time", "DELAY_TIME", { 503, 168, 79, 24 }, 15, 0 }, // 77
    { leverChild, "new button", "", "EQ_DRO_ON", { 171, 432, 40, 40 } }, // 78
    { lampChild, "new button", "", "EQ_DRO_ON", { 175, 346, 32, 32 } }, // 79
    { captionChild, "volumeLabel3_deg4", "_vol_max", "", { 623, 384, 74, 24 }, 20, 0 }, // 80
    { commandChild, "tapButton", "TAP", "", { 426, 104, 46, 40 } }, // 81
    { listChild, "secondVoiceScaleCombo", "", "DELAY_SYNC_LIST", { 432, 195, 48, 24 } }, // 82
    { captionChild, "vornLabel49_fx", "_delay_sync_list", "DELAY_SYNC_LIST", { 424, 168, 79, 24 }, 15, 0 }, // 83
    { lampChild, "new button", "", "VIBRATO_ON", { 633, 114, 32, 32 } }, // 84
    { captionChild, "vornLabel17_rot_deg", "_mix", "", { 520, 248, 56, 232 }, 50, 1 }, // 85
    { listChild, "secondVoiceScaleCombo", "", "REV_DRO_LIST", { 286, 386, 112, 24 } }, // 86
    { commandChild, "duplicateEffectsButton", "_duplicate_effects", "", { 422, 464, 134, 39 } }, // 87
    { lampChild, "new button", "", "DELAY_FEEDBACK", { 523, 120, 16, 16 } }, // 88
};

/** An effect card's picture, drawn centred within its area, or stretched over it. */
struct Card
{
    // The embedded image's name, looked up through VornLookAndFeel::getEmbeddedImage each time the
    // card is measured or drawn.
    const char* picture;
    // The design-unit area the picture fits into. Its proportions are kept unless stretched is
    // set.
    juce::Rectangle<int> area;
    // When true, the picture fills area exactly, both in composeBackground and in cardArea.
    bool stretched = false;
};

/** The effect cards, in the order they are drawn (back to front); the
    first cardsUnderOrnaments lie under the ornaments and drone drawings. */
const std::array<Card, 11> cards { {
    { "CARD_VALVE_243X339_png", { 848, 0, 176, 264 } },
    { "CARD_HUMANIZE_243X339_png", { 704, 8, 192, 248 } },
    { "CARD_DELAY_243X339_png", { 400, 9, 192, 244 } },
    { "CARD_REVERB_243X339_png", { 248, 248, 192, 247 } },
    { "CARD_REVERB_243X339_png", { 248, 8, 192, 247 } },
    { "CARD_EQ_243X339_png", { 102, 248, 176, 248 }, true },
    { "CARD_EQ_243X339_png", { 102, 8, 176, 248 } },
    { "CARD_VIBRATO_243X339_png", { 552, 9, 192, 245 } },
    { "CARD_GAIN_243X339_png", { 576, 232, 176, 280 } },
    { "CARD_SPREAD_243X339_png", { 694, 224, 176, 296 } },
    { "CARD_FLANGER_243X339_png", { 818, 248, 200, 248 } },
} };

// drawCards draws cards[0] to cards[6] (valve, humanize, delay, both reverbs, both EQs) before the
// ornaments, and the other four after them.
constexpr size_t cardsUnderOrnaments = 7;

/** Where a card's picture lies once drawn. */
juce::Rectangle<float> cardArea (const Card& card)
{
    // The picture's own pixel size, used only for its proportions.
    const auto picture = VornLookAndFeel::getEmbeddedImage (card.picture).getBounds().toFloat();
    // A missing image has empty bounds and falls back to the whole area, as a stretched card does.
    if (card.stretched || picture.isEmpty())
        return card.area.toFloat();
    // Centred placement scales up or down to fit while keeping proportions: a picture twice as
    // tall as it is wide, in a 192 x 248 area, becomes 124 x 248, placed 34 units in from the
    // left.
    return juce::RectanglePlacement (juce::RectanglePlacement::centred).appliedTo (picture, card.area.toFloat());
}

// Captions at least this tall count as the big card titles in addChildren.
constexpr int headingHeight = 35;
// One-based child numbers, matching the counts at the ends of the table rows: child n is
// childTable[n - 1].
constexpr int tapButtonNumber = 81, importButtonNumber = 87, gainKnobNumber = 50;
constexpr int customDelay = 4; // DELAY_LIST's "_custom"

/** The overlay colours of lamp or lever number n: none tints, but a few keep their own. */
SW::ButtonPictures picturesOf (int n, Kind kind)
{
    // Every colour here has a zero alpha byte. Only the down colour's RGB changes, for children
    // 13, 49, 68 and 69.
    juce::uint32 down = 0x00ffffff;
    if (n == 13)
        down = 0x00d2691e;
    else if (n == 49 || n == 68)
        down = 0x00008000;
    else if (n == 69)
        down = 0x002b73ff;
    // Children 6, 43, 61 and 72 rest with a white RGB and all others with grey, still with zero
    // alpha.
    const juce::Colour rest (n == 6 || n == 43 || n == 61 || n == 72 ? 0x00ffffff : 0x00808080);
    // Lamps swap between the unlit and lit pictures. Both kinds get the same three colours in the
    // same order.
    if (kind == lampChild)
        return { "EFFECT_LAMP_UNLIT_142X142_png", "EFFECT_LAMP_LIT_142X142_png", rest, rest, juce::Colour (down) };
    // Only lamps and levers call this, so any other kind is a lever.
    return { "SWITCH_LEVER_DOWN_170X170_png", "SWITCH_LEVER_UP_170X170_png", rest, rest, juce::Colour (down) };
}
} // namespace

StudioPanel::StudioPanel (VornParameterManager& manager, VornSource& e, VnMainFrame& f)
    : engine (e)
    , frame (f)
{
    // Must come first: showTapButton below dereferences tapButton, which addChildren sets.
    addChildren (manager);
    // Kept for the listener, for showTapButton and for unregistering in the destructor.
    delayList = &manager.requireParameter<VornEnumParameter> ("DELAY_LIST");
    delayList->addChangeListener (this);
    // Sets the starting visibility, since the listener reacts only to later changes.
    showTapButton();
    // The size changes from zero, so JUCE calls resized, which lays the children out at their
    // table bounds.
    setSize (width, height);
    // The background is described at 1024 x 563 design units and composed by composeBackground
    // when it is first painted at a scale.
    background.setDrawing ({ 1024, 563 }, composeBackground);
}

StudioPanel::~StudioPanel()
{
    // Unregisters so that the parameter does not call back into a destroyed panel.
    delayList->removeChangeListener (this);
}

void StudioPanel::addChildren (VornParameterManager& m)
{
    // Shared by both command buttons; the fourth member is left at its default.
    const SW::ButtonColours colours {
        juce::Colour (0xff2d2d2d), juce::Colour (0xffffffff), juce::Colour (0xff736b64), {}
    };
    // Creation follows the table order, which is also the stacking order, so later rows draw over
    // earlier rows that share bounds.
    for (int n = 1; n <= numChildren; ++n)
    {
        const auto& c = childTable[n - 1];
        switch (c.kind)
        {
        case lampChild:
        case leverChild:
        {
            // Lamps and levers both become image buttons. picturesOf chooses the picture pair and
            // overlay colours by child number and kind.
            auto& button = children.add (SW::imageButton (m, c.name, c.key, picturesOf (n, c.kind), this), c.bounds);
            // Only children 9, 49 and 67 get this button text set here.
            if (n == 9 || n == 49 || n == 67)
                button.setButtonText ("new button");
            break;
        }
        case captionChild:
        {
            // Six rows reach headingHeight: 29, 51, 56, 62, 71 and 85. The 13 to 20 unit captions
            // keep the default horizontal scale.
            auto& text
                = children.add (SW::label (m, c.name, c.text, c.key,
                                           { c.fontStyle, false, (float)c.fontHeight, juce::Justification::centred }),
                                c.bounds);
            // The big card titles narrow a long word ("VALVE", "GANANCIA") rather than cut it.
            if (c.fontHeight >= headingHeight)
                text.setMinimumHorizontalScale (0.4f);
            break;
        }
        case knobChild:
        {
            // Only the gain knob, child 50, gets a white outline. The other knobs pass an empty
            // optional.
            std::optional<juce::Colour> outline;
            if (n == gainKnobNumber)
                outline = juce::Colour (0xffffffff);
            // Knobs turn by horizontal drag and use the row's fill colour.
            children.add (
                SW::knob (m, c.name, c.key, juce::Slider::RotaryHorizontalDrag, juce::Colour (c.fill), this, outline),
                c.bounds);
            break;
        }
        case listChild:
            // Drop-downs are given only their name and key.
            children.add (SW::comboBox (m, c.name, c.key), c.bounds);
            break;
        case commandChild:
        {
            // Both command rows have an empty key, so they act only through buttonClicked. Their
            // pointers are kept for the comparison there.
            auto& button = children.add (SW::textButton (m, c.name, c.text, c.key, colours, this), c.bounds);
            if (n == tapButtonNumber)
                tapButton = &button;
            else if (n == importButtonNumber)
                importButton = &button;
            break;
        }
        }
    }
    // Checks that the table filled every slot and that both command rows were met.
    jassert (children.size() == numChildren && tapButton != nullptr && importButton != nullptr);
}

void StudioPanel::showTapButton()
{
    // Only the selected ID counts: an ID of 4 shows the tap button, and any other ID hides it.
    tapButton->setVisible (delayList->getSelectedId() == customDelay);
}

std::vector<StudioPanel::CardPicture> StudioPanel::getCards()
{
    // Built in the same order as cards, so entry i matches cards[i] and the drawing order.
    std::vector<CardPicture> pictures;
    // Each area is where cardArea says the picture lands, which is narrower than the card's raw
    // area unless the card is stretched or its image is missing.
    for (const auto& card : cards)
        pictures.push_back ({ VornLookAndFeel::getEmbeddedImage (card.picture), cardArea (card) });
    return pictures;
}

void StudioPanel::composeBackground (juce::Graphics& g)
{

    // Fills an ARGB rectangle. Alpha 0x51 is about 32 % black and 0x5a about 35 %.
    auto fill = [&g] (juce::uint32 colour, int x, int y, int w, int h)
    {
        g.setColour (juce::Colour (colour));
        g.fillRect (x, y, w, h);
    };
    // Pictures drawn through a black brush: at full alpha only their own
    // alpha counts; at 0.7 they are drawn at 70 %.
    auto within = [&g] (const char* picture, float alpha, juce::Rectangle<int> area, bool onlyReduce = false)
    {
        g.setColour (juce::Colours::black.withAlpha (alpha));
        // onlyReduce keeps small pictures at their own size instead of enlarging them to fill the
        // area.
        const juce::RectanglePlacement placement (juce::RectanglePlacement::centred
                                                  | (onlyReduce ? juce::RectanglePlacement::onlyReduceInSize : 0));
        // The final false draws the image's own colours instead of filling its alpha with the
        // brush colour.
        g.drawImageWithin (VornLookAndFeel::getEmbeddedImage (picture), area.getX(), area.getY(), area.getWidth(),
                           area.getHeight(), placement, false);
    };
    auto stretched = [&g] (const char* picture, juce::Rectangle<int> area)
    {
        // Opaque black, so the stretched picture is drawn at full opacity.
        g.setColour (juce::Colours::black);
        g.drawImage (VornLookAndFeel::getEmbeddedImage (picture), area.toFloat(),
                     juce::RectanglePlacement::stretchToFit);
    };
    // The cards from first to last, in their place among the other pictures.
    auto drawCards = [&, next = size_t (0)] (size_t upTo) mutable
    {
        // next is captured by value and is mutable, so it persists between calls: drawCards (7)
        // draws cards 0 to 6, then drawCards (cards.size()) resumes at 7 and draws 7 to 10.
        for (; next < upTo; ++next)
        {
            const auto& card = cards[next];
            // Only cards[5], the lower EQ card, is stretched.
            if (card.stretched)
                stretched (card.picture, card.area);
            else
                within (card.picture, 1.0f, card.area);
        }
    };

    // The panels are drawn first so that everything else lies over them. A 0x5a strip over a 0x51
    // panel combines to about 56 % black.
    fill (0x51000000, 520, 254, 480, 230);
    fill (0x51000000, 8, 14, 992, 230);
    // The 64-wide strips lie behind the tall captions: this one at x 520 behind child 85, the one
    // at x 8 behind child 56. The strip behind child 29 follows at 493.
    fill (0x5a000000, 520, 254, 64, 230);
    fill (0x51000000, 8, 254, 424, 230);
    fill (0x5a000000, 8, 14, 64, 230);
    // Cards drawn here lie under the ornament and drone drawings that follow.
    drawCards (cardsUnderOrnaments);
    within ("ORNAMENT_145X282_png", 1.0f, { 544, 272, 48, 88 }, true);
    // Drone drawings are drawn at 70 % opacity and are never enlarged.
    within ("DRONE_TOP_DRAWING_68X180_png", 0.7f, { 536, 360, 72, 110 }, true);
    // A lit lamp picture becomes part of the background itself, opaque and stretched over 48 x 48
    // at (636, 376).
    stretched ("EFFECT_LAMP_LIT_142X142_png", { 636, 376, 48, 48 });
    fill (0x5a000000, 8, 254, 64, 230);
    within ("DRONE_TOP_DRAWING_68X180_png", 0.7f, { 8, 264, 104, 208 }, true);
    within ("ORNAMENT_145X282_png", 1.0f, { 8, 32, 104, 186 }, true);
    // The remaining vibrato, gain, spread and flanger cards are drawn last, over everything before
    // them.
    drawCards (cards.size());
}

void StudioPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Only DELAY_LIST registers this panel, so each callback means the delay choice may have
    // changed.
    showTapButton();
}

void StudioPanel::buttonClicked (juce::Button* button)
{
    // A tap goes to the engine's delay effect through tapTempo.
    if (button == tapButton)
        engine.getEffects().delay().tapTempo();
    else if (button == importButton)
        frame.showPresetChooser (2);
}

void StudioPanel::paint (juce::Graphics& g)
{
    // Copies the composed picture; the children paint themselves over it.
    background.draw (g);
}

void StudioPanel::resized()
{
    // Places every child at its table bounds.
    children.layOut();
}
