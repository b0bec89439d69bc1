#pragma once

#include "screens/ScreenWidgets.h"
#include "ui/FixedBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class MessageLabel;
class VnMainFrame;
class VornParameter;
class VornParameterManager;
class VornSavePreset;
class VornSource;
class VornTextButton;

/** The home screen (screen 0), 1024 x 563 below the frame's menu row.

    On the left the current preset: its name, folder, program number, user and
    factory marks and picture, with the commands to choose, reload, save, save
    as, delete and step through presets. While no preset is current (none of
    the library loads: PRESET_NAME hidden), a message says so in the name's
    place. On the right what a player needs
    while playing: volume with its meter, drones and balance, the A with its
    lock and 440 Hz switch, transposition with the tempered switch, MIDI
    panic, the sensor chanter mark, the last MIDI event and the CPU load.

    Every value is a bound widget's parameter; the screen's own code is its
    background (drawn once per scale), the preset picture and eight button
    commands.

    The picture is the file PresetLibrary::bareImageName (PRESET_IMAGE) in the
    library's "bagpipe_img" folder, so no value reaches a file outside it; it
    is read once per change of PRESET_IMAGE through PictureFile (a PNG or JPEG
    file inside the library folder, within its size limits) and fitted into
    (110, 240, 440, 270), proportions kept and centred, a small picture
    enlarged, and resampled once per picture and scale. A missing file (no
    entry at all) shows no picture; a file that is refused (a symbolic link
    in a loop, too long a chain of them or a link to nothing among them) shows
    none either, with one warning "Picture not shown" naming it and the
    reason (once per file).
    Message thread only.
*/
class SimpleMainPanel : public juce::Component,
                        public juce::ChangeListener,
                        public juce::Button::Listener,
                        public juce::Slider::Listener
{
public:
    static constexpr int width = 1024, height = 563;
    /** Where the preset picture is fitted. */
    static const juce::Rectangle<int> pictureArea;

    SimpleMainPanel (VornParameterManager& manager, VornSource& engine, VnMainFrame& frame);
    ~SimpleMainPanel() override;

    /** The file the picture of a PRESET_IMAGE value is read from. */
    juce::File pictureFileFor (const juce::String& imageName) const;
    /** The decoded preset picture (empty when there is none). */
    const juce::Image& getPicture() const noexcept { return picture; }
    /** Where the picture is drawn: fitted into pictureArea; empty without a picture. */
    juce::Rectangle<int> getPictureBounds() const;

    /** A child by component name (the first of that name), or nullptr. */
    juce::Component* findChild (const juce::String& name) const;
    VornSavePreset& getSaveDialog() const noexcept { return *saveDialog; }

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider*) override { }
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void loadPicture();
    /** The message that no preset loads, shown while PRESET_NAME is hidden. */
    void showWhetherAPresetLoads();
    static void renderBackground (juce::Graphics& g);

    VornParameterManager& manager;
    VornSource& engine;
    VnMainFrame& frame;
    VornParameter* presetImage = nullptr;
    VornParameter* presetNameParameter = nullptr;

    FixedBackground background;
    juce::Image picture;
    /** The files already reported as refused. */
    juce::StringArray refusedPictures;
    /** The picture fitted into its place. */
    FixedBackground fittedPicture;

    /** The widgets, back to front; deleted in the order of creation. */
    ScreenChildren children { *this };
    juce::Component* folderLabel = nullptr;
    juce::Component* userMark = nullptr;
    MessageLabel* noPresetMessage = nullptr;
    VornTextButton *panicButton = nullptr, *selectPresetButton = nullptr, *reloadButton = nullptr,
                   *saveButton = nullptr, *saveAsButton = nullptr, *deleteButton = nullptr;
    juce::Button *previousButton = nullptr, *nextButton = nullptr;
    std::unique_ptr<VornSavePreset> saveDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleMainPanel)
};
