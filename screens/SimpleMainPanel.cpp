/*
 * Builds the home screen and keeps it in step with the current preset. The constructor creates the
 * widgets through local helpers; each helper adds its widget to `children` with fixed bounds and,
 * where a key is given, binds it to a parameter. The constructor also subscribes to PRESET_IMAGE
 * and PRESET_NAME. Their changes come back through changeListenerCallback, which either reloads
 * and refits the preset picture or shows or hides the no-preset message. Eight buttons are kept as
 * pointers so that buttonClicked can send each click to the preset library, the MIDI mapper, the
 * frame or the save dialog, and paint draws the prerendered background under the fitted picture.
 */
#include "screens/SimpleMainPanel.h"

#include "OwnMessageBuilders.h"

#include "engine/PresetLibrary.h"
#include "engine/VornSource.h"
#include "midi/MidiMapper.h"
#include "params/VornParameterManager.h"
#include "params/VornStringParameter.h"
#include "platform/Alerts.h"
#include "platform/PictureFile.h"
#include "screens/ScreenWidgets.h"
#include "screens/VnMainFrame.h"
#include "screens/VornSavePreset.h"
#include "ui/LevelMeter.h"
#include "ui/MessageLabel.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornPresetLabel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

// Spans x 110..550 and y 240..510, which lies inside the lower display panel that renderBackground
// draws at x 10..643, y 223..533.
const juce::Rectangle<int> SimpleMainPanel::pictureArea { 110, 240, 440, 270 };

namespace
{
// Colours named for their use: amberOn and greenOn are the buttons' on colours, and redFill and
// greenOn are also knob fills.
constexpr juce::uint32 amberOn = 0xffffa100, greenOn = 0xff008000, redFill = 0xffff0000;
constexpr juce::uint32 frameGroupColour = 0xfff0ffff, plainGroupOutline = 0xffc6c6c6;
constexpr juce::uint32 folderColour = 0xff87d0d0, userColour = 0xff55969b;
// The height of the frame's menu row above this panel; the wood band is drawn this far above the
// panel's top so that it covers the frame's full height.
constexpr int menuRowHeight = 49;
// The subfolder of the library folder that pictureFileFor looks up picture names in.
const char* const pictureFolder = "bagpipe_img";

const ScreenWidgets::LabelStyle titleStyle { 1, false, 34.0f, juce::Justification::centred };
const ScreenWidgets::LabelStyle lcdValue = ScreenWidgets::display (20.0f);
// The second field is true for labels that show their bound parameter's value rather than their
// caption, as the value helpers elsewhere set it.
const ScreenWidgets::LabelStyle smallValue { 0, true, 14.0f, juce::Justification::centred };
const ScreenWidgets::LabelStyle statusValue { 0, true, 15.0f, juce::Justification::centredLeft };
} // namespace

SimpleMainPanel::SimpleMainPanel (VornParameterManager& parameters, VornSource& source, VnMainFrame& mainFrame)
    : manager (parameters)
    , engine (source)
    , frame (mainFrame)
{
    setName ("SimpleMainPanel");

    // Labels and knobs follow their parameter's hidden flag from the moment
    // they bind, so they bind once added: adding makes a child visible.
    auto label = [this] (const char* name, const char* textLabel, const char* key, juce::Rectangle<int> bounds,
                         const ScreenWidgets::LabelStyle& style) -> VornLabel&
    {
        // Title labels pass "" as their key and stay unbound, showing only their caption.
        auto& l = children.add (ScreenWidgets::label (manager, name, textLabel, {}, style), bounds);
        if (*key != 0)
            l.setParameter (key, manager);
        return l;
    };
    auto button = [this] (const char* name, const char* textLabel, const char* key, juce::uint32 onColour,
                          juce::Rectangle<int> bounds, bool listen) -> VornTextButton&
    {
        // Only the on colour is chosen here; the three defaulted colours are left to the widget
        // factory.
        const ScreenWidgets::ButtonColours colours { {}, {}, {}, juce::Colour (onColour) };
        // listen is true for the six command buttons held as members, so that buttonClicked
        // receives their clicks; the others act only through their bound key.
        return children.add (
            ScreenWidgets::textButton (manager, name, textLabel, key, colours, listen ? this : nullptr), bounds);
    };
    auto knob = [this] (const char* name, const char* key, juce::uint32 fill, juce::Rectangle<int> bounds,
                        juce::Slider::SliderStyle style)
    {
        // Knobs always have a key, so each one is bound right after it is added.
        children
            .add (ScreenWidgets::knob (manager, name, {}, style, juce::Colour (fill), nullptr, juce::Colours::white),
                  bounds)
            .setParameter (key, manager);
    };
    auto frameGroup = [this] (juce::Rectangle<int> bounds)
    {
        // Frame groups use one colour for both outline and text; plain groups below differ only in
        // their outline.
        auto& g = children.add (ScreenWidgets::group ("new group", ""), bounds);
        g.setColour (juce::GroupComponent::outlineColourId, juce::Colour (frameGroupColour));
        g.setColour (juce::GroupComponent::textColourId, juce::Colour (frameGroupColour));
    };
    auto plainGroup = [this] (juce::Rectangle<int> bounds)
    {
        // A bare juce::GroupComponent rather than the ScreenWidgets group, with its title placed
        // at the left.
        auto& g = children.add (std::make_unique<juce::GroupComponent> ("new group", ""), bounds);
        g.setTextLabelPosition (juce::Justification::left);
        g.setColour (juce::GroupComponent::outlineColourId, juce::Colour (plainGroupOutline));
        g.setColour (juce::GroupComponent::textColourId, juce::Colour (frameGroupColour));
    };
    auto arrow = [this] (const char* name, const char* picture, juce::Rectangle<int> bounds) -> juce::Button&
    {
        auto& b = children.add (std::make_unique<juce::ImageButton> (name), bounds);
        auto image = VornLookAndFeel::getEmbeddedImage (picture);
        // The same picture serves the normal, over and down states, rescaled into the button's
        // bounds with its proportions kept; only the down state gets an overlay colour, so a press
        // shows as a tinted arrow.
        b.setImages (false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, juce::Colour (0xb4000000));
        // Arrows are listened to so that buttonClicked can step to the previous or next preset.
        b.addListener (this);
        return b;
    };

    // Kept as a pointer so that its text colour can be set after setSize at the end of the
    // constructor.
    folderLabel = &label ("new VornLabel", "_folder", "PRESET_FOLDER", { 27, 58, 608, 32 },
                          { 1, true, 24.0f, juce::Justification::centredLeft });
    label ("presetFramed", "_preset_pc_value", "PRESET_PC_VALUE", { 530, 92, 40, 20 },
           { 0, false, 14.0f, juce::Justification::centredLeft });
    frameGroup ({ 816, 184, 194, 234 });
    plainGroup ({ 648, 0, 248, 162 });
    plainGroup ({ 904, 0, 106, 162 });
    frameGroup ({ 648, 429, 362, 104 });
    frameGroup ({ 648, 184, 154, 234 });
    label ("volumeTitle", "_volume_title", "", { 653, 7, 144, 40 }, titleStyle);
    label ("toneTitle", "_tone_title", "", { 653, 462, 144, 40 }, titleStyle);
    label ("droneTitle", "_drones_title", "", { 653, 193, 144, 40 }, titleStyle);
    button ("new button", "ON / OFF", "DRONE_ON", greenOn, { 680, 269, 94, 38 }, false);
    panicButton = &button ("midiPanicButton_red", "_panic", "", greenOn, { 913, 17, 86, 38 }, true);
    label ("gainLabel", "_cpu", "", { 916, 128, 56, 24 }, { 0, false, 15.0f, juce::Justification::centredLeft });
    knob ("fineTuningSlider_R", "LA3_FREQUENCY", redFill, { 869, 319, 88, 88 }, juce::Slider::RotaryHorizontalDrag);
    knob ("toneSlider", "TONE", redFill, { 825, 483, 76, 38 }, juce::Slider::IncDecButtons);
    knob ("volumeSlider_G", "BALANCE", greenOn, { 682, 319, 88, 88 }, juce::Slider::RotaryHorizontalDrag);
    label ("fineTuningLabel", "_cpu", "CPU", { 952, 128, 48, 24 },
           { 0, true, 15.0f, juce::Justification::centredRight });
    selectPresetButton = &button ("selectPresetButton", "_instruments", "", amberOn, { 7, 127, 113, 38 }, true);
    // Named after creation so that findChild can locate the meter as "levelMeter".
    children.add (std::make_unique<LevelMeter> (manager), { 794, 13, 64, 136 }).setName ("levelMeter");
    reloadButton = &button ("reloadButton", "_initial_setting", "", amberOn, { 123, 127, 113, 38 }, true);
    label ("tuneTitle", "_tuning_title", "", { 826, 193, 176, 40 }, titleStyle);

    auto& presetName
        = children.add (std::make_unique<VornPresetLabel> (manager, "new VornLabel", "_preset"), { 26, 16, 608, 48 });
    presetName.setFont (juce::Font (40.0f, juce::Font::plain));
    presetName.setFontStyle (1);
    presetName.setJustificationType (juce::Justification::centredLeft);
    presetName.setEditable (false, false, false);
    // Shows PRESET_NAME's value rather than its caption, so the label reads as the preset's name.
    presetName.setShowParameterValue (true);
    presetName.setParameter ("PRESET_NAME", manager);

    // In the name's place while no preset of the library loads (the name
    // hidden): the window then names none.
    noPresetMessage = &children.add (
        std::make_unique<MessageLabel> ("noPresetMessage", Messages::noPresetOfLibraryLoads()), { 26, 16, 608, 74 });
    noPresetMessage->setFont (VornLookAndFeel::getFont (1, 30.0f, juce::Font::plain));
    noPresetMessage->setJustificationType (juce::Justification::centredLeft);
    noPresetMessage->setColour (juce::Label::textColourId, juce::Colour (folderColour));

    label ("laValueLabel_lcd", "_la3_frequency", "LA3_FREQUENCY", { 894, 240, 102, 28 }, lcdValue);
    label ("toniqueLabel_lcd", "_fondamental", "FONDAMENTAL", { 828, 449, 58, 28 }, lcdValue);
    label ("toniqueFreq_lcd", "_fond_tuning", "FOND_TUNING", { 894, 449, 102, 28 }, lcdValue);
    saveButton = &button ("saveButton", "SAVE", "PRESET_MODIFIED", amberOn, { 353, 127, 113, 38 }, true);
    saveAsButton = &button ("saveasButton", "_saveas", "", amberOn, { 238, 127, 113, 38 }, true);
    userMark = &label ("userFramed", "_preset_user", "PRESET_USER", { 552, 16, 72, 20 }, smallValue);
    label ("factoryFramed", "_preset_factory", "PRESET_FACTORY", { 576, 92, 48, 20 }, smallValue);
    label ("laLabel_lcd", "_la", "", { 828, 240, 58, 28 }, { 3, false, 20.0f, juce::Justification::centred });
    button ("new button", "TEMPERED", "TEMPERED", greenOn, { 907, 483, 94, 38 }, false);
    button ("new button", "440 Hz", "LA440", amberOn, { 935, 272, 64, 38 }, false);
    deleteButton = &button ("deleteButton", "_delete", "", amberOn, { 533, 127, 113, 38 }, true);
    button ("new button", "LOCKED A", "OVERRIDE", amberOn, { 825, 272, 110, 38 }, false);
    label ("gainLabel", "_midi_last_event", "MIDI_LAST_EVENT", { 918, 104, 88, 24 }, statusValue);
    knob ("volumeSlider_B", "VOLUME", 0xff00ffff, { 673, 48, 104, 104 }, juce::Slider::RotaryHorizontalDrag);
    label ("instrumentTitle", "_instrument_title", "", { 200, 176, 224, 40 }, titleStyle);
    button ("isKorvelButton", "KORVEL", "SENSOR_IS_KORVEL", greenOn, { 913, 53, 86, 38 }, false);
    // The two arrows sit at x 32 and x 600, on either side of pictureArea (x 110..550), level with
    // its middle at y 352..406.
    previousButton = &arrow ("previousPresetButton2", "ARROW_LEFT_17X54_png", { 32, 352, 17, 54 });
    nextButton = &arrow ("nextPresetButton2", "ARROW_RIGHT_17X54_png", { 600, 352, 17, 54 });
    // A lamp bound to DRONE_ON, the same key as the ON / OFF button, so both show the drone state.
    children.add (ScreenWidgets::imageButton (manager, "new button", "DRONE_ON", ScreenWidgets::lamp(), this),
                  { 704, 227, 42, 41 });
    label ("presetLabel", "_preset_pc_value", "PRESET_PC_VALUE", { 535, 92, 36, 20 },
           { 0, true, 14.0f, juce::Justification::centredRight });

    // Either parameter may be absent; every later use checks for nullptr first. Subscribing and
    // then loading once shows the current picture without waiting for a change.
    presetImage = manager.getParameter ("PRESET_IMAGE");
    if (presetImage != nullptr)
        presetImage->addChangeListener (this);
    loadPicture();
    presetNameParameter = manager.getParameter ("PRESET_NAME");
    if (presetNameParameter != nullptr)
        presetNameParameter->addChangeListener (this);
    // Called only once noPresetMessage exists, because it dereferences that pointer.
    showWhetherAPresetLoads();

    // addChildComponent adds the dialog hidden. Added after every widget, it sits above all of
    // them once shown.
    saveDialog = std::make_unique<VornSavePreset> (juce::String(), true, manager, engine);
    addChildComponent (*saveDialog);

    // setSize triggers resized, which lays out the children and the save dialog, so both must
    // already exist here.
    setSize (width, height);
    folderLabel->setColour (juce::Label::textColourId, juce::Colour (folderColour));
    userMark->setColour (juce::Label::textColourId, juce::Colour (userColour));
    // The background is rendered by a static function at the panel's full size, so it needs no
    // member state.
    background.setDrawing ({ width, height }, renderBackground);
}

SimpleMainPanel::~SimpleMainPanel()
{
    // Each listener is removed only if it was added, matching the nullptr checks in the
    // constructor.
    if (presetImage != nullptr)
        presetImage->removeChangeListener (this);
    if (presetNameParameter != nullptr)
        presetNameParameter->removeChangeListener (this);
    saveDialog.reset();
}

void SimpleMainPanel::renderBackground (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    auto draw = [&g] (const char* picture, juce::Rectangle<int> area)
    {
        auto image = VornLookAndFeel::getEmbeddedImage (picture);
        g.drawImage (image, area.toFloat(), juce::RectanglePlacement::stretchToFit);
    };
    // The wood band is stretched to the panel's width and VnMainFrame::height, starting
    // menuRowHeight above y 0.
    draw ("WOOD_TALL_HEADER_BAND_2048X1224_png", { 0, -menuRowHeight, width, VnMainFrame::height });
    draw ("DISPLAY_PANEL_UPPER_633X125_png", { 10, 0, 633, 125 });
    draw ("DISPLAY_PANEL_LOWER_633X310_png", { 10, 223, 633, 310 });
}

//==============================================================================
juce::File SimpleMainPanel::pictureFileFor (const juce::String& imageName) const
{
    // An empty bare name (for example from an empty PRESET_IMAGE) yields a default juce::File,
    // which loadPicture treats as no picture.
    auto bareName = PresetLibrary::bareImageName (imageName);
    if (bareName.isEmpty())
        return {};
    return engine.getLibraryFolder().getChildFile (pictureFolder).getChildFile (bareName);
}

namespace
{
/** The decoded pixels as an image to draw (premultiplied, as the framework keeps them). */
juce::Image imageOf (const PictureFile::Pixels& pixels)
{
    // The image is created without clearing, because every pixel is written below.
    juce::Image image (juce::Image::ARGB, pixels.width, pixels.height, false);
    const juce::Image::BitmapData out (image, juce::Image::BitmapData::writeOnly);
    const auto* in = pixels.rgba.data();
    for (int y = 0; y < pixels.height; ++y)
    {
        auto* row = out.getLinePointer (y);
        // Each pixel advances the input by four bytes, so rgba must hold width * height * 4 bytes
        // in R, G, B, A order.
        for (int x = 0; x < pixels.width; ++x, in += 4, row += out.pixelStride)
        {
            juce::PixelARGB pixel (in[3], in[0], in[1], in[2]);
            // Example: RGBA (200, 100, 50, 128) becomes ARGB (128, 200, 100, 50), which
            // premultiplies to about (128, 100, 50, 25).
            pixel.premultiply();
            *reinterpret_cast<juce::PixelARGB*> (row) = pixel;
        }
    }
    return image;
}
} // namespace

void SimpleMainPanel::loadPicture()
{
    // Cleared first so that a missing file or failed read leaves no stale picture from the
    // previous preset.
    picture = {};
    // Only a string parameter yields an image name; anything else gives a default file and
    // therefore no picture.
    auto* name = dynamic_cast<VornStringParameter*> (presetImage);
    const auto file = name != nullptr ? pictureFileFor (name->getValue()) : juce::File();
    // A preset whose picture is missing simply shows none; a link that leads
    // nowhere is no missing picture and is refused with its reason.
    if (file != juce::File() && !PictureFile::isMissing (file))
    {
        PictureFile::Pixels pixels;
        // The library folder is passed as the root that the file is read against.
        const auto read = PictureFile::read (file, engine.getLibraryFolder(), pixels);
        if (read.wasOk())
            picture = imageOf (pixels);
        else if (refusedPictures.addIfNotAlreadyThere (file.getFullPathName()))
            Alerts::showWarning (Messages::pictureNotShownTitle(),
                                 Messages::fileProblem (file.getFullPathName(), read.getMessage()));
    }
    // The picture is refitted even when empty; getPictureBounds then returns an empty rectangle.
    fittedPicture.setImage (picture, getPictureBounds());
}

juce::Rectangle<int> SimpleMainPanel::getPictureBounds() const
{
    if (!picture.isValid())
        return {};
    // Centred placement scales both up and down with proportions kept. Example: an 800 x 200
    // picture scales by min(440/800, 270/200) = 0.55 to 440 x 110, centred at (110, 320).
    return juce::RectanglePlacement (juce::RectanglePlacement::centred)
        .appliedTo (picture.getBounds().toFloat(), pictureArea.toFloat())
        .toNearestInt();
}

void SimpleMainPanel::showWhetherAPresetLoads()
{
    // The message shows only when the name parameter exists and is hidden; without the parameter
    // it stays hidden.
    noPresetMessage->setVisible (presetNameParameter != nullptr && presetNameParameter->isHidden());
}

void SimpleMainPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == presetNameParameter)
        showWhetherAPresetLoads();
    // This check runs after the name check as a separate test, not an else, so each source is
    // tested on every call.
    if (source != presetImage)
        return;
    loadPicture();
    // A repaint is needed because paint draws fittedPicture, which loadPicture has just replaced.
    repaint();
}

juce::Component* SimpleMainPanel::findChild (const juce::String& name) const
{
    // Several children share names (such as "new button" and "gainLabel"), so only the first in
    // creation order is found.
    for (int i = 0; i < children.size(); ++i)
        if (children[i].getName() == name)
            return &children[i];
    return nullptr;
}

//==============================================================================
void SimpleMainPanel::buttonClicked (juce::Button* button)
{
    auto& library = engine.getPresetLibrary();
    if (button == panicButton)
        engine.getMidiMapper().panic();
    else if (button == selectPresetButton)
        frame.showPresetChooser (0);
    else if (button == reloadButton)
        library.reloadCurrentPreset(); // dropping unsaved changes
    else if (button == saveButton)
        library.saveCurrentPreset();
    else if (button == saveAsButton)
    {
        // toFront (false) raises the dialog above its siblings without taking keyboard focus,
        // before it is prepared.
        saveDialog->toFront (false);
        saveDialog->prepare();
    }
    else if (button == deleteButton)
        library.deletePreset (true);
    else if (button == previousButton)
        library.selectPreviousPreset();
    else if (button == nextButton)
        library.selectNextPreset();
}

void SimpleMainPanel::paint (juce::Graphics& g)
{
    // Skips all drawing when nothing of the panel lies inside the clip.
    if (g.getClipBounds().isEmpty())
        return;
    // The background is drawn before the picture, so the picture lies on top of the display panel.
    background.draw (g);
    fittedPicture.draw (g);
}

void SimpleMainPanel::resized()
{
    children.layOut();
    // The dialog is pinned at the origin with its own fixed size, apart from the children's
    // layout.
    saveDialog->setBounds (0, 0, VornSavePreset::width, VornSavePreset::height);
}
