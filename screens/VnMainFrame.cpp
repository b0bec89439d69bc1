/*
 * Builds and runs the main window's content. The constructor fills the header through
 * addHeaderChild and records each widget's fixed rectangle in headerBounds for resized to apply.
 * It then makes every screen through addScreen, which adds it hidden, places it and indexes it by
 * screen number, and every overlay through addOverlay. setScreen is the one switch between
 * screens: it hides the previous screen, toggles menu buttons without notification and hides or
 * restores the header's second row around home. buttonClicked sends menu buttons to setScreen and
 * the four command buttons to the engine or the preset chooser, and paint draws one of two wood
 * backgrounds, skipping what opaque children cover.
 */
#include "screens/VnMainFrame.h"

#include "engine/PresetLibrary.h"
#include "engine/VornSource.h"
#include "midi/MidiMapper.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"
#include "screens/AboutPanel.h"
#include "screens/FineTuningPanel.h"
#include "screens/HarmonyPanel.h"
#include "screens/HintPanel.h"
#include "screens/InitChanterPanel.h"
#include "screens/InitPanel.h"
#include "screens/KeyboardPanel.h"
#include "screens/MidiChanterPanel.h"
#include "screens/ParameterChooserPanel.h"
#include "screens/PresetChooserPanel.h"
#include "screens/QuickStartPanel.h"
#include "screens/SimpleMainPanel.h"
#include "screens/SimplePlayerPanel.h"
#include "screens/StudioPanel.h"
#include "screens/VnPreferencesPanel.h"
#include "ui/LevelMeter.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornPresetLabel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

namespace
{
// Screens other than home start at y 114, below both header rows; home starts at 49, right under
// the menu row, since its own layout takes the second row's place.
constexpr int screenTop = 114, homeTop = 49;
// Every menu button shares this radio group, so a click that toggles one on turns the others off.
constexpr int radioGroup = 1;
constexpr juce::uint32 groupColour = 0xfff0ffff, logoColour = 0xff707070, onGreen = 0xff008000;

// One menu button: component name, text key, left edge in the header's first row (y 10), and the
// colour it shows while toggled on.
struct MenuButton
{
    const char* name;
    const char* label;
    int x;
    juce::uint32 onColour;
};

/** Menu buttons by screen number; the hardware screen's shares the player's name. */
constexpr MenuButton menu[VnMainFrame::numScreens] = {
    { "homeButtonMenu", "_home", 121, 0xff008000 },         { "harmonyButtonMenu", "_harmony", 221, 0xff3f7e00 },
    { "effectsButtonMenu", "_effects", 320, 0xff098f00 },   { "playerButtonMenu", "_player_record", 420, 0xff018002 },
    { "playerButtonMenu", "_materiel", 819, 0xff018002 },   { "fineTuningButtonMenu", "_fine_tuning", 520, 0xff018002 },
    { "midiButtonMenu", "_midi_config", 620, 0xff018002 },  { "aboutButtonMenu", "_preferences", 920, 0xff018002 },
    { "midiChanterButtonMenu", "_piano", 720, 0xff018002 },
};

/** The logo: the product name in two lines beside the edition's mark. */
constexpr const char* productFirstWord = "CORNAVOX";
constexpr const char* productSecondWord = "TOLLSTEAD";
constexpr const char* editionMark = "CT";

/** Wood pictures drawn at twice the frame's size. */
constexpr const char* plainWood = "WOOD_PLAIN_2048X1224_png";
constexpr const char* woodWithHeaderBand = "WOOD_HEADER_BAND_2048X1224_png";

// Reads a global boolean parameter by key; a missing key, or one that is not a VornBoolParameter,
// reads as false, so a missing NEED_INIT means a normal start.
bool globalFlag (const char* key)
{
    auto* flag = dynamic_cast<VornBoolParameter*> (VornParameterManager::getGlobalParameter (key));
    return flag != nullptr && flag->getValue();
}

// Shared label styling: font height, justification and style, and no editing by single click,
// double click or focus loss.
void styleLabel (VornLabel& label, float fontHeight, juce::Justification justification, int fontStyle)
{
    label.setFont (juce::Font (fontHeight));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setFontStyle (fontStyle);
}
} // namespace

// Creates a header widget, shows it and hands ownership to header; the returned reference stays
// valid as the vector grows because the unique_ptr, not the vector slot, holds the object, and
// creation order is stacking order.
template <typename ChildType, typename... Arguments> ChildType& VnMainFrame::addHeaderChild (Arguments&&... arguments)
{
    auto child = std::make_unique<ChildType> (std::forward<Arguments> (arguments)...);
    auto& added = *child;
    addAndMakeVisible (added);
    header.push_back (std::move (child));
    return added;
}

// Makes a screen's menu button from the menu table, with the radio group, this frame as listener
// and a 97 x 32 rectangle; menuButtons is indexed by screen number, which both buttonClicked and
// setScreen rely on.
VornTextButton& VnMainFrame::addMenuButton (int screen)
{
    auto& entry = menu[screen];
    auto& button = addHeaderChild<VornTextButton> (entry.name, entry.label);
    button.setRadioGroupId (radioGroup);
    button.addListener (this);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (entry.onColour));
    headerBounds.push_back ({ &button, { entry.x, 10, 97, 32 } });
    menuButtons[static_cast<size_t> (screen)] = &button;
    return button;
}

// Moves the screen into its owning slot, places it at x 0 and the home or screens top, adds it
// hidden and records it in screens by number; only its top-left is set, so its size is the
// screen's own and resized never touches it.
juce::Component& VnMainFrame::addScreen (std::unique_ptr<juce::Component>& slot,
                                         std::unique_ptr<juce::Component> screen, int n)
{
    slot = std::move (screen);
    slot->setTopLeftPosition (0, n == homeScreen ? homeTop : screenTop);
    addChildComponent (*slot);
    screens[static_cast<size_t> (n)] = slot.get();
    return *slot;
}

// Overlays cover the frame from (0, 0) and start shown or hidden as asked; each one added later
// sits in front of those before it.
template <typename Slot, typename Overlay>
Slot& VnMainFrame::addOverlay (std::unique_ptr<Slot>& slot, std::unique_ptr<Overlay> overlay, bool visible)
{
    slot = std::move (overlay);
    slot->setTopLeftPosition (0, 0);
    slot->setVisible (visible);
    addChildComponent (*slot);
    return *slot;
}

VnMainFrame::VnMainFrame (VornSource& source, VornParameterManager& parameters)
    : engine (source)
    , manager (parameters)
{
    // Each lambda below makes a header widget of one kind and records the rectangle that resized
    // will give it.
    auto addGroup = [this] (const char* name, const char* label, juce::Rectangle<int> bounds) -> VornGroupComponent&
    {
        auto& group = addHeaderChild<VornGroupComponent> (name, label);
        group.setColour (juce::GroupComponent::outlineColourId, juce::Colour (groupColour));
        group.setColour (juce::GroupComponent::textColourId, juce::Colour (groupColour));
        headerBounds.push_back ({ &group, bounds });
        return group;
    };
    auto addKnob
        = [this] (const char* name, const char* key, juce::uint32 fill, juce::Rectangle<int> bounds) -> VornSlider&
    {
        auto& knob = addHeaderChild<VornSlider> (name);
        knob.setParameter (key, manager);
        knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (fill));
        knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::white);
        headerBounds.push_back ({ &knob, bounds });
        return knob;
    };
    auto addCommand = [this] (const char* name, const char* label, juce::uint32 onColour,
                              juce::Rectangle<int> bounds) -> VornTextButton&
    {
        auto& button = addHeaderChild<VornTextButton> (name, label);
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (onColour));
        button.addListener (this);
        headerBounds.push_back ({ &button, bounds });
        return button;
    };
    auto addLabel = [this] (const char* name, const juce::String& text, float fontHeight,
                            juce::Justification justification, int fontStyle, juce::Rectangle<int> bounds) -> VornLabel&
    {
        auto& label = addHeaderChild<VornLabel> (name, text);
        styleLabel (label, fontHeight, justification, fontStyle);
        headerBounds.push_back ({ &label, bounds });
        return label;
    };
    auto addPictureButton = [this] (const char* name, const char* picture, const char* pressed,
                                    juce::Rectangle<int> bounds) -> juce::ImageButton&
    {
        auto& button = addHeaderChild<juce::ImageButton> (name);
        // The pressed pictures are 54 x 48 inside 47 x 41 buttons: the images rescale to the
        // button keeping their proportions, and the hover image is the normal one.
        auto normal = VornLookAndFeel::getEmbeddedImage (picture);
        button.setImages (false, true, true, normal, 1.0f, {}, normal, 1.0f, {},
                          VornLookAndFeel::getEmbeddedImage (pressed), 1.0f, {});
        button.addListener (this);
        headerBounds.push_back ({ &button, bounds });
        return button;
    };

    // The order below is the stacking order in header; the first four menu buttons made are those
    // of home, harmony, effects and player.
    instrumentGroup = &addGroup ("group1_st11", "_instrument", { 8, 49, 608, 58 });
    rightDronesGroup = &addGroup ("group3_st12", "_drones", { 816, 49, 128, 59 });
    for (int n : { homeScreen, harmonyScreen, effectsScreen, playerScreen })
        addMenuButton (n);
    leftDronesGroup = &addGroup ("group2_st12", "_drones", { 623, 49, 188, 58 });
    volumeKnob = &addKnob ("volumeSlider3_B", "VOLUME", 0xff00ffff, { 852, 58, 42, 42 });
    balanceKnob = &addKnob ("volumeSlider_G", "BALANCE", 0xff008000, { 758, 58, 42, 42 });
    selectPresetButton = &addCommand ("selectPresetButton", "_instruments", 0xffffa100, { 22, 58, 98, 40 });
    volumeCaption
        = &addLabel ("volumeLabel_rot_deg", "_volume", 16.0f, juce::Justification::centred, 0, { 820, 53, 18, 51 });
    volumeCaption->setParameter ("VOLUME", manager);
    panicButton = &addCommand ("midiPanicButton_red", "_panic", onGreen, { 949, 45, 68, 38 });
    // Named here so that findHeaderChild can find it as "levelMeter".
    levelMeter = &addHeaderChild<LevelMeter> (manager);
    levelMeter->setName ("levelMeter");
    headerBounds.push_back ({ levelMeter, { 900, 56, 42, 46 } });
    for (int n : { hardwareScreen, fineTuningScreen, midiScreen, preferencesScreen, pianoScreen })
        addMenuButton (n);
    saveButton = &addPictureButton ("saveImgButton", "SAVE_DISK_47X41_png", "SAVE_DISK_PRESSED_54X48_png",
                                    { 560, 56, 47, 41 });
    resetButton = &addPictureButton ("resetButton", "RELOAD_ARROWS_47X41_png", "RELOAD_ARROWS_PRESSED_54X48_png",
                                     { 505, 56, 47, 41 });
    // Bound to MIDI_LAST_EVENT and set to show that parameter's value.
    auto& lastEvent
        = addLabel ("gainLabel", "_midi_last_event", 14.0f, juce::Justification::centredLeft, 0, { 952, 82, 64, 24 });
    lastEvent.setParameter ("MIDI_LAST_EVENT", manager);
    lastEvent.setShowParameterValue (true);
    auto& logoFirst
        = addLabel ("logoLabel2", productFirstWord, 14.0f, juce::Justification::centredLeft, 0, { 53, 11, 67, 16 });
    auto& logoSecond
        = addLabel ("volumeLabel", productSecondWord, 14.0f, juce::Justification::centredLeft, 0, { 52, 26, 67, 16 });
    auto& logoMark = addLabel ("logoLabel1", editionMark, 42.0f, juce::Justification::centredLeft, 1, { 5, 8, 67, 40 });

    // Shows the value of PRESET_NAME, styled like the other labels but larger and in style 1.
    presetLabel = &addHeaderChild<VornPresetLabel> (manager, "presetLabel_ecran", "_preset");
    styleLabel (*presetLabel, 22.0f, juce::Justification::centredLeft, 1);
    presetLabel->setParameter ("PRESET_NAME", manager);
    presetLabel->setShowParameterValue (true);
    headerBounds.push_back ({ presetLabel, { 138, 56, 360, 41 } });

    addLabel ("dronesLabel_rot_deg", "_drones", 16.0f, juce::Justification::centred, 0, { 626, 53, 18, 51 });

    // The lamp and the text button are both bound to DRONE_ON; the lamp's last picture is the lit
    // one.
    droneLamp = &addHeaderChild<VornImageButton> ("new button");
    auto unlit = VornLookAndFeel::getEmbeddedImage ("louiotte_eteinte_42_41_png");
    droneLamp->setImages (unlit, 1.0f, {}, unlit, 1.0f, {}, VornLookAndFeel::getEmbeddedImage ("LOUPIOTTE_ALLUMEE_png"),
                          1.0f, {});
    droneLamp->setParameter ("DRONE_ON", manager);
    headerBounds.push_back ({ droneLamp, { 643, 57, 42, 41 } });

    droneButton = &addHeaderChild<VornTextButton> ("new button", "_drone_on");
    droneButton->setParameter ("DRONE_ON", manager);
    droneButton->setColour (juce::TextButton::buttonOnColourId, juce::Colour (onGreen));
    headerBounds.push_back ({ droneButton, { 678, 58, 72, 40 } });

    // Screens and overlays.
    addScreen (home, std::make_unique<SimpleMainPanel> (manager, engine, *this), homeScreen);
    // Called once home exists, before the other screens: every menu button and all twelve
    // second-row widgets must already exist, since this toggles menuButtons[0] and
    // setHeaderVisible (false) dereferences each of them.
    setScreen (homeScreen);
    addScreen (piano, std::make_unique<KeyboardPanel> (manager, engine), pianoScreen);
    addScreen (harmony, std::make_unique<HarmonyPanel> (manager, engine), harmonyScreen);
    // presetChooser is added before several screens, so those sit in front of it until
    // showPresetChooser brings it forward.
    addOverlay (presetChooser, std::make_unique<PresetChooserPanel> (manager, engine), false);
    addOverlay (listChooser, std::make_unique<ParameterChooserPanel> (manager), false);
    addScreen (hardware, std::make_unique<VnPreferencesPanel> (manager, engine), hardwareScreen);
    addScreen (fineTuning, std::make_unique<FineTuningPanel> (manager, *this), fineTuningScreen);
    addScreen (effects, std::make_unique<StudioPanel> (manager, engine, *this), effectsScreen);
    addScreen (preferences, std::make_unique<AboutPanel> (manager, engine), preferencesScreen);
    addScreen (midi, std::make_unique<MidiChanterPanel> (manager, engine), midiScreen);
    addScreen (player, std::make_unique<SimplePlayerPanel> (manager, engine), playerScreen);

    // On a first run (NEED_INIT true) the quick-start and init overlays show and the hint stays
    // hidden even if pending; otherwise only a pending hint shows. initPanel is added after
    // quick-start, so it lies over it.
    const bool firstRun = globalFlag ("NEED_INIT");
    auto hint = std::make_unique<HintPanel> (manager);
    const bool hintShown = hint->isHintPending() && !firstRun;
    addOverlay (hintPanel, std::move (hint), hintShown);
    addOverlay (quickStartPanel, std::make_unique<QuickStartPanel> (manager, *this), firstRun);
    addOverlay (initPanel, std::make_unique<InitPanel> (manager, engine, *this), firstRun);
    addOverlay (initChanterPanel, std::make_unique<InitChanterPanel> (manager), false);

    // The size change calls resized, which applies headerBounds now that every header widget
    // exists.
    setSize (width, height);

    for (auto* logo : { &logoFirst, &logoMark, &logoSecond })
        logo->setColour (juce::Label::textColourId, juce::Colour (logoColour));

    renderBackgrounds();
}

// Destroys the header widgets first, then drops both backgrounds, then each screen and overlay in
// this fixed order, piano last, all before the members themselves are destroyed.
VnMainFrame::~VnMainFrame()
{
    for (auto& child : header)
        child.reset();
    homeBackground = {};
    screenBackground = {};
    home.reset();
    presetChooser.reset();
    harmony.reset();
    listChooser.reset();
    hardware.reset();
    fineTuning.reset();
    effects.reset();
    preferences.reset();
    midi.reset();
    player.reset();
    hintPanel.reset();
    quickStartPanel.reset();
    initPanel.reset();
    initChanterPanel.reset();
    piano.reset();
}

// Each background gets a size and a drawing function; wood returns a painter that draws the
// double-size picture at half scale and then shades the header band.
void VnMainFrame::renderBackgrounds()
{
    // Drawn at the first paint of each, at the scale of the window: the
    // screens' wood is not needed before a screen other than home opens.
    auto wood = [] (const char* picture, int woodHeight)
    {
        return [picture, woodHeight] (juce::Graphics& g)
        {
            // Source and destination differ by a factor of two: for home, 2048 x 98 source pixels
            // fill 1024 x 49; for the screens, 2048 x 1224 fill 1024 x 612.
            g.drawImage (VornLookAndFeel::getEmbeddedImage (picture), 0, 0, width, woodHeight, 0, 0, 2 * width,
                         2 * woodHeight);
            // Black at alpha 0x20, about 12.5 %, darkens the top 114 rows of both pictures.
            g.setColour (juce::Colour (0x20000000));
            g.fillRect (0, 0, width, screenTop);
        };
    };
    // Below the header's shade the home background draws nothing.
    homeBackground.setDrawing ({ width, screenTop }, wood (plainWood, homeTop));
    screenBackground.setDrawing ({ width, height }, wood (woodWithHeaderBand, height));
}

//==============================================================================
void VnMainFrame::setScreen (int n)
{
    // Selecting the screen already shown returns before anything changes, so the toggles and the
    // header stay as they are.
    if (n == currentScreen)
        return;

    // Hides the previous screen, if a valid one was shown, and brings the second row back when
    // leaving home.
    if (currentScreen >= 0 && currentScreen < numScreens)
    {
        screens[static_cast<size_t> (currentScreen)]->setVisible (false);
        // dontSendNotification keeps the toggle change from calling buttonClicked again.
        menuButtons[static_cast<size_t> (currentScreen)]->setToggleState (false, juce::dontSendNotification);
        if (currentScreen == homeScreen)
            setHeaderVisible (true);
    }

    // currentScreen takes n even when it is out of range or its screen is not made yet; then
    // nothing further is shown, e.g. setScreen (9) leaves getScreen() at 9 with the previous
    // screen hidden.
    currentScreen = n;
    if (n < 0 || n >= numScreens || screens[static_cast<size_t> (n)] == nullptr)
        return;

    screens[static_cast<size_t> (n)]->setVisible (true);
    menuButtons[static_cast<size_t> (n)]->setToggleState (true, juce::dontSendNotification);
    if (n == homeScreen)
        setHeaderVisible (false);
}

void VnMainFrame::setHeaderVisible (bool shouldBeVisible)
{
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             instrumentGroup, rightDronesGroup, presetLabel, leftDronesGroup, droneButton, volumeKnob, balanceKnob,
             selectPresetButton, saveButton, volumeCaption, panicButton, levelMeter })
        child->setVisible (shouldBeVisible);
}

// toFront (true) raises the chooser over the screens added after it and asks for keyboard focus,
// before it is shown in the given mode.
void VnMainFrame::showPresetChooser (int mode)
{
    presetChooser->toFront (true);
    presetChooser->setVisible (true);
    presetChooser->show (mode);
}

void VnMainFrame::showHintPanel()
{
    // The page is pointed at first, so that a page view made for showing it
    // loads the page once.
    hintPanel->reload();
    hintPanel->setVisible (hintPanel->isHintPending());
}

void VnMainFrame::showInitChanterPanel()
{
    initChanterPanel->setVisible (true);
}

void VnMainFrame::prepareToQuit()
{
    hintPanel->releasePageView();
}

// Searches in creation order and returns the first match; the null check skips entries already
// reset.
juce::Component* VnMainFrame::findHeaderChild (const juce::String& name) const
{
    for (auto& child : header)
        if (child != nullptr && child->getName() == name)
            return child.get();
    return nullptr;
}

//==============================================================================
void VnMainFrame::buttonClicked (juce::Button* button)
{
    // Menu buttons are matched first, by screen number; a click on one switches screens and ends
    // the handling.
    for (int n = 0; n < numScreens; ++n)
        if (button == menuButtons[static_cast<size_t> (n)])
            return setScreen (n);

    // The remaining four commands: the preset chooser in load mode, the MIDI panic, and saving or
    // reloading the current preset.
    if (button == selectPresetButton)
        showPresetChooser (0);
    else if (button == panicButton)
        engine.getMidiMapper().panic();
    else if (button == saveButton)
        engine.getPresetLibrary().saveCurrentPreset();
    else if (button == resetButton)
        engine.getPresetLibrary().reloadCurrentPreset(); // dropping unsaved changes
}

// Only header widgets are placed here; screens and overlays keep the positions given when they
// were added.
void VnMainFrame::resized()
{
    for (auto& [child, bounds] : headerBounds)
        child->setBounds (bounds);
}

// Excluding every visible, opaque, untransformed child keeps the background from being painted
// under it; transformed children are left out because their bounds need not match where they draw.
void VnMainFrame::paint (juce::Graphics& g)
{
    // What an opaque page over the frame covers, it paints itself.
    for (auto* child : getChildren())
        if (child->isVisible() && child->isOpaque() && !child->isTransformed())
            g.excludeClipRegion (child->getBounds());
    (currentScreen == homeScreen ? homeBackground : screenBackground).draw (g);
}
