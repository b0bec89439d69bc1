#pragma once

#include "screens/ScreenWidgets.h"
#include "ui/FixedBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class KorvelControl;
class VornComboBox;
class VornGroupComponent;
class VornLabel;
class VornParameter;
class VornParameterManager;
class VornSlider;
class VornSource;
class VornTextButton;

/** The sensor chanter's fingering map editor: the map file, its entries, the
    selected entry's holes, ignored holes, note and pitch, the commands that
    add, duplicate, delete, swap, save and send entries, and the live state of
    the eight hole sensors on two pictures of the chanter.

    Nearly every control is bound to a sensor parameter, which the sensor
    control (KorvelControl) applies; the panel codes the commands of its
    unbound buttons and switches the editing controls off while "Active"
    (SENSOR_FOLLOW) is on: the minus button then only turns transparent.

    "_save" writes the map to the file the selected list item stands for,
    wherever under the library folder it lies; with no file selected it asks
    for a name as "_saveas" does. Message thread only.
*/
class FingeringControlPanel : public juce::Component,
                              public juce::ChangeListener,
                              public juce::Button::Listener,
                              public juce::Slider::Listener
{
public:
    static constexpr int panelWidth = 976, panelHeight = 430;
    /** The holes of the chanter, numbered 1 to 8. */
    static constexpr int numHoles = 8;

    FingeringControlPanel (VornParameterManager& manager, VornSource& engine);
    ~FingeringControlPanel() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    void buttonClicked (juce::Button* button) override;
    /** Slider moves are the bound parameters' business. */
    void sliderValueChanged (juce::Slider*) override { }
    /** SENSOR_FOLLOW switches the editing controls; SENSOR_NOTE does nothing. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Where a hole's controls lie: the fingering button's corner and side
        (its sensor button is 150 pixels lower), the ignore button's and the
        sensor pitch slider's corners. Shared with the calibration panel. */
    struct HolePlaces
    {
        juce::Point<int> fingering;
        int side;
        juce::Point<int> ignore, pitchSlider;

        juce::Rectangle<int> fingeringBounds() const { return { fingering.x, fingering.y, side, side }; }
        juce::Rectangle<int> sensorBounds() const { return fingeringBounds().translated (0, 150); }
        juce::Rectangle<int> ignoreBounds() const { return { ignore.x, ignore.y, 36, 36 }; }
        juce::Rectangle<int> pitchSliderBounds() const { return { pitchSlider.x, pitchSlider.y, 48, 24 }; }
    };
    static const std::array<HolePlaces, numHoles> holePlaces;

    /** The chanter picture fitted into area, centred, proportions kept. */
    static void drawChanter (juce::Graphics& g, const juce::Image& chanter, juce::Rectangle<int> area);

    /** The sensor panels' widgets, made as both panels make them: a text
        button with its on colour (bound to key unless it is empty), a group
        box with white title and a translucent outline, a label in the
        framework font of height 20 showing its caption or its parameter's
        value, and hole (1..8)'s live sensor button and sensor pitch slider. */
    static std::unique_ptr<VornTextButton> makeButton (VornParameterManager& manager, const juce::String& name,
                                                       const juce::String& text, const juce::String& key,
                                                       juce::Colour onColour, juce::Button::Listener* listener);
    static std::unique_ptr<VornGroupComponent> makeGroup (const juce::String& title);
    static std::unique_ptr<VornLabel> makeLabel (VornParameterManager& manager, const juce::String& text,
                                                 const juce::String& key, bool showValue);
    static std::unique_ptr<VornTextButton> makeSensorButton (int hole, VornParameterManager& manager,
                                                             juce::Button::Listener* listener);
    static std::unique_ptr<VornSlider> makeSensorPitchSlider (int hole, VornParameterManager& manager,
                                                              juce::Slider::Listener* listener);

    /** The first of children whose component name is name, or nullptr. */
    static juce::Component* findNamedChild (const ScreenChildren& children, const juce::String& name);

    /** The children by the names the panel gives them (the first of a shared name). */
    juce::Component* findChild (const juce::String& componentName) const;

private:
    void buildHoleButton (const char* family, int hole);
    void saveAs();
    void setEditable (bool editable);

    VornParameterManager& manager;
    KorvelControl& korvel;
    VornParameter* follow = nullptr;
    VornParameter* sensorNote = nullptr;
    FixedBackground background;
    ScreenChildren children { *this };

    std::array<VornTextButton*, numHoles> fingeringButtons {}, sensorButtons {}, ignoreButtons {};
    std::array<VornSlider*, numHoles> sensorPitchSliders {};
    VornComboBox *mappingList = nullptr, *entryList = nullptr;
    VornTextButton *saveButton = nullptr, *saveAsButton = nullptr, *testButton = nullptr,
                   *loadFingeringButton = nullptr, *addButton = nullptr, *duplicateButton = nullptr,
                   *createButton = nullptr, *swapButton = nullptr;
    juce::ImageButton* deleteButton = nullptr;
    juce::TextButton *minusButton = nullptr, *plusButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FingeringControlPanel)
};
