/*
 * Builds the ABC export dialog from children held by ScreenChildren, each added with fixed bounds
 * that resized lays out again, and keeps raw pointers to the two editors, the meter box, the
 * slider and both buttons. Convert gathers getChoices and passes the four values to the tune
 * player's exportAbc; close only hides the panel. paint draws the translucent veil and the opaque
 * panel behind the children.
 */
#include "screens/AabcConverterPanel.h"

#include "tunes/BWWReader.h"
#include "ui/VornLabel.h"
#include "ui/VornTextButton.h"

namespace
{
// A single-line, editable editor; the caller takes ownership and hands it straight to
// children.add.
std::unique_ptr<juce::TextEditor> lineEditor (const char* name)
{
    auto editor = std::make_unique<juce::TextEditor> (name);
    editor->setMultiLine (false);
    editor->setReadOnly (false);
    return editor;
}
} // namespace

AabcConverterPanel::AabcConverterPanel (VornParameterManager& m, BWWReader& player)
    : tunePlayer (player)
{
    using namespace ScreenWidgets;
    const auto caption = title (20, juce::Justification::centredLeft);
    // Adds a text button with this panel as its listener and returns the address of the child that
    // children.add hands back, so buttonClicked can compare against it.
    auto button = [this] (const char* name, const char* textLabel, juce::Rectangle<int> bounds)
    {
        auto& added = children.add (std::make_unique<VornTextButton> (name, textLabel), bounds);
        added.addListener (this);
        return &added;
    };

    children.add (label (m, "new VornLabel", "_tune_title", {}, caption), { 200, 80, 160, 24 });
    titleEditor = &children.add (lineEditor ("tuneTitleEditor"), { 376, 80, 328, 24 });
    children.add (label (m, "new VornLabel", "_author", {}, caption), { 200, 128, 160, 24 });
    authorEditor = &children.add (lineEditor ("authorEditor"), { 376, 128, 328, 24 });
    children.add (label (m, "new VornLabel", "_measure", {}, caption), { 200, 176, 160, 24 });
    closeButton = button ("closeButton", "_close", { 552, 270, 150, 44 });
    convertButton = button ("convertButton", "_convert", { 376, 270, 150, 44 });
    children.add (label (m, "new VornLabel", "_grace_note_threshold", {}, caption), { 200, 224, 184, 24 });

    auto slider = std::make_unique<juce::Slider> ("graceNoteSlider");
    slider->setSliderStyle (juce::Slider::LinearHorizontal);
    // From 0 to 5 in steps of 0.1; the constructor starts it at 3.
    slider->setRange (0.0, 5.0, 0.1);
    slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 80, 20);
    slider->setColour (juce::Slider::thumbColourId, juce::Colour (0xff008000));
    slider->addListener (this);
    graceNoteSlider = &children.add (std::move (slider), { 416, 224, 150, 24 });

    children.add (label (m, "new VornLabel", "_1_quadruple_croche_2_triple_croche_3_double_croche", {}, caption),
                  { 592, 216, 184, 24 });

    auto box = std::make_unique<juce::ComboBox> ("measureComboBox");
    box->setEditableText (false);
    box->setJustificationType (juce::Justification::centredLeft);
    box->setTextWhenNothingSelected ({});
    box->setTextWhenNoChoicesAvailable ("(no choices)");
    // These ids are what getChoices passes on as the measure id; with nothing selected it reads 0.
    box->addItem ("2:4", 1);
    box->addItem ("3:4", 2);
    box->addItem ("4:4", 3);
    box->addSeparator();
    box->addListener (this);
    measureBox = &children.add (std::move (box), { 376, 176, 150, 24 });

    // Setting the defaults notifies this panel as listener, whose slider and box handlers do
    // nothing.
    setSize (width, height);
    measureBox->setSelectedId (3);
    graceNoteSlider->setValue (3.0);
}

AabcConverterPanel::~AabcConverterPanel()
{
    // Unregisters the panel from the box and the slider it listens to.
    measureBox->removeListener (this);
    graceNoteSlider->removeListener (this);
}

AbcExport::Choices AabcConverterPanel::getChoices() const
{
    // The texts are taken as typed, empty ones included, and the slider's double is narrowed to
    // float.
    return { titleEditor->getText(), authorEditor->getText(), measureBox->getSelectedId(),
             static_cast<float> (graceNoteSlider->getValue()) };
}

void AabcConverterPanel::buttonClicked (juce::Button* button)
{
    // Hiding keeps the typed values for the next showing; convert leaves the dialog open.
    if (button == closeButton)
        setVisible (false);
    else if (button == convertButton)
    {
        const auto choices = getChoices();
        // Runs on the message thread and returns only once the export has finished or failed.
        tunePlayer.exportAbc (choices.title, choices.composer, choices.measureId, choices.graceThreshold);
    }
}

void AabcConverterPanel::paint (juce::Graphics& g)
{
    // A translucent grey over the whole 1024 x 488 area, then the opaque panel at 192, 64, 608 x
    // 262 that frames the children.
    g.fillAll (juce::Colour (0xa0232323));
    g.setColour (juce::Colour (0xff232323));
    g.fillRect (192, 64, 608, 262);
}

void AabcConverterPanel::resized()
{
    children.layOut();
}
