#pragma once

#include "screens/ScreenWidgets.h"
#include "tunes/AbcExport.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BWWReader;
class VornParameterManager;
class VornTextButton;

/** The ABC export dialog: a title, an author, the meter and the grace-note
    threshold for the score of the MIDI tune in the player, and a convert
    button that runs the tune player's export (writing the ABC file, having it
    typeset, opening the result) before it returns. The export shows its own
    problems, a typesetter that hangs included: it is stopped after its
    timeout and the export fails with an alert.

    A child component, not a window: a translucent veil of 1024 x 488 with
    the dialog's panel in it, laid over the player screen that owns it. It
    keeps what was entered while it lives; close only hides it. Message
    thread only; convert blocks it while the export runs.
*/
class AabcConverterPanel : public juce::Component,
                           public juce::Button::Listener,
                           public juce::Slider::Listener,
                           public juce::ComboBox::Listener
{
public:
    static constexpr int width = 1024, height = 488;

    /** Builds the dialog with the meter 4:4 and the threshold 3; the manager
        binds nothing, the tune player runs the exports. */
    AabcConverterPanel (VornParameterManager& manager, BWWReader& tunePlayer);
    ~AabcConverterPanel() override;

    /** What convert hands the export: the texts as typed, the measure box's
        selected id (1 "2:4", 2 "3:4", 3 "4:4", 0 for none) and the slider's
        value as a single-precision threshold. */
    AbcExport::Choices getChoices() const;

    juce::TextEditor& getTitleEditor() const noexcept { return *titleEditor; }
    juce::TextEditor& getAuthorEditor() const noexcept { return *authorEditor; }
    juce::ComboBox& getMeasureBox() const noexcept { return *measureBox; }
    juce::Slider& getGraceNoteSlider() const noexcept { return *graceNoteSlider; }
    VornTextButton& getConvertButton() const noexcept { return *convertButton; }
    VornTextButton& getCloseButton() const noexcept { return *closeButton; }

    /** Convert: exports with getChoices, the dialog staying open; close: hides it. */
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider*) override { }
    void comboBoxChanged (juce::ComboBox*) override { }
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    BWWReader& tunePlayer;
    ScreenChildren children { *this };
    juce::TextEditor *titleEditor = nullptr, *authorEditor = nullptr;
    juce::ComboBox* measureBox = nullptr;
    juce::Slider* graceNoteSlider = nullptr;
    VornTextButton *convertButton = nullptr, *closeButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AabcConverterPanel)
};
