#pragma once

#include "ui/FixedBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class HintPanel;
class InitChanterPanel;
class InitPanel;
class LevelMeter;
class PresetChooserPanel;
class QuickStartPanel;
class VornGroupComponent;
class VornImageButton;
class VornLabel;
class VornParameterManager;
class VornPresetLabel;
class VornSlider;
class VornSource;
class VornTextButton;

/** The content of the main window: a fixed 1024 x 612 design with a header,
    nine screens below it and the overlays over everything.

    The header's first row holds the logo and the nine menu buttons, exactly
    one toggled; its second row (preset name and chooser, reload and save,
    drones, balance, volume, level meter, MIDI panic) shows on every screen
    but home, whose own layout replaces it. Screens lie at (0, 114), home at
    (0, 49); the choosers and overlays at (0, 0), in front of every screen, in
    the order they are made. Every screen and overlay is made once here and
    kept: changing screens only changes visibility.

    The frame holds no setting of its own: its knobs, labels and toggles are
    bound by key to the engine's parameters; its own code is the choice of
    screen, the header's visibility, the two backgrounds and five button
    commands. Message thread only.
*/
class VnMainFrame : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int width = 1024, height = 612;

    /** The screens, numbered as setScreen takes them. */
    enum Screen
    {
        homeScreen = 0,
        harmonyScreen,
        effectsScreen,
        playerScreen,
        hardwareScreen,
        fineTuningScreen,
        midiScreen,
        preferencesScreen,
        pianoScreen,
        numScreens
    };

    /** Builds the header, every screen and overlay on engine and its
        parameter manager, and shows the home screen (or the first-run
        overlays over it). */
    VnMainFrame (VornSource& engine, VornParameterManager& manager);
    ~VnMainFrame() override;

    /** Shows screen n (0 to 8) and toggles its menu button; the header's
        second row shows on every screen but home. The screen shown does nothing. */
    void setScreen (int n);
    /** The screen shown; -1 before the first setScreen. */
    int getScreen() const noexcept { return currentScreen; }

    /** Shows or hides the twelve widgets of the header's second row (buttons
        only as far as their parameters allow). */
    void setHeaderVisible (bool shouldBeVisible);

    /** Opens the preset chooser in front of everything: 0 to load a preset,
        1 to copy its voices, 2 to copy its effects. */
    void showPresetChooser (int mode);

    /** Shows the what's-new page, in the current language, while it has news
        (HINT_NUMBER below 5); hides it otherwise. */
    void showHintPanel();

    /** Shows the first-run choice of the MIDI chanter. */
    void showInitChanterPanel();

    /** Lets go of what runs beside the window before a quit: the what's-new
        page's process is ended at once, whatever it is doing. */
    void prepareToQuit();

    /** The screen or overlay components, for the screens that reach across. */
    juce::Component& getScreenComponent (int n) const { return *screens[static_cast<size_t> (n)]; }
    PresetChooserPanel& getPresetChooser() const { return *presetChooser; }
    juce::Component& getListChooser() const { return *listChooser; }
    HintPanel& getHintPanel() const { return *hintPanel; }
    QuickStartPanel& getQuickStartPanel() const { return *quickStartPanel; }
    InitPanel& getInitPanel() const { return *initPanel; }
    InitChanterPanel& getInitChanterPanel() const { return *initChanterPanel; }

    /** A header child by component name ("levelMeter"; the first of two
        "playerButtonMenu"s), or nullptr. */
    juce::Component* findHeaderChild (const juce::String& name) const;

    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    template <typename ChildType, typename... Arguments> ChildType& addHeaderChild (Arguments&&... arguments);
    VornTextButton& addMenuButton (int screen);
    juce::Component& addScreen (std::unique_ptr<juce::Component>& slot, std::unique_ptr<juce::Component> screen, int n);
    template <typename Slot, typename Overlay>
    Slot& addOverlay (std::unique_ptr<Slot>& slot, std::unique_ptr<Overlay> overlay, bool visible);
    void renderBackgrounds();

    VornSource& engine;
    VornParameterManager& manager;
    int currentScreen = -1;

    // Header children, in the order they are made (back to front).
    std::vector<std::unique_ptr<juce::Component>> header;
    std::array<VornTextButton*, numScreens> menuButtons {};
    VornGroupComponent *instrumentGroup = nullptr, *rightDronesGroup = nullptr, *leftDronesGroup = nullptr;
    VornSlider *volumeKnob = nullptr, *balanceKnob = nullptr;
    VornTextButton *selectPresetButton = nullptr, *panicButton = nullptr, *droneButton = nullptr;
    VornLabel* volumeCaption = nullptr;
    LevelMeter* levelMeter = nullptr;
    juce::ImageButton *saveButton = nullptr, *resetButton = nullptr;
    VornPresetLabel* presetLabel = nullptr;
    VornImageButton* droneLamp = nullptr;
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> headerBounds;

    FixedBackground homeBackground, screenBackground;

    // Screens and overlays.
    std::array<juce::Component*, numScreens> screens {};
    std::unique_ptr<juce::Component> home, harmony, effects, player, hardware, fineTuning, midi, preferences, piano;
    std::unique_ptr<PresetChooserPanel> presetChooser;
    std::unique_ptr<juce::Component> listChooser;
    std::unique_ptr<HintPanel> hintPanel;
    std::unique_ptr<QuickStartPanel> quickStartPanel;
    std::unique_ptr<InitPanel> initPanel;
    std::unique_ptr<InitChanterPanel> initChanterPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VnMainFrame)
};
