/*
 * Builds the tune player screen: a player section with transport buttons, a position slider and
 * the tune's comments, a recorder section for MIDI and WAV files, and a metronome section.
 * addChildren creates and binds the widgets, and children lays them out. Five listened image
 * buttons send their clicks to file choosers, the tune player or the ABC converter dialog. Three
 * parameters, required at construction, drive the rest through changeListenerCallback: a new
 * comment version refills the comments and enables rewind, PLAYER_ISPLAYING swaps the play
 * button's picture, and PLAYER_LAST_FILE decides whether a recording can be saved.
 */
#include "screens/SimplePlayerPanel.h"

#include "engine/EngineRecorder.h"
#include "engine/VornSource.h"
#include "params/VornBoolParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringParameter.h"
#include "platform/AppFolders.h"
#include "screens/AabcConverterPanel.h"
#include "tunes/BWWReader.h"
#include "ui/BeatDisplay.h"
#include "ui/FileChoice.h"
#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

namespace
{
// A fully transparent colour, passed wherever a button needs no overlay.
const juce::Colour clear (0x00000000);

juce::Image picture (const char* resourceName)
{
    return VornLookAndFeel::getEmbeddedImage (resourceName);
}

/** A plain image button: its pictures rescaled into its fixed size, proportions kept. */
std::unique_ptr<juce::ImageButton> plainImageButton (const char* name, const char* normal, const char* down)
{
    auto button = std::make_unique<juce::ImageButton> (name);
    button->setButtonText ("new button");
    const auto up = picture (normal);
    // The normal and over states share one picture, and the down state has its own; none has an
    // overlay. Pictures are rescaled into the button's bounds with proportions kept.
    button->setImages (false, true, true, up, 1.0f, clear, up, 1.0f, clear, picture (down), 1.0f, clear);
    return button;
}

std::unique_ptr<VornGroupComponent> whiteGroup()
{
    using namespace ScreenWidgets;
    auto box = group ("new group", {});
    box->setColour (juce::GroupComponent::outlineColourId, juce::Colour (0xffffffff));
    box->setColour (juce::GroupComponent::textColourId, juce::Colour (0xffffffff));
    return box;
}

std::unique_ptr<VornTextButton> orangeToggle (VornParameterManager& m, const char* name, const char* textLabel,
                                              const char* key)
{
    auto button = std::make_unique<VornTextButton> (name, textLabel);
    // Bound to key, so the button toggles that parameter and follows its value.
    button->setParameter (key, m);
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffa100));
    // "AUTO ON/OFF" is wider than its box at 85 %: narrowed as far as the
    // framework allows by default, it keeps the full size of the recorder's
    // buttons instead of being made smaller.
    button->setMinimumHorizontalScale (juce::Font::getDefaultMinimumHorizontalScaleFactor());
    return button;
}

std::unique_ptr<juce::TextEditor> commentText()
{
    // A read-only, multi-line display for the tune's comment lines, with scrollbars and no caret;
    // changeListenerCallback fills it.
    auto text = std::make_unique<juce::TextEditor> ("fileComment_blue");
    text->setMultiLine (true);
    text->setReadOnly (true);
    text->setScrollbarsShown (true);
    text->setCaretVisible (false);
    text->setColour (juce::TextEditor::textColourId, juce::Colour (0xff87d0d0));
    text->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000075));
    text->setFont (juce::Font (20.0f));
    return text;
}

constexpr auto centred = juce::Justification::centred;
constexpr auto centredLeft = juce::Justification::centredLeft;
constexpr auto centredRight = juce::Justification::centredRight;

/** A caption in the framework font of that height (style 0) or a heading style. */
ScreenWidgets::LabelStyle caption (float h = 20.0f, juce::Justification j = centred, int fontStyle = 0)
{
    // The second field is false: the label shows its caption, not the bound value.
    return { fontStyle, false, h, j };
}

/** The value of the bound parameter: the tune's title, its position and
    duration, the WAV target, the metronome's tempo. */
ScreenWidgets::LabelStyle value (float h = 20.0f, juce::Justification j = centred, int fontStyle = 0)
{
    return { fontStyle, true, h, j };
}
} // namespace

SimplePlayerPanel::SimplePlayerPanel (VornParameterManager& m, VornSource& e)
    : manager (m)
    , engine (e)
    , tunePlayer (e.getTunePlayer())
    , commentVersionParameter (m.requireParameter ("PLAYER_COMMENT_VERSION"))
    , isPlayingParameter (m.requireParameter<VornBoolParameter> ("PLAYER_ISPLAYING"))
    , lastFileParameter (m.requireParameter<VornStringParameter> ("PLAYER_LAST_FILE"))
    , recorderTarget (m.requireParameter<VornStringParameter> ("RECORDER_LAST_FILE"))
{
    // The banner spans y 72..224 and ends where the position slider begins at y 224.
    banner.setImage (picture ("PLAYER_BANNER_633X125_png"), { 24, 72, 624, 152 });
    // addChildren must run first, because it sets the button pointers used just below.
    addChildren (m);
    // Both start disabled: rewind is enabled after a tune loads successfully, and saving a
    // recording is enabled when PLAYER_LAST_FILE changes while the recorder holds a temporary
    // recording.
    rewindButton->setEnabled (false);
    saveRecordingButton->setEnabled (false);
    // Subscribed only after the children exist, because the callback uses comments, rewindButton,
    // playButton and saveRecordingButton.
    for (auto* parameter :
         std::initializer_list<VornParameter*> { &commentVersionParameter, &isPlayingParameter, &lastFileParameter })
        parameter->addChangeListener (this);

    // Added hidden and after the children, so the dialog sits above them when shown.
    abcDialog = std::make_unique<AabcConverterPanel> (m, tunePlayer);
    addChildComponent (*abcDialog);
    // setSize triggers resized, which lays out the children.
    setSize (width, height);
    // The ABC button keeps its place but starts hidden, and a hidden button receives no clicks.
    abcButton->setVisible (false);
}

SimplePlayerPanel::~SimplePlayerPanel()
{
    // Unsubscribes from the same three parameters that the constructor subscribed to.
    for (auto* parameter :
         std::initializer_list<VornParameter*> { &commentVersionParameter, &isPlayingParameter, &lastFileParameter })
        parameter->removeChangeListener (this);
}

void SimplePlayerPanel::addChildren (VornParameterManager& m)
{
    using namespace ScreenWidgets;
    const auto rotary = juce::Slider::RotaryHorizontalDrag;
    const juce::Colour grey (0xff808080);
    // Adds this panel as listener and returns the base pointer that the member keeps, so
    // buttonClicked can compare against it.
    auto listened = [this] (auto& button) -> juce::Button*
    {
        button.addListener (this);
        return &button;
    };
    auto imageButton = [&] (const char* name, const char* key, const char* off, const char* on, juce::Colour overlay) {
        return ScreenWidgets::imageButton (m, name, key, { off, on, clear, clear, overlay }, this);
    };
    auto metronomeKnob = [&] (const char* name, const char* key, juce::Rectangle<int> bounds)
    {
        // The tempo and volume knobs share the rotary style, grey fill and a text box outline
        // colour.
        auto& slider = children.add (knob (m, name, key, rotary, grey, this), bounds);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff008000));
    };

    children.add (whiteGroup(), { 8, 8, 656, 344 });
    children.add (knob (m, "new Vorn slider", "PLAYER_POSITION", juce::Slider::LinearHorizontal, grey, this),
                  { 24, 224, 624, 34 });
    children.add (whiteGroup(), { 8, 360, 1000, 128 });
    children.add (label (m, "vornLabel2_Title", "_player_articulation", "PLAYER_ARTICULATION", caption()),
                  { 428, 264, 94, 24 });
    children.add (knob (m, "vornSlider2_B", "PLAYER_ARTICULATION", rotary, grey, this), { 452, 288, 50, 50 });
    children.add (label (m, "vornLabel3_Title", "_player_detune", "PLAYER_DETUNE", caption()), { 536, 264, 120, 24 });
    children.add (knob (m, "new Vorn slider", "PLAYER_DETUNE", juce::Slider::IncDecButtons, grey, this),
                  { 552, 293, 88, 40 });
    children.add (label (m, "vornLabel4_blue", "_player_title", "PLAYER_TITLE", value (30.0f, centredLeft, 1)),
                  { 40, 80, 592, 32 });
    children.add (label (m, "vornLabel6_lcd", "_recorder_last_file", "RECORDER_LAST_FILE", value()),
                  { 387, 433, 592, 29 });
    children.add (orangeToggle (m, "recordButton", "RECORD", "RECORDER_ISRECORDING"), { 268, 416, 112, 64 });
    children.add (orangeToggle (m, "rewindButton", "AUTO ON/OFF", "RECORDER_AUTO_STOP"), { 88, 416, 112, 64 });
    children.add (label (m, "vornLabel7_blue", "_player_duration_min", "PLAYER_DURATION_MIN", value()),
                  { 552, 176, 80, 24 });
    children.add (
        label (m, "vornLabel8_blue", "_player_position_min", "PLAYER_POSITION_MIN", value (20.0f, centredLeft)),
        { 440, 176, 80, 24 });
    // Sits at x 520..544, between the position label ending at x 520 and the duration label
    // starting at x 552.
    children.add (label (m, "vornLabel9_blue", "/", {}, caption()), { 520, 176, 24, 24 });
    children.add (whiteGroup(), { 672, 8, 328, 344 });
    metronomeKnob ("vornSlider5_B", "METRONOME_TEMPO", { 719, 204, 50, 50 });
    children.add (label (m, "vornLabel10_Title", "_player_tempo", "PLAYER_TEMPO", caption()), { 696, 176, 96, 32 });
    children.add (label (m, "vornLabel11_lcd_blue", "_metronome_tempo", "METRONOME_TEMPO", value (40.0f, centred, 1)),
                  { 752, 112, 168, 56 });
    children.add (ScreenWidgets::imageButton (m, "new button", "METRONOME_ON",
                                              { "METRONOME_95X98_png", "METRONOME_PRESSED_95X98_png",
                                                juce::Colour (0x00808080), juce::Colour (0x45808080), clear },
                                              this),
                  { 784, 176, 104, 104 });
    children.add (label (m, "vornLabel15_Title", "_metronome_volume", "METRONOME_VOLUME", caption()),
                  { 880, 176, 96, 32 });
    metronomeKnob ("vornSlider6_B", "METRONOME_VOLUME", { 903, 204, 50, 50 });
    children.add (comboBox (m, "new vorn combo box", "METRONOME_SYNC"), { 880, 296, 96, 32 });
    children.add (label (m, "vornLabel12_Title", "_metronome_sync", "METRONOME_SYNC", caption()), { 880, 261, 96, 32 });
    children.add (label (m, "vornLabel13_Title", "_metronome_measure", "METRONOME_MEASURE", caption()),
                  { 696, 261, 96, 32 });
    children.add (comboBox (m, "new vorn combo box", "METRONOME_MEASURE"), { 696, 296, 96, 32 });
    // PLAYER_DETUNE appears twice on this row: as a caption at the left and as its value at the
    // right.
    children.add (label (m, "vornLabel5_blue", "_player_detune", "PLAYER_DETUNE", caption (20.0f, centredLeft)),
                  { 440, 142, 96, 24 });
    children.add (label (m, "vornLabel14_blue", "_player_detune", "PLAYER_DETUNE", value (20.0f, centredRight)),
                  { 544, 142, 89, 24 });
    children.add (label (m, "vornLabel17_Framed_blue", "_player_type", "PLAYER_TYPE", value()), { 584, 112, 46, 24 });

    openButton = listened (children.add (plainImageButton ("openButton", "OPEN_47X41_png", "OPEN_PRESSED_54X48_png"),
                                         { 24, 280, 64, 48 }));
    rewindButton = listened (children.add (
        plainImageButton ("rewindButton5", "REWIND_47X41_png", "REWIND_PRESSED_54X48_png"), { 213, 280, 64, 48 }));
    // The normal and down states use the same picture, so a press changes nothing visible.
    abcButton = listened (
        children.add (plainImageButton ("abcButton", "ABC_148X154_png", "ABC_148X154_png"), { 338, 280, 64, 48 }));
    // Kept so that changeListenerCallback can swap its pictures. Clicking acts through the
    // PLAYER_ISPLAYING binding, and buttonClicked has no branch for it.
    playButton = &children.add (
        imageButton ("playButtonV4", "PLAYER_ISPLAYING", "PLAY_47X41_png", "PLAY_PRESSED_54X48_png", clear),
        { 150, 280, 64, 48 });
    children.add (imageButton ("recordButton", "PLAYER_ISRECORDING", "RECORD_47X41_png", "RECORD_PRESSED_54X48_png",
                               juce::Colour (0x33ff0000)),
                  { 87, 280, 64, 48 });
    saveRecordingButton = listened (
        children.add (plainImageButton ("openButton", "SAVE_RECORDING_47X41_png", "SAVE_RECORDING_PRESSED_54X48_png"),
                      { 276, 280, 64, 48 }));
    wavTargetButton = listened (children.add (
        plainImageButton ("openAudioButton", "OPEN_47X41_png", "PLAY_PRESSED_54X48_png"), { 24, 424, 64, 48 }));
    children.add (imageButton ("recordButton", "RECORDER_ISRECORDING", "RECORD_47X41_png", "RECORD_PRESSED_54X48_png",
                               juce::Colour (0x33ff0000)),
                  { 205, 424, 56, 48 });

    // Named after creation, as the factory-made widgets are named at construction.
    children.add (std::make_unique<BeatDisplay> (m), { 688, 64, 296, 40 }).setName ("beatDisplayComponent");
    comments = &children.add (commentText(), { 40, 120, 392, 80 });
    children.add (label (m, "audioRecorderTitle", "_recorder", {}, caption (36.0f, centred, 1)), { 24, 376, 640, 36 });
    children.add (label (m, "audioRecorderTitle", "_player", {}, caption (36.0f, centred, 1)), { 24, 24, 624, 36 });
    children.add (label (m, "audioRecorderTitle", "_metronome_title", {}, caption (36.0f, centred, 1)),
                  { 688, 24, 296, 36 });
    // In debug builds, stops here if a widget is added or removed without numChildren being
    // updated to match.
    jassert (children.size() == numChildren);
}

juce::File SimplePlayerPanel::folderOf (const VornStringParameter& pathParameter)
{
    // A default file means no remembered start; otherwise the chooser opens in the folder of the
    // remembered file.
    const auto file = FileChoice::rememberedStart (pathParameter.getValue());
    return file == juce::File() ? juce::File() : file.getParentDirectory();
}

void SimplePlayerPanel::openTune()
{
    FileChoice::Request request;
    request.titleLabel = "_mid_and_bww_file_selection";
    request.instructionsLabel = "_please_select_the_file_to_play";
    request.filePatterns = "*.mid;*.bww";
    request.description = "Music files";
    request.start = folderOf (lastFileParameter);
    // choose returns nothing when the user cancels, and then nothing is loaded.
    if (auto file = FileChoice::choose (*this, request))
        tunePlayer.loadTuneFile (file->getFullPathName());
}

void SimplePlayerPanel::saveRecording()
{
    FileChoice::Request request;
    request.titleLabel = "_mid_file_selection";
    request.instructionsLabel = "_please_enter_the_mid_file_you_want_to_record";
    request.filePatterns = "*.MID";
    request.description = "Music files";
    // Unlike the other two choosers, this one always starts in the documents folder rather than at
    // a remembered file.
    request.start = AppFolders::getDocumentsFolder();
    request.save = true;
    request.extension = ".MID";
    if (auto file = FileChoice::choose (*this, request))
        engine.getRecorder().saveTemporaryRecordingAs (file->getFullPathName());
}

void SimplePlayerPanel::chooseWavTarget()
{
    FileChoice::Request request;
    request.titleLabel = "_wav_file_selection";
    request.instructionsLabel = "_please_enter_the_wav_file_you_want_to_record";
    request.filePatterns = "*.wav";
    request.description = "Music files";
    request.start = folderOf (recorderTarget);
    request.save = true;
    request.extension = ".WAV";
    // Forced: the engine is told even when the same file is chosen again.
    if (auto file = FileChoice::choose (*this, request))
        recorderTarget.setValue (file->getFullPathName(), false, true);
}

void SimplePlayerPanel::buttonClicked (juce::Button* button)
{
    // Each listened button maps to one action; clicks from other buttons are ignored.
    if (button == openButton)
        openTune();
    else if (button == rewindButton)
        tunePlayer.stop();
    else if (button == abcButton)
    {
        abcDialog->toFront (false);
        abcDialog->setVisible (true);
    }
    else if (button == saveRecordingButton)
        saveRecording();
    else if (button == wavTargetButton)
        chooseWavTarget();
}

void SimplePlayerPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Comments are refilled only when the last load succeeded; after a failed load the previous
    // tune's comments stay.
    if (source == &commentVersionParameter && tunePlayer.lastLoadSucceeded())
    {
        comments->clear();
        // Each line is appended at the caret, which ends up after the inserted text, so lines keep
        // their order.
        for (auto& line : tunePlayer.getTune().commentLines)
            comments->insertTextAtCaret (line + "\n");
        // Rewind is first enabled here, once a tune has loaded.
        rewindButton->setEnabled (true);
    }
    if (source == &isPlayingParameter)
    {
        // While playing, the button shows the pause picture; otherwise it shows the play picture.
        const auto image = picture (isPlayingParameter.getValue() ? "PAUSE_54X48_png" : "PLAY_47X41_png");
        // All three states get the same picture, so a press shows no separate image.
        playButton->setImages (image, 1.0f, clear, image, 1.0f, clear, image, 1.0f, clear);
    }
    if (source == &lastFileParameter)
        saveRecordingButton->setEnabled (engine.getRecorder().hasTemporaryRecording());
}

void SimplePlayerPanel::paint (juce::Graphics& g)
{
    // Only the banner is drawn here; every widget paints itself as a child.
    banner.draw (g);
}

void SimplePlayerPanel::resized()
{
    children.layOut();
}
