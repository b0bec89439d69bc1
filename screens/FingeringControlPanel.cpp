#include "screens/FingeringControlPanel.h"

#include "engine/VornSource.h"
#include "midi/KorvelControl.h"
#include "params/VornBoolParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "ui/FileChoice.h"
#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

namespace
{
const juce::Colour red (0xffff0000), green (0xff008000), pressureGreen (0xff038300);

std::unique_ptr<VornTextButton> textButton (const char* name, const char* text, juce::Colour onColour)
{
    auto button = std::make_unique<VornTextButton> (name, text);
    button->setColour (juce::TextButton::buttonOnColourId, onColour);
    return button;
}

std::unique_ptr<VornLabel> label (const char* text, const char* key, bool showValue, VornParameterManager& manager)
{
    auto l = std::make_unique<VornLabel> ("new VornLabel", text);
    l->setFont (juce::Font (20.0f));
    l->setFontStyle (0);
    l->setJustificationType (juce::Justification::centredLeft);
    l->setEditable (false, false, false);
    if (key[0] != 0)
        l->setParameter (key, manager);
    l->setShowParameterValue (showValue);
    return l;
}

std::unique_ptr<VornComboBox> comboBox (const char* name, bool editableText)
{
    auto box = std::make_unique<VornComboBox> (name);
    box->setEditableText (editableText);
    box->setJustificationType (juce::Justification::centredLeft);
    box->setTextWhenNothingSelected ({});
    box->setTextWhenNoChoicesAvailable ("(no choices)");
    return box;
}

std::unique_ptr<VornSlider> knob (const char* name, double minimum, double maximum, double interval)
{
    auto slider = std::make_unique<VornSlider> (name);
    slider->setRange (minimum, maximum, interval);
    slider->setSliderStyle (juce::Slider::RotaryHorizontalDrag);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->setColour (juce::Slider::rotarySliderFillColourId, red);
    return slider;
}

juce::String numbered (const char* stem, int hole)
{
    return juce::String (stem) + juce::String (hole);
}
} // namespace

const std::array<FingeringControlPanel::HolePlaces, FingeringControlPanel::numHoles> FingeringControlPanel::holePlaces {
    { { { 341, 167 }, 28, { 336, 120 }, { 328, 360 } },
      { { 440, 168 }, 25, { 432, 120 }, { 424, 360 } },
      { { 522, 168 }, 22, { 512, 120 }, { 504, 360 } },
      { { 585, 169 }, 19, { 576, 120 }, { 568, 360 } },
      { { 658, 167 }, 20, { 648, 120 }, { 640, 360 } },
      { { 727, 168 }, 17, { 720, 120 }, { 712, 360 } },
      { { 792, 168 }, 16, { 784, 120 }, { 776, 360 } },
      { { 845, 180 }, 20, { 840, 120 }, { 832, 360 } } }
};

std::unique_ptr<VornTextButton> FingeringControlPanel::makeSensorButton (int hole, VornParameterManager& manager)
{
    auto button = textButton (numbered ("sensorButton", hole).toRawUTF8(), "", green);
    button->setParameter (numbered ("SENSOR_", hole), manager);
    return button;
}

std::unique_ptr<VornSlider> FingeringControlPanel::makeSensorPitchSlider (int hole, VornParameterManager& manager)
{
    auto slider = std::make_unique<VornSlider> (numbered ("sensorPitchSlider", hole));
    slider->setRange (0.0, 127.0, 1.0);
    slider->setSliderStyle (juce::Slider::LinearBar);
    slider->setTextBoxStyle (juce::Slider::TextBoxLeft, true, 80, 20);
    slider->setColour (juce::Slider::thumbColourId, green);
    slider->setParameter (numbered ("SENSOR_PITCH_", hole), manager);
    return slider;
}

void FingeringControlPanel::drawChanter (juce::Graphics& g, const juce::Image& chanter, juce::Rectangle<int> area)
{
    g.drawImage (chanter, area.toFloat(), juce::RectanglePlacement::centred);
}

void FingeringControlPanel::buildHoleButton (const char* family, int hole)
{
    const auto& places = holePlaces[(size_t)hole - 1];
    const juce::String kind (family);
    if (kind == "sensor")
    {
        sensorButtons[(size_t)hole - 1]
            = &children.add (*this, makeSensorButton (hole, manager), places.sensorBounds());
        sensorButtons[(size_t)hole - 1]->addListener (this);
        return;
    }
    if (kind == "pitch")
    {
        sensorPitchSliders[(size_t)hole - 1]
            = &children.add (*this, makeSensorPitchSlider (hole, manager), places.pitchSliderBounds());
        sensorPitchSliders[(size_t)hole - 1]->addListener (this);
        return;
    }

    const bool fingering = kind == "fingering";
    auto& button
        = children.add (*this,
                        textButton (numbered (fingering ? "fingeringButton" : "ignoreButton", hole).toRawUTF8(), "",
                                    fingering ? green : red),
                        fingering ? places.fingeringBounds() : places.ignoreBounds());
    button.setParameter (numbered (fingering ? "FINGERING_" : "SENSOR_IGNORE_", hole), manager);
    button.addListener (this);
    (fingering ? fingeringButtons : ignoreButtons)[(size_t)hole - 1] = &button;
}

FingeringControlPanel::FingeringControlPanel (VornParameterManager& m, VornSource& engine)
    : manager (m)
    , korvel (engine.getKorvelControl())
{
    auto group = [this] (const char* title, juce::Rectangle<int> bounds)
    {
        auto& box = children.add (*this, std::make_unique<VornGroupComponent> ("new group", title), bounds);
        box.setColour (juce::GroupComponent::outlineColourId, juce::Colour (0x66ffffff));
        box.setColour (juce::GroupComponent::textColourId, juce::Colour (0xffffffff));
    };
    auto button = [this] (const char* name, const char* text, const char* key, juce::Colour onColour,
                          juce::Rectangle<int> bounds) -> VornTextButton&
    {
        auto& b = children.add (*this, textButton (name, text, onColour), bounds);
        if (key[0] != 0)
            b.setParameter (key, manager);
        b.addListener (this);
        return b;
    };
    auto holes = [this] (const char* family, std::initializer_list<int> order)
    {
        for (int hole : order)
            buildHoleButton (family, hole);
    };
    auto boundLabel = [this] (const char* text, const char* key, bool showValue, juce::Rectangle<int> bounds)
    { children.add (*this, label (text, key, showValue, manager), bounds); };
    auto boundKnob
        = [this] (const char* name, const char* key, double minimum, double maximum, juce::Rectangle<int> bounds)
    {
        auto& k = children.add (*this, knob (name, minimum, maximum, 1.0), bounds);
        k.setParameter (key, manager);
        k.addListener (this);
    };
    auto signButton = [this] (const char* name, const char* text, juce::Rectangle<int> bounds) -> juce::TextButton&
    {
        auto& b = children.add (*this, std::make_unique<juce::TextButton> (name), bounds);
        b.setButtonText (text);
        b.setColour (juce::TextButton::buttonColourId, juce::Colour (0xfff0ffff));
        b.setColour (juce::TextButton::buttonOnColourId, green);
        b.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        b.addListener (this);
        return b;
    };

    // Back to front: the two boxes lie behind everything else.
    group ("_mapping", { 8, 8, 960, 248 });
    group ("_chanter_visualisation", { 8, 256, 960, 136 });
    holes ("fingering", { 2 });
    holes ("sensor", { 1, 6, 2, 7, 3, 4 });
    holes ("ignore", { 8 });
    holes ("sensor", { 5 });
    saveButton = &button ("saveMappingButton", "_save", "", red, { 304, 24, 80, 40 });
    holes ("ignore", { 1, 6, 2, 7, 3, 4 });
    holes ("sensor", { 8 });
    holes ("ignore", { 5 });
    boundLabel ("_ignore", "", false, { 888, 120, 88, 32 });
    addButton = &button ("addMappingButton", "_add", "", red, { 344, 72, 88, 40 });
    boundKnob ("noteSlider", "SENSOR_NOTE", -1.0, 127.0, { 144, 160, 40, 40 });
    boundLabel ("_sensor_note", "SENSOR_NOTE", true, { 232, 160, 80, 40 });
    boundKnob ("pitchSlider", "SENSOR_PITCH", -2000.0, 2000.0, { 144, 208, 40, 40 });
    boundLabel ("_sensor_pitch", "SENSOR_PITCH", false, { 48, 208, 96, 40 });
    boundLabel ("_sensor_note", "SENSOR_NOTE", false, { 40, 160, 56, 40 });
    entryList = &children.add (*this, comboBox ("fingeringListCombo", true), { 24, 72, 304, 40 });
    entryList->setParameter ("SENSOR_MAPPING", manager);
    button ("followMappingButton", "Active", "SENSOR_FOLLOW", red, { 880, 304, 80, 40 });
    holes ("pitch", { 1, 2, 3, 4, 5, 6, 7, 8 });
    duplicateButton = &button ("duplicateMappingButton", "_duplicate", "", red, { 440, 72, 110, 40 });
    mappingList = &children.add (*this, comboBox ("mappingListCombo", false), { 24, 24, 264, 40 });
    mappingList->setParameter ("SENSOR_MAPPING_LIST", manager);
    boundLabel ("_active", "", false, { 888, 160, 88, 32 });
    saveAsButton = &button ("saveasMappingButton", "_saveas", "", red, { 392, 24, 80, 40 });
    swapButton = &button ("swapMappingButton", "_swap", "", red, { 864, 72, 80, 40 });
    createButton = &button ("createFromFingeringButton", "_create_from_fingering", "", red, { 560, 72, 192, 40 });
    holes ("fingering", { 1, 6, 7, 3, 4, 5, 8 });

    deleteButton
        = &children.add (*this, std::make_unique<juce::ImageButton> ("deleteMappingButton"), { 760, 72, 48, 40 });
    deleteButton->setButtonText ("new button");
    const auto bin = VornLookAndFeel::getEmbeddedImage ("WASTE_BIN_128X128_png");
    deleteButton->setImages (false, true, true, bin, 1.0f, juce::Colours::transparentBlack, bin, 0.5f,
                             juce::Colours::transparentBlack, bin, 1.0f, juce::Colours::transparentBlack);
    deleteButton->addListener (this);

    minusButton = &signButton ("minusNoteButton", "-", { 96, 160, 40, 40 });
    plusButton = &signButton ("plusNoteButton", "+", { 192, 160, 40, 40 });
    testButton = &button ("testMappingButton", "_test_mapping", "", red, { 560, 24, 80, 40 });
    loadFingeringButton = &button ("currentFingButton", "_load_fingering", "", red, { 752, 24, 192, 40 });
    button ("followMappingButton", "Follow chanter", "SENSOR_RAW_MODE", red, { 24, 312, 136, 40 });
    button ("followMappingButton", "Start chanter with pressure", "SENSOR_START_CHT_PRESSURE", pressureGreen,
            { 72, 400, 344, 40 });
    button ("followMappingButton", "Start drones with pressure", "SENSOR_START_DRO_PRESSURE", pressureGreen,
            { 536, 400, 344, 40 });

    // The chanter twice, drawn once: behind the entry's holes and behind the sensors.
    const auto chanter = VornLookAndFeel::getEmbeddedImage ("CHANTER_814X94_png");
    background = juce::Image (juce::Image::ARGB, panelWidth, panelHeight, true);
    {
        juce::Graphics g (background);
        drawChanter (g, chanter, { 17, 124, 951, 113 });
        drawChanter (g, chanter, { 17, 272, 951, 113 });
    }

    setSize (panelWidth, panelHeight);

    follow = manager.getParameter ("SENSOR_FOLLOW");
    sensorNote = manager.getParameter ("SENSOR_NOTE");
    for (auto* parameter : { follow, sensorNote })
        if (parameter != nullptr)
            parameter->addChangeListener (this);
}

FingeringControlPanel::~FingeringControlPanel()
{
    for (auto* parameter : { follow, sensorNote })
        if (parameter != nullptr)
            parameter->removeChangeListener (this);
}

juce::Component* FingeringControlPanel::findChild (const juce::String& componentName) const
{
    return children.find (componentName);
}

void FingeringControlPanel::resized()
{
    children.place();
}

void FingeringControlPanel::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
}

//==============================================================================
void FingeringControlPanel::setEditable (bool editable)
{
    std::vector<juce::Component*> editing { mappingList, saveButton,      saveAsButton, swapButton, createButton,
                                            addButton,   duplicateButton, deleteButton, plusButton };
    editing.insert (editing.end(), fingeringButtons.begin(), fingeringButtons.end());
    editing.insert (editing.end(), ignoreButtons.begin(), ignoreButtons.end());
    for (auto* control : editing)
        control->setEnabled (editable);
    // The minus button keeps taking clicks; it only disappears.
    minusButton->setAlpha (editable ? 1.0f : 0.0f);
}

void FingeringControlPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == follow)
        if (auto* flag = dynamic_cast<VornBoolParameter*> (follow))
            setEditable (!flag->getValue());
}

void FingeringControlPanel::saveAs()
{
    FileChoice::Request request;
    request.titleLabel = "_Korvel_mapping_configuration_save";
    request.instructionsLabel = "_please_enter_the_file_name_you_want_to_save_to";
    request.filePatterns = "*.KRM";
    request.description = "KORVEL Mapping Configuration file";
    request.start = korvel.getLibraryFolder();
    request.save = true;
    request.extension = ".KRM";
    if (auto chosen = FileChoice::choose (*this, request))
    {
        auto file = *chosen;
        if (!file.hasFileExtension ("KRM"))
            file = file.getSiblingFile (file.getFileName() + ".KRM");
        korvel.getMap().saveMappingFile (file);
    }
}

void FingeringControlPanel::buttonClicked (juce::Button* button)
{
    auto& map = korvel.getMap();
    if (button == saveButton)
    {
        // The file the list shows, wherever it lies; without one, a new name.
        if (const auto file = map.getSelectedFile(); file != juce::File())
            map.saveMappingFile (file);
        else
            saveAs();
    }
    else if (button == saveAsButton)
        saveAs();
    else if (button == addButton)
        korvel.addOpenMapping();
    else if (button == duplicateButton)
        map.duplicateMapping();
    else if (button == createButton)
        korvel.addMappingFromSensors();
    else if (button == deleteButton)
        map.deleteMapping();
    else if (button == swapButton)
        korvel.selectPreviousMapping();
    else if (button == minusButton || button == plusButton)
    {
        if (auto* note = dynamic_cast<VornNoteParameter*> (sensorNote))
            note->setValue (note->getValue() + (button == plusButton ? 1 : -1), false);
    }
    else if (button == testButton)
        korvel.exportFingeringTables();
    else if (button == loadFingeringButton)
        korvel.sendFingeringTable();
}
