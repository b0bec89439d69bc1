/*
 * Builds and runs the sensor chanter's fingering map editor: the constructor adds every widget to
 * children in a fixed order with fixed bounds, over a background of two chanter pictures, and
 * resized lays them out from those stored bounds. Most widgets are bound to sensor parameters by
 * key, so moving them changes parameters rather than calling the panel. The panel listens to its
 * own unbound buttons, which call the KorvelControl and its map through buttonClicked. It also
 * listens to SENSOR_FOLLOW, whose changes switch the editing controls on or off through
 * setEditable. The static helpers and holePlaces are public so that another panel can build the
 * same hole widgets in the same places.
 */
#include "screens/FingeringControlPanel.h"

#include "engine/VornSource.h"
#include "midi/KorvelControl.h"
#include "params/VornBoolParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "screens/ScreenWidgets.h"
#include "ui/FileChoice.h"
#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

namespace
{
// The on colour of the two "Start … with pressure" toggles; every other bound button takes the
// screen's green or red.
const juce::Colour pressureGreen (0xff038300);

// Every label on this panel is left-aligned at height 20. showValue picks between the label's own
// caption and its parameter's value.
ScreenWidgets::LabelStyle labelStyle (bool showValue)
{
    return { 0, showValue, 20.0f, juce::Justification::centredLeft };
}

// Joins a stem and a hole number with no separator: numbered ("SENSOR_", 3) gives "SENSOR_3".
// Widget names and parameter keys per hole are built this way.
juce::String numbered (const char* stem, int hole)
{
    return juce::String (stem) + juce::String (hole);
}
} // namespace

// One row per hole, hole 1 first. For hole 1 the fingering button covers (341, 167, 28, 28) and
// its sensor button (341, 317, 28, 28). Its ignore button covers (336, 120, 36, 36) and its pitch
// slider (328, 360, 48, 24).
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

std::unique_ptr<VornTextButton> FingeringControlPanel::makeButton (VornParameterManager& manager,
                                                                   const juce::String& name, const juce::String& text,
                                                                   const juce::String& key, juce::Colour onColour,
                                                                   juce::Button::Listener* listener)
{
    // The kit's buttons take their look from their names: only the colour of the on state is the screen's.
    const juce::Colour kitText (0xffcdc8c3);
    return ScreenWidgets::textButton (manager, name, text, key, { juce::Colour(), kitText, kitText, onColour },
                                      listener);
}

std::unique_ptr<VornGroupComponent> FingeringControlPanel::makeGroup (const juce::String& title)
{
    auto box = ScreenWidgets::group ("new group", title);
    box->setColour (juce::GroupComponent::outlineColourId, juce::Colour (0x66ffffff));
    box->setColour (juce::GroupComponent::textColourId, juce::Colour (0xffffffff));
    return box;
}

std::unique_ptr<VornLabel> FingeringControlPanel::makeLabel (VornParameterManager& manager, const juce::String& text,
                                                             const juce::String& key, bool showValue)
{
    return ScreenWidgets::label (manager, "new VornLabel", text, key, labelStyle (showValue));
}

std::unique_ptr<VornTextButton> FingeringControlPanel::makeSensorButton (int hole, VornParameterManager& manager,
                                                                         juce::Button::Listener* listener)
{
    // Hole 3 gives a textless button named "sensorButton3", bound to "SENSOR_3", green when on.
    return makeButton (manager, numbered ("sensorButton", hole), "", numbered ("SENSOR_", hole), ScreenColours::green,
                       listener);
}

std::unique_ptr<VornSlider> FingeringControlPanel::makeSensorPitchSlider (int hole, VornParameterManager& manager,
                                                                          juce::Slider::Listener* listener)
{
    auto slider = std::make_unique<VornSlider> (numbered ("sensorPitchSlider", hole));
    // A 0 to 127 bar in whole steps, with a read-only text box; it is then bound to SENSOR_PITCH_n
    // for its hole.
    slider->setRange (0.0, 127.0, 1.0);
    slider->setSliderStyle (juce::Slider::LinearBar);
    slider->setTextBoxStyle (juce::Slider::TextBoxLeft, true, 80, 20);
    slider->setColour (juce::Slider::thumbColourId, ScreenColours::green);
    slider->addListener (listener);
    slider->setParameter (numbered ("SENSOR_PITCH_", hole), manager);
    return slider;
}

void FingeringControlPanel::drawChanter (juce::Graphics& g, const juce::Image& chanter, juce::Rectangle<int> area)
{
    g.drawImage (chanter, area.toFloat(), juce::RectanglePlacement::centred);
}

void FingeringControlPanel::buildHoleButton (const char* family, int hole)
{
    // hole must lie in 1..8: it indexes holePlaces and the hole arrays at hole - 1.
    const auto& places = holePlaces[(size_t)hole - 1];
    const juce::String kind (family);
    // The family string picks the widget: "sensor", "pitch" or "fingering". Any other string
    // builds an ignore button.
    if (kind == "sensor")
    {
        // children owns the widget; the arrays keep only pointers to it, which live as long as the
        // panel.
        sensorButtons[(size_t)hole - 1] = &children.add (makeSensorButton (hole, manager, this), places.sensorBounds());
        return;
    }
    if (kind == "pitch")
    {
        sensorPitchSliders[(size_t)hole - 1]
            = &children.add (makeSensorPitchSlider (hole, manager, this), places.pitchSliderBounds());
        return;
    }

    const bool fingering = kind == "fingering";
    // Hole 2 as "fingering" gives "fingeringButton2" on FINGERING_2, green, at its fingering
    // bounds. As an ignore button it gives "ignoreButton2" on SENSOR_IGNORE_2, red, at its ignore
    // bounds.
    auto& button = children.add (makeButton (manager, numbered (fingering ? "fingeringButton" : "ignoreButton", hole),
                                             "", numbered (fingering ? "FINGERING_" : "SENSOR_IGNORE_", hole),
                                             fingering ? ScreenColours::green : ScreenColours::red, this),
                                 fingering ? places.fingeringBounds() : places.ignoreBounds());
    (fingering ? fingeringButtons : ignoreButtons)[(size_t)hole - 1] = &button;
}

FingeringControlPanel::FingeringControlPanel (VornParameterManager& m, VornSource& engine)
    : manager (m)
    , korvel (engine.getKorvelControl())
{
    // Each helper below adds one widget to children at the given bounds, so the call order is the
    // children's order. Later widgets lie in front. findChild returns the earliest of a shared
    // name, so the four "followMappingButton" toggles resolve to "Active".
    auto group = [this] (const char* title, juce::Rectangle<int> bounds) { children.add (makeGroup (title), bounds); };
    auto button = [this] (const char* name, const char* text, const char* key, juce::Colour onColour,
                          juce::Rectangle<int> bounds) -> VornTextButton&
    { return children.add (makeButton (manager, name, text, key, onColour, this), bounds); };
    auto holes = [this] (const char* family, std::initializer_list<int> order)
    {
        for (int hole : order)
            buildHoleButton (family, hole);
    };
    auto boundLabel
        = [this] (const char* text, const char* key, bool showValue, juce::Rectangle<int> bounds) -> VornLabel&
    { return children.add (makeLabel (manager, text, key, showValue), bounds); };
    // The knobs take the range of their parameters when they bind.
    auto boundKnob = [this] (const char* name, const char* key, juce::Rectangle<int> bounds)
    {
        children.add (
            ScreenWidgets::knob (manager, name, key, juce::Slider::RotaryHorizontalDrag, ScreenColours::red, this),
            bounds);
    };
    // These two plain buttons are bound to no parameter: their clicks reach buttonClicked, which
    // steps SENSOR_NOTE.
    auto signButton = [this] (const char* name, const char* text, juce::Rectangle<int> bounds) -> juce::TextButton&
    {
        auto& b = children.add (std::make_unique<juce::TextButton> (name), bounds);
        b.setButtonText (text);
        b.setColour (juce::TextButton::buttonColourId, juce::Colour (0xfff0ffff));
        b.setColour (juce::TextButton::buttonOnColourId, ScreenColours::green);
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
    // An empty key leaves the button unbound: save, add, duplicate, swap, create, test and load
    // act only through buttonClicked.
    saveButton = &button ("saveMappingButton", "_save", "", ScreenColours::red, { 304, 24, 80, 40 });
    holes ("ignore", { 1, 6, 2, 7, 3, 4 });
    holes ("sensor", { 8 });
    holes ("ignore", { 5 });
    boundLabel ("_ignore", "", false, { 888, 120, 88, 32 });
    addButton = &button ("addMappingButton", "_add", "", ScreenColours::red, { 344, 72, 88, 40 });
    // The note knob and the plus and minus buttons all drive SENSOR_NOTE. The label to the right
    // of the plus button shows its value, and the labels at the left are captions only.
    boundKnob ("noteSlider", "SENSOR_NOTE", { 144, 160, 40, 40 });
    boundLabel ("_sensor_note", "SENSOR_NOTE", true, { 232, 160, 80, 40 });
    boundKnob ("pitchSlider", "SENSOR_PITCH", { 144, 208, 40, 40 });
    boundLabel ("_sensor_pitch", "SENSOR_PITCH", false, { 48, 208, 96, 40 });
    boundLabel ("_sensor_note", "SENSOR_NOTE", false, { 40, 160, 56, 40 });
    // The entry list's text can be typed into as well as picked.
    entryList = &children.add (ScreenWidgets::comboBox (manager, "fingeringListCombo", "SENSOR_MAPPING"),
                               { 24, 72, 304, 40 });
    entryList->setEditableText (true);
    // Bound to SENSOR_FOLLOW, which changeListenerCallback watches to switch the editing controls.
    button ("followMappingButton", "Active", "SENSOR_FOLLOW", ScreenColours::red, { 880, 304, 80, 40 });
    holes ("pitch", { 1, 2, 3, 4, 5, 6, 7, 8 });
    duplicateButton = &button ("duplicateMappingButton", "_duplicate", "", ScreenColours::red, { 440, 72, 110, 40 });
    mappingList = &children.add (ScreenWidgets::comboBox (manager, "mappingListCombo", "SENSOR_MAPPING_LIST"),
                                 { 24, 24, 264, 40 });
    // This caption lies on the chanter's pale reed seat: a dark backing keeps it legible.
    boundLabel ("_active", "", false, { 888, 160, 88, 32 })
        .setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xc0232323));
    saveAsButton = &button ("saveasMappingButton", "_saveas", "", ScreenColours::red, { 392, 24, 80, 40 });
    swapButton = &button ("swapMappingButton", "_swap", "", ScreenColours::red, { 864, 72, 80, 40 });
    createButton
        = &button ("createFromFingeringButton", "_create_from_fingering", "", ScreenColours::red, { 560, 72, 192, 40 });
    holes ("fingering", { 1, 6, 7, 3, 4, 5, 8 });

    deleteButton = &children.add (std::make_unique<juce::ImageButton> ("deleteMappingButton"), { 760, 72, 48, 40 });
    deleteButton->setButtonText ("new button");
    const auto bin = VornLookAndFeel::getEmbeddedImage ("WASTE_BIN_128X128_png");
    // Full opacity normally and when pressed, half under the mouse. The picture is rescaled with
    // the button, proportions kept.
    deleteButton->setImages (false, true, true, bin, 1.0f, juce::Colours::transparentBlack, bin, 0.5f,
                             juce::Colours::transparentBlack, bin, 1.0f, juce::Colours::transparentBlack);
    deleteButton->addListener (this);

    minusButton = &signButton ("minusNoteButton", "-", { 96, 160, 40, 40 });
    plusButton = &signButton ("plusNoteButton", "+", { 192, 160, 40, 40 });
    testButton = &button ("testMappingButton", "_test_mapping", "", ScreenColours::red, { 560, 24, 80, 40 });
    loadFingeringButton
        = &button ("currentFingButton", "_load_fingering", "", ScreenColours::red, { 752, 24, 192, 40 });
    button ("followMappingButton", "Follow chanter", "SENSOR_RAW_MODE", ScreenColours::red, { 24, 312, 136, 40 });
    button ("followMappingButton", "Start chanter with pressure", "SENSOR_START_CHT_PRESSURE", pressureGreen,
            { 72, 400, 344, 40 });
    button ("followMappingButton", "Start drones with pressure", "SENSOR_START_DRO_PRESSURE", pressureGreen,
            { 536, 400, 344, 40 });

    // The chanter twice, drawn once per scale: behind the entry's holes and
    // behind the sensors.
    background.setDrawing ({ 17, 124, 951, 261 },
                           [] (juce::Graphics& g)
                           {
                               // The drawing area starts at (17, 124). The two 951 x 113 pictures
                               // at y 0 and 148 land at y 124 to 237, behind the fingering and
                               // ignore row, and at y 272 to 385, behind the sensor buttons 150
                               // pixels lower.
                               const auto chanter = VornLookAndFeel::getEmbeddedImage ("CHANTER_814X94_png");
                               drawChanter (g, chanter, { 0, 0, 951, 113 });
                               drawChanter (g, chanter, { 0, 148, 951, 113 });
                           });

    // Comes after all children exist: the first size change calls resized, which lays every child
    // out from its stored bounds.
    setSize (panelWidth, panelHeight);

    // Either lookup may give nullptr; the listener calls, here and in the destructor, skip a
    // missing parameter.
    follow = manager.getParameter ("SENSOR_FOLLOW");
    sensorNote = manager.getParameter ("SENSOR_NOTE");
    for (auto* parameter : { follow, sensorNote })
        if (parameter != nullptr)
            parameter->addChangeListener (this);
}

FingeringControlPanel::~FingeringControlPanel()
{
    // Detaches from the same two parameters, so neither can call back into a destroyed panel.
    for (auto* parameter : { follow, sensorNote })
        if (parameter != nullptr)
            parameter->removeChangeListener (this);
}

juce::Component* FingeringControlPanel::findChild (const juce::String& componentName) const
{
    return findNamedChild (children, componentName);
}

juce::Component* FingeringControlPanel::findNamedChild (const ScreenChildren& children, const juce::String& name)
{
    // A linear scan in child order; the first match wins and nullptr means no match.
    for (int i = 0; i < children.size(); ++i)
        if (children[i].getName() == name)
            return &children[i];
    return nullptr;
}

void FingeringControlPanel::resized()
{
    children.layOut();
}

void FingeringControlPanel::paint (juce::Graphics& g)
{
    background.draw (g);
}

//==============================================================================
void FingeringControlPanel::setEditable (bool editable)
{
    // The controls that edit the map: the map list, the file and entry commands, the plus button,
    // and each hole's fingering and ignore buttons. The entry list, test, load, the sensor buttons
    // and pitch sliders stay enabled.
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
    // Only SENSOR_FOLLOW is acted on. When it is on, the editing controls are disabled, and when
    // it is off they are enabled again. A source that is not a VornBoolParameter changes nothing.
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
    // Nothing is saved unless the chooser returns a file.
    if (auto chosen = FileChoice::choose (*this, request))
    {
        auto file = *chosen;
        // hasFileExtension ignores case, so "map.krm" is kept as it is. "map" becomes "map.KRM",
        // and "map.txt" becomes "map.txt.KRM".
        if (!file.hasFileExtension ("KRM"))
            file = file.getSiblingFile (file.getFileName() + ".KRM");
        korvel.getMap().saveMappingFile (file);
    }
}

void FingeringControlPanel::buttonClicked (juce::Button* button)
{
    // Dispatches on the clicked button's identity. Bound buttons, such as the hole buttons and the
    // toggles, match no branch and do nothing here.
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
        // Steps the note by one, for example 60 to 61 on plus. Nothing happens if SENSOR_NOTE was
        // not found or is not a VornNoteParameter.
        if (auto* note = dynamic_cast<VornNoteParameter*> (sensorNote))
            note->setValue (note->getValue() + (button == plusButton ? 1 : -1), false);
    }
    else if (button == testButton)
        korvel.exportFingeringTables();
    else if (button == loadFingeringButton)
        korvel.sendFingeringTable();
}
