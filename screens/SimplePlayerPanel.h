#pragma once

#include "screens/ScreenWidgets.h"
#include "ui/FixedBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AabcConverterPanel;
class BWWReader;
class VornBoolParameter;
class VornImageButton;
class VornParameter;
class VornParameterManager;
class VornSource;
class VornStringParameter;

/** Screen 3, player and recorder: three tools for practice.

    The tune player: open a ".bww" or ".mid" tune, play and pause, rewind,
    follow the position, set tempo, articulation and transposition, and read
    the tune's comments. The MIDI practice recorder: record what is played and
    keep the recording as a MIDI file. The WAV recorder with its target file
    and auto-stop switch, and the metronome with tempo, volume, sync, measure
    and a beat row.

    Almost every control is a bound widget. The screen's own code is the three
    file choices (through FileChoice), rewind, the comment text, the play
    button's picture and the save-recording button's enabling. A save asks
    about the very file it writes: the expected extension (".MID", ".WAV")
    goes to the file chooser, which appends it before the overwrite question.

    It owns the ABC export dialog as a hidden child; the ABC button that would
    show it is hidden, so the dialog stays hidden here. Message thread only;
    the file dialogs run a nested modal loop in which playback goes on.
*/
class SimplePlayerPanel : public juce::Component,
                          public juce::ChangeListener,
                          public juce::Button::Listener,
                          public juce::Slider::Listener
{
public:
    static constexpr int width = 1024, height = 490, numChildren = 41;

    SimplePlayerPanel (VornParameterManager& manager, VornSource& engine);
    ~SimplePlayerPanel() override;

    /** Child number (1 to 41, the order of creation and stacking). */
    juce::Component& getChild (int number) const { return children[number - 1]; }

    juce::Button& getOpenButton() const noexcept { return *openButton; }
    juce::Button& getRewindButton() const noexcept { return *rewindButton; }
    juce::Button& getSaveRecordingButton() const noexcept { return *saveRecordingButton; }
    juce::Button& getWavTargetButton() const noexcept { return *wavTargetButton; }
    juce::Button& getAbcButton() const noexcept { return *abcButton; }
    VornImageButton& getPlayButton() const noexcept { return *playButton; }
    juce::TextEditor& getComments() const noexcept { return *comments; }
    AabcConverterPanel& getAbcDialog() const noexcept { return *abcDialog; }

    /** How often the banner was composed (scaled into its place): once for the
        screen's life at each scale it is painted at. */
    int getBackgroundCompositions() const noexcept { return banner.getCompositions(); }

    /** Open a tune, rewind, show the ABC dialog, keep the practice recording,
        choose the WAV target; the bound buttons act through their parameters. */
    void buttonClicked (juce::Button* button) override;
    /** A new load (comments and rewind), the playing state (the play button's
        picture), the tune file (the save-recording button). */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void sliderValueChanged (juce::Slider*) override { }
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void addChildren (VornParameterManager& manager);
    void openTune();
    void saveRecording();
    void chooseWavTarget();
    static juce::File folderOf (const VornStringParameter& path);

    VornParameterManager& manager;
    VornSource& engine;
    BWWReader& tunePlayer;
    VornParameter& commentVersionParameter;
    VornBoolParameter& isPlayingParameter;
    VornStringParameter& lastFileParameter;
    VornStringParameter& recorderTarget;
    /** The player banner scaled into its 624 x 152 place at (24, 72). */
    FixedBackground banner;

    ScreenChildren children { *this };
    juce::Button *openButton = nullptr, *rewindButton = nullptr, *abcButton = nullptr, *saveRecordingButton = nullptr,
                 *wavTargetButton = nullptr;
    VornImageButton* playButton = nullptr;
    juce::TextEditor* comments = nullptr;
    std::unique_ptr<AabcConverterPanel> abcDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimplePlayerPanel)
};
