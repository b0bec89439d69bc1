// The home screen in the main frame on the test library: the preset picture
// and the commands of its buttons.

#include "ShellFixtures.h"

#include "engine/EngineHandles.h"
#include "engine/PresetLibrary.h"
#include "params/Translation.h"
#include "params/VornStringParameter.h"
#include "screens/PresetChooserPanel.h"
#include "screens/SimpleMainPanel.h"
#include "screens/VornSavePreset.h"
#include "support/PictureFixtures.h"
#include "support/UnloadablePresets.h"
#include "ui/VornPresetLabel.h"
#include "ui/VornTextEditor.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace cornavox::test
{
namespace
{
// Every written picture defaults to this opaque colour, so a probe can tell picture pixels from
// the background.
const juce::Colour pictureColour (0xffff00ff);

/** Writes a picture of one colour, width x height, as PNG. */
void writePicture (const juce::File& file, int width, int height, juce::Colour colour = pictureColour)
{
    // The directory is created first, because the picture files sit in a subfolder of the library
    // that may not exist yet.
    file.getParentDirectory().createDirectory();
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), colour);
    // A juce::FileOutputStream on an existing file writes at its end, so the old file is deleted
    // to make the PNG the whole file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // ASSERT_TRUE can only be used here because the function returns void; a failed write ends
    // this helper, not the test.
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

// Reuses FrameRig's constructors and adds helpers for reaching the home screen, setting its
// picture, finding its buttons and running one audio block.
struct HomeRig : FrameRig
{
    using FrameRig::FrameRig;

    SimpleMainPanel& home() const
    {
        // The reference dynamic_cast throws std::bad_cast if the home screen is not a
        // SimpleMainPanel, rather than returning null.
        return dynamic_cast<SimpleMainPanel&> (frame->getScreenComponent (VnMainFrame::homeScreen));
    }
    juce::File library() const { return engine->getLibraryFolder(); }

    void showPicture (const juce::String& name)
    {
        // Sets PRESET_IMAGE and then delivers pending changes, so whatever the panel does in
        // response has happened before the caller inspects it.
        engine->getHandles().presetImage.setValue (name, false);
        deliverChanges();
    }

    juce::Button& button (const char* name) const
    {
        auto* found = dynamic_cast<juce::Button*> (home().findChild (name));
        // Throws so that a misspelt or missing button name fails the test, instead of the null
        // being dereferenced.
        if (found == nullptr)
            throw std::logic_error (std::string ("no button ") + name);
        return *found;
    }

    void runBlock() const
    {
        // Pulls one 256-sample stereo block through the engine, for commands such as the panic
        // that are carried out on the audio path.
        juce::AudioBuffer<float> buffer (2, 256);
        engine->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, 256));
        deliverChanges();
    }

    void click (const char* name) const
    {
        button (name).triggerClick();
        deliverChanges();
    }
};

// A point in the home panel's coordinates, and whether the picture or the bare background should
// be found there.
struct Probe
{
    int x, y;
    bool picture; ///< the picture's colour; otherwise the background as drawn without a picture
};

struct PictureCase
{
    const char* description;
    const char* value; ///< PRESET_IMAGE
    const char* file; ///< written under the library folder, or nullptr
    int width, height;
    // An empty rectangle here also means getPicture() must be invalid; the test derives one check
    // from the other.
    juce::Rectangle<int> drawn; ///< where the picture lands; empty for none
    std::vector<Probe> probes;
};

// The picture area is 440 x 270 at (110, 240). The wide 880 x 270 picture is scaled by 0.5 to 440
// x 135 and centred: 240 + (270 - 135) / 2 = 307.5, which gives 308. Its band probes at y 250 and
// 500 therefore fall outside it. The small 220 x 135 picture is doubled to fill the area exactly.
const PictureCase pictureCases[] = {
    { "a wide picture is fitted to the width and centred vertically",
      "wide.png",
      "bagpipe_img/wide.png",
      880,
      270,
      { 110, 308, 440, 135 },
      { { 330, 375, true }, { 112, 310, true }, { 330, 250, false }, { 330, 500, false } } },
    { "a small picture is enlarged to the whole area",
      "small.png",
      "bagpipe_img/small.png",
      220,
      135,
      { 110, 240, 440, 270 },
      { { 111, 241, true }, { 548, 508, true }, { 330, 375, true }, { 330, 235, false } } },
    { "a missing picture leaves the area empty", "absent.png", nullptr, 0, 0, {}, { { 330, 375, false } } },
    { "a name leading out of the picture folder reads nothing outside it",
      "../outside.png",
      "outside.png",
      440,
      270,
      {},
      { { 330, 375, false }, { 111, 241, false } } },
};

// Has no members; it only carries PictureCase as the parameter of the suite below.
class HomePictureCases : public ::testing::TestWithParam<PictureCase>
{
};
} // namespace

TEST_P (HomePictureCases, FitsThePictureOfPresetImageIntoItsArea)
{
    const auto& c = GetParam();
    HomeRig rig;
    auto& home = rig.home();
    EXPECT_EQ (home.getBounds(), juce::Rectangle<int> (0, 49, 1024, 563));

    // The snapshot taken with no picture is the baseline that every non-picture probe is compared
    // with.
    rig.showPicture ("");
    ASSERT_FALSE (home.getPicture().isValid());
    const auto bare = snapshotOf (home);

    // The file is written only when the case has one, so the missing case finds nothing at the
    // name. The escape case writes at the library root, one level above the picture folder that
    // "../" points out of.
    if (c.file != nullptr)
        writePicture (rig.library().getChildFile (c.file), c.width, c.height);
    rig.showPicture (c.value);
    EXPECT_EQ (home.getPictureBounds(), c.drawn);
    EXPECT_EQ (home.getPicture().isValid(), !c.drawn.isEmpty());

    const auto shot = snapshotOf (home);
    for (auto& p : c.probes)
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        EXPECT_EQ (shot.getPixelAt (p.x, p.y), p.picture ? pictureColour : bare.getPixelAt (p.x, p.y));
    }
}

// Each instantiation is named from its case description.
INSTANTIATE_TEST_SUITE_P (Pictures, HomePictureCases, ::testing::ValuesIn (pictureCases),
                          [] (const auto& info) { return testNameOf (info.param.description); });

TEST (SimpleMainPanel, APictureItMayNotShowLeavesTheAreaEmptyWithOneWarningNamingIt)
{
    const auto noise = noisyColours();
    // A valid 88 x 54 PNG of noisy colours, which the cases below cut down or place behind links.
    const auto good = pngBytes (88, 54, noise);
    // A folder outside the library, so that a link to it leads out of the library folder.
    ScratchFolder outside;
    ASSERT_TRUE (outside.file ("elsewhere.png").replaceWithData (good.getData(), good.getSize()));

    // Each returned maker captures the bytes by value and writes them over the target file,
    // returning whether the write succeeded.
    auto write = [] (const juce::MemoryBlock& bytes)
    { return [bytes] (const juce::File& file) { return file.replaceWithData (bytes.getData(), bytes.getSize()); }; };
    const struct
    {
        const char* description;
        std::function<bool (const juce::File&)> make;
        juce::String reason;
    } cases[] = {
        { "the first half of a picture", write (firstBytes (good, good.getSize() / 2)), "a damaged PNG picture (" },
        { "a header of 30000 x 30000 with ten rows of data", write (pngBytes (30000, 30000, noise, 10)),
          "30000 x 30000 pixels, larger than a picture may be" },
        { "a header of 2^31 - 1 a side", write (pngBytes (0x7fffffff, 0x7fffffff, noise, 0)),
          "2147483647 x 2147483647 pixels, larger than a picture may be" },
        { "an honest picture past the limits", write (pngBytes (4100, 16, noise)),
          "4100 x 16 pixels, larger than a picture may be" },
        { "a named pipe",
          [] (const juce::File& file) { return ::mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0; },
          "a named pipe, not a regular file" },
        { "a link leading outside the library",
          [&outside] (const juce::File& file)
          {
              // refused.png becomes a symbolic link to the PNG outside the library.
              return ::symlink (outside.file ("elsewhere.png").getFullPathName().toRawUTF8(),
                                file.getFullPathName().toRawUTF8())
                  == 0;
          },
          "leads outside the library folder, to " + outside.file ("elsewhere.png").getFullPathName() },
        { "a link in a loop",
          [] (const juce::File& file)
          {
              // Relative targets resolve in the link's own folder, so refused.png and loop2.png
              // point at each other.
              return ::symlink ("loop2.png", file.getFullPathName().toRawUTF8()) == 0
                  && ::symlink (file.getFileName().toRawUTF8(),
                                file.getSiblingFile ("loop2.png").getFullPathName().toRawUTF8())
                  == 0;
          },
          "too many symbolic links (a loop, or a chain longer than the system follows)" },
        { "a link to nothing",
          [] (const juce::File& file) { return ::symlink ("gone.png", file.getFullPathName().toRawUTF8()) == 0; },
          "a symbolic link to nothing (" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.description);
        // A fresh rig and alert recorder for each case, so no file or warning carries over between
        // cases.
        HomeRig rig;
        RecordedAlerts alerts;
        auto& home = rig.home();
        rig.showPicture ("");
        const auto bare = snapshotOf (home);

        const auto file = rig.library().getChildFile ("bagpipe_img/refused.png");
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (c.make (file));
        rig.showPicture ("refused.png");
        EXPECT_FALSE (home.getPicture().isValid());
        EXPECT_TRUE (home.getPictureBounds().isEmpty());
        const auto shot = snapshotOf (home);
        // The middle and two points just inside opposite corners of the picture area must all
        // match the bare screen.
        for (auto p : { juce::Point<int> (330, 375), juce::Point<int> (111, 241), juce::Point<int> (548, 508) })
            EXPECT_EQ (shot.getPixelAt (p.x, p.y), bare.getPixelAt (p.x, p.y)) << p.toString();

        // Exactly one alert is raised. Its text starts with the file's full path followed by the
        // case's reason.
        ASSERT_EQ (alerts.titles, juce::StringArray ("Picture not shown"));
        EXPECT_TRUE (alerts.texts[0].startsWith (file.getFullPathName() + ": " + c.reason)) << alerts.texts[0];

        // Coming back to the same picture says nothing more.
        rig.showPicture ("");
        rig.showPicture ("refused.png");
        // Clearing the name and setting the same refused name again adds no second alert.
        EXPECT_EQ (alerts.titles.size(), 1);
    }

    // A name with nothing at all behind it is a missing picture: not a word.
    HomeRig rig;
    RecordedAlerts alerts;
    // Nothing exists at this name, so it is treated as a missing picture and raises no alert at
    // all.
    rig.showPicture ("absent.png");
    EXPECT_FALSE (rig.home().getPicture().isValid());
    EXPECT_TRUE (alerts.titles.isEmpty()) << alerts.texts.joinIntoString ("\n");
}

TEST (SimpleMainPanel, PictureIsDecodedOncePerChangeOfItsName)
{
    HomeRig rig;
    auto& home = rig.home();
    writePicture (rig.library().getChildFile ("bagpipe_img/one.png"), 440, 270);
    rig.showPicture ("one.png");
    // The address of the pixel data is kept to prove that later paints do not replace the decoded
    // image.
    const auto* pixels = home.getPicture().getPixelData();
    snapshotOf (home);
    snapshotOf (home);
    EXPECT_EQ (home.getPicture().getPixelData(), pixels) << "painting decodes nothing";

    // Another name: the new file is read.
    writePicture (rig.library().getChildFile ("bagpipe_img/two.png"), 220, 135);
    rig.showPicture ("two.png");
    // 220 is the width of the second file, so the new name caused a new read.
    EXPECT_EQ (home.getPicture().getWidth(), 220);
}

TEST (SimpleMainPanel, ThePictureFollowsItsChangeAtEachScale)
{
    // Points of the screen: in the middle of the picture area, and in its top
    // band, which a wide picture leaves empty.
    const juce::Point<int> middle { 330, 375 }, band { 330, 250 };
    // 1.6875 checks that the picture follows its changes when the snapshot is scaled, not just at
    // one pixel per point.
    for (float scale : { 1.0f, 1.6875f })
    {
        SCOPED_TRACE (scale);
        HomeRig rig;
        auto& home = rig.home();
        auto colourAt = [&home, scale] (juce::Point<int> p)
        {
            const auto shot = home.createComponentSnapshot (home.getLocalBounds(), true, scale);
            // Maps the screen point to the scaled snapshot by multiplying by the scale and
            // rounding to the nearest pixel.
            return shot.getPixelAt (juce::roundToInt ((float)p.x * scale), juce::roundToInt ((float)p.y * scale));
        };
        rig.showPicture ("");
        const auto bare = colourAt (band), bareMiddle = colourAt (middle);

        // A 440 x 270 picture fills the area exactly, so both the band and the middle show it.
        writePicture (rig.library().getChildFile ("bagpipe_img/one.png"), 440, 270);
        rig.showPicture ("one.png");
        EXPECT_EQ (colourAt (middle), pictureColour);
        EXPECT_EQ (colourAt (band), pictureColour);

        // At width 440 the green picture keeps its 100-pixel height, centred from 325 to 425. That
        // covers y 375 and leaves the band at y 250 bare.
        writePicture (rig.library().getChildFile ("bagpipe_img/wide.png"), 440, 100, juce::Colours::green);
        rig.showPicture ("wide.png");
        EXPECT_EQ (colourAt (middle), juce::Colours::green);
        EXPECT_EQ (colourAt (band), bare);

        rig.showPicture ("");
        EXPECT_EQ (colourAt (middle), bareMiddle) << "no picture";
    }
}

TEST (SimpleMainPanel, EachCommandButtonReachesItsEngineCommand)
{
    // A preset chosen loads (no device runs: as soon as the engine's timer
    // comes to it) and is the library's current one.
    const auto loads = [] (HomeRig& r, int id)
    {
        // No device runs, so the test pumps messages until no load is pending and the library's
        // current preset is the expected id.
        return pumpMessagesUntil (
            [&] { return r.engine->getPendingPresetId() == -1 && r.engine->getPresetLibrary().getCurrentId() == id; });
    };
    struct Case
    {
        const char* button;
        std::function<void (HomeRig&)> before;
        std::function<void (HomeRig&, RecordedAlerts&)> check;
    };
    const Case cases[] = {
        { "midiPanicButton_red", [] (HomeRig& r) { r.engine->getHandles().droneOn.setValueNotifying (true); },
          [] (HomeRig& r, RecordedAlerts&)
          {
              // Drone was switched on in this case's setup, so checking it is off after the block
              // shows the panic reached the engine.
              r.runBlock(); // a panic is carried out by the next block
              EXPECT_FALSE (r.engine->getHandles().droneOn.getValue());
          } },
        { "selectPresetButton",
          {},
          [] (HomeRig& r, RecordedAlerts&)
          {
              auto& chooser = dynamic_cast<PresetChooserPanel&> (r.frame->getPresetChooser());
              EXPECT_TRUE (chooser.isVisible());
              EXPECT_EQ (chooser.getMode(), 0);
              // The chooser must be the frame's last child, which puts it in front of the others.
              EXPECT_EQ (r.frame->getIndexOfChildComponent (&chooser), r.frame->getNumChildComponents() - 1);
          } },
        { "reloadButton",
          {},
          [&] (HomeRig& r, RecordedAlerts&)
          {
              EXPECT_TRUE (loads (r, 1002));
              // The balance was set to 0.25 before the click; reloading preset 1002 must bring
              // back a different value.
              EXPECT_NE (r.engine->getHandles().balance.getValue(), 0.25) << "the change is dropped";
          } },
        { "saveButton",
          {},
          [] (HomeRig& r, RecordedAlerts&)
          {
              auto* stored = r.engine->getPresetLibrary().getPreset (1002);
              ASSERT_NE (stored, nullptr);
              // After SAVE, preset 1002 stores the current balance in its BOURDONPRESENCE
              // attribute.
              EXPECT_DOUBLE_EQ (stored->getDoubleAttribute ("BOURDONPRESENCE"),
                                r.engine->getHandles().balance.getValue());
          } },
        { "saveasButton",
          {},
          [] (HomeRig& r, RecordedAlerts&)
          {
              auto& dialog = r.home().getSaveDialog();
              EXPECT_TRUE (dialog.isVisible());
              // SAVE AS opens the dialog in front, with "CPY" appended to the current preset's
              // name.
              EXPECT_EQ (dialog.getNameEditor().getText(), "Second CPY");
              EXPECT_EQ (r.home().getIndexOfChildComponent (&dialog), r.home().getNumChildComponents() - 1);
          } },
        { "deleteButton",
          {},
          [] (HomeRig&, RecordedAlerts& alerts)
          {
              // DELETE only asks one confirmation question, made of two translated phrases;
              // nothing is deleted without an answer.
              EXPECT_EQ (alerts.questions,
                         juce::StringArray (Translation::translate ("_deletation_confirmation") + ": "
                                            + Translation::translate ("_do_you_want_to_delete_the_preset")));
          } },
        { "previousPresetButton2",
          {},
          [&] (HomeRig& r, RecordedAlerts&) { EXPECT_TRUE (loads (r, 2001)) << "wrapped"; } },
        { "nextPresetButton2", {}, [&] (HomeRig& r, RecordedAlerts&) { EXPECT_TRUE (loads (r, 1001)); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        HomeRig rig;
        RecordedAlerts alerts;
        // A second preset in "Test", listed before "Test Pipes": 1000, 1002, 1001, 2000, 2001.
        ASSERT_TRUE (rig.engine->getPresetLibrary().savePresetAs ("Second", 0, "Test", false, true, false));
        deliverChanges();
        ASSERT_EQ (rig.engine->getPresetLibrary().getCurrentId(), 1002);
        // The balance is set to 0.25 so that the reload and save checks can tell whether this
        // change was kept.
        rig.engine->getHandles().balance.setValue (0.25, false);
        if (c.before)
            c.before (rig);
        // No load is pending before the click, so loads() can only succeed through the load the
        // click starts.
        ASSERT_EQ (rig.engine->getPendingPresetId(), -1);
        rig.click (c.button);
        c.check (rig, alerts);
    }
}

// While no preset of the library loads, the home screen says so in the
// name's place, in the interface's language, and the window names no preset:
// the header and the home screen show no name, SAVE is off and disabled, and
// SAVE, SAVE AS, DELETE and RELOAD store or load nothing, the first three
// saying why. A preset that loads then is named again.
TEST (SimpleMainPanel, WhileNoPresetLoadsItSaysSoNamesNoneAndStoresNothing)
{
    // Created before the rig, so it is already in place while the rig is built and is destroyed
    // only after it.
    RecordedAlerts alerts;
    // The rig's second argument prepares the library so that none of its presets loads.
    HomeRig rig ({}, [] (const juce::File& library) { ASSERT_TRUE (refuseEveryPreset (library)); });
    auto& home = rig.home();
    const auto userList = rig.library().getChildFile ("vorn_preset.PST");
    // The user preset list as it was, kept to show at the end that none of the clicks wrote to it.
    const auto listed = userList.loadFileAsString();
    auto* message = dynamic_cast<juce::Label*> (home.findChild ("noPresetMessage"));
    ASSERT_NE (message, nullptr);
    const auto names = [&]
    {
        // The header's presetLabel_ecran and every VornPresetLabel on the home screen; exactly two
        // are expected.
        std::vector<VornPresetLabel*> found { dynamic_cast<VornPresetLabel*> (&rig.child ("presetLabel_ecran")) };
        for (auto* child : home.getChildren())
            if (auto* name = dynamic_cast<VornPresetLabel*> (child))
                found.push_back (name);
        return found;
    };
    ASSERT_EQ (names().size(), 2u);

    // The literals are split after each hex escape because an escape would otherwise absorb the
    // following letters that are hex digits, such as "a".
    const std::pair<const char*, juce::String> languages[] = {
        { "english", "No preset of the library loads" },
        { "fran\xc3\xa7"
          "ais",
          juce::CharPointer_UTF8 ("Aucun instrument de la biblioth\xc3\xa8que ne se charge") },
        { "espa\xc3\xb1"
          "ol",
          juce::CharPointer_UTF8 ("Ning\xc3\xban instrumento de la biblioteca se carga") },
    };
    for (auto& [language, text] : languages)
    {
        SCOPED_TRACE (language);
        GuiModel::setLanguage (language);
        EXPECT_TRUE (message->isVisible());
        EXPECT_EQ (message->getText(), text);
    }
    // Back to English, so the warnings compared below are in English.
    GuiModel::setLanguage ("english");
    for (auto* name : names())
        EXPECT_EQ (name->getText(), "") << name->getName();
    EXPECT_EQ (dynamic_cast<juce::Label*> (home.findChild ("userFramed"))->getText(), "");
    EXPECT_FALSE (rig.button ("saveButton").isEnabled());
    EXPECT_FALSE (rig.button ("saveButton").getToggleState());

    // KEY "+" changes the sound and PRESET_MODIFIED goes on, but SAVE, still
    // disabled, is drawn as it was.
    auto& save = rig.button ("saveButton");
    const auto keyPlus = [&]
    {
        // Clicks the "+" sign button inside the toneSlider component.
        for (auto* part : home.findChild ("toneSlider")->getChildren())
            if (auto* sign = dynamic_cast<juce::Button*> (part); sign != nullptr && sign->getButtonText() == "+")
                clickAndDeliver (*sign);
    };
    // SAVE as drawn while disabled and off, the baseline for both of the drawing checks.
    const auto disabledOff = snapshotOf (save);
    const auto tone = rig.engine->getHandles().tone.getValue();
    keyPlus();
    ASSERT_EQ (rig.engine->getHandles().tone.getValue(), tone + 1.0);
    EXPECT_TRUE (save.getToggleState());
    EXPECT_FALSE (save.isEnabled());
    EXPECT_EQ (changedPixels (disabledOff, snapshotOf (save)), 0) << "SAVE is drawn disabled, not lit";
    // PRESET_MODIFIED is cleared so the check after the clicks shows that none of them set it.
    rig.engine->getHandles().presetModified.setValue (false, false);
    deliverChanges();

    // Drops the warnings raised before this point, so only those caused by the clicks below are
    // compared.
    alerts.warnings.clear();
    for (auto* button : { "saveButton", "saveasButton", "deleteButton", "reloadButton" })
        rig.click (button);
    dynamic_cast<juce::Button&> (rig.child ("saveImgButton")).triggerClick();
    dynamic_cast<juce::Button&> (rig.child ("resetButton")).triggerClick();
    deliverChanges();
    const juce::String why = "No preset is loaded: none of the library loads.";
    // Three warnings from six clicks, and no question asked. The comparison is strict, so any
    // extra warning also fails.
    EXPECT_EQ (
        alerts.warnings,
        (juce::StringArray { "Preset not saved: " + why, "Preset not deleted: " + why, "Preset not saved: " + why }));
    EXPECT_EQ (alerts.questions, juce::StringArray());
    EXPECT_FALSE (home.getSaveDialog().isVisible());
    EXPECT_EQ (rig.engine->getPendingPresetId(), -1);
    EXPECT_FALSE (rig.engine->getHandles().presetModified.getValue());
    EXPECT_EQ (userList.loadFileAsString(), listed);

    // A preset imported that loads is named again, and the message goes.
    auto imported = juce::parseXML (rig.library().getChildFile ("TestPipes/TestPresets.PST"));
    ASSERT_NE (imported, nullptr);
    // The GLOBALPITCH attribute is removed from the first PRESET before the copy is written and
    // imported.
    imported->getChildByName ("PRESET")->removeAttribute ("GLOBALPITCH");
    const auto file = rig.library().getChildFile ("good.PST");
    ASSERT_TRUE (imported->writeTo (file));
    auto& library = rig.engine->getPresetLibrary();
    // The import takes id 2001 and is then saved into the library under the name "Good".
    ASSERT_EQ (library.readPresetForImport (file), 2001);
    ASSERT_TRUE (library.savePresetAs ("Good", -1, "Imported", false, true, true));
    deliverChanges();
    EXPECT_FALSE (message->isVisible());
    for (auto* name : names())
        EXPECT_EQ (name->getText(), "Good") << name->getName();
    EXPECT_TRUE (rig.button ("saveButton").isEnabled());

    // Enabled, the same change lights it: the probe tells lit from idle.
    keyPlus();
    EXPECT_TRUE (save.getToggleState());
    // Once SAVE is enabled, the same change lights it: over a quarter of its pixels differ from
    // the disabled-off snapshot.
    EXPECT_GT (changedPixels (disabledOff, snapshotOf (save)), save.getWidth() * save.getHeight() / 4);
}

TEST (SimpleMainPanel, ProgramNumberShowsOnlyWhileThePresetHasOne)
{
    HomeRig rig;
    auto& number = rig.engine->getParameters().requireParameter<VornDoubleParameter> ("PRESET_PC_VALUE");
    // The test library's presets have no program number, so both the frame and the label start
    // hidden.
    ASSERT_TRUE (number.isHidden()) << "the test library's presets have no program number";
    auto& home = rig.home();
    for (auto* name : { "presetFramed", "presetLabel" })
        EXPECT_FALSE (home.findChild (name)->isVisible()) << name;

    // Un-hiding the parameter, with changes then delivered, is enough to show both of them.
    number.setHidden (false);
    deliverChanges();
    for (auto* name : { "presetFramed", "presetLabel" })
        EXPECT_TRUE (home.findChild (name)->isVisible()) << name;
}
} // namespace cornavox::test
