// The fine-tuning screen: its children, the chanter note picked on its
// keyboard, the import of another preset's tuning, and the drawings fitted
// once behind the widgets.

#include "ShellFixtures.h"

#include "params/VornDoubleParameter.h"
#include "screens/FineTuningPanel.h"
#include "screens/PresetChooserPanel.h"
#include "ui/VornKeyboard.h"
#include "ui/VornLabel.h"
#include "ui/VornTextButton.h"

#include <gtest/gtest.h>

namespace cornavox::test
{
namespace
{
// Checks the fine-tuning screen taken from a FrameRig's main frame, finding its children through
// the numbers named in Child and reading label text through textOf. One test counts and places the
// children, then switches the language and reads the titles again. Another moves CHANTER_NOTE and
// CHANTER_TUNING and clicks the keyboard, calling deliverChanges before each read. The import test
// checks the frame's preset chooser rather than the panel. The drawing test snapshots the panel
// without its children and counts background compositions.
enum Child
{
    chanterTuningDisplay = 4,
    bassTitle = 37,
    middleTenorTitle = 38,
    outsideTenorTitle = 39,
    importButton = 40,
    panPlaceholder = 41,
    keyPlaceholder = 42,
    editSample = 48
};

// The reference dynamic_cast throws std::bad_cast when the child is not a VornLabel, so a wrong
// child number fails the test.
juce::String textOf (FineTuningPanel& panel, int child)
{
    return dynamic_cast<VornLabel&> (panel.getChild (child)).getText();
}
} // namespace

TEST (FineTuningPanel, AfterConstructionEveryChildButTheSampleEditorShows)
{
    FrameRig rig;
    auto& panel = dynamic_cast<FineTuningPanel&> (rig.frame->getScreenComponent (VnMainFrame::fineTuningScreen));
    ASSERT_EQ (panel.getNumChildComponents(), FineTuningPanel::numChildren);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 114, 1024, 504));
    // The child numbers run from 1 through numChildren inclusive, the same numbering the Child
    // values use; the streamed number and name identify any child whose visibility is wrong.
    for (int n = 1; n <= FineTuningPanel::numChildren; ++n)
        EXPECT_EQ (panel.getChild (n).isVisible(), n != editSample)
            << "child " << n << " " << panel.getChild (n).getName();
    EXPECT_EQ (panel.getChild (editSample).getName(), "editSample");
    EXPECT_EQ (panel.getKeyboard().getBounds(), juce::Rectangle<int> (32, 75, 960, 90));
    // One key per CHANTER_NOTE item, so key k stands for item k, which the next test relies on.
    EXPECT_EQ (panel.getKeyboard().getNumKeys(), rig.get<VornNoteEnumParameter> ("CHANTER_NOTE").getNumItems());

    EXPECT_EQ (textOf (panel, panPlaceholder), "-");
    EXPECT_EQ (textOf (panel, keyPlaceholder), "-");
    EXPECT_EQ (textOf (panel, bassTitle), "BASS");
    EXPECT_EQ (textOf (panel, middleTenorTitle), "MIDDLE TENOR");
    EXPECT_EQ (textOf (panel, outsideTenorTitle), "OUTSIDE TENOR");
    // The labels change without the panel being rebuilt, so the panel must follow a language
    // change made after its construction.
    GuiModel::setLanguage ("français");
    EXPECT_EQ (textOf (panel, bassTitle), juce::String::fromUTF8 ("GRAND BOURDON"));
    EXPECT_EQ (textOf (panel, outsideTenorTitle), juce::String::fromUTF8 ("BOURDON TÉNOR EXTÉRIEUR"));
    EXPECT_EQ (dynamic_cast<VornTextButton&> (panel.getChild (importButton)).getButtonText(),
               juce::String::fromUTF8 ("IMPORTER L'ACCORD"));
}

TEST (FineTuningPanel, ANotePickedOnTheKeyboardShowsItsOwnTuning)
{
    FrameRig rig;
    auto& panel = dynamic_cast<FineTuningPanel&> (rig.frame->getScreenComponent (VnMainFrame::fineTuningScreen));
    auto& notes = rig.get<VornNoteEnumParameter> ("CHANTER_NOTE");
    auto& tuning = rig.get<VornDoubleParameter> ("CHANTER_TUNING");
    // Key 2 is clicked below, so at least three keys are needed.
    ASSERT_GE (panel.getKeyboard().getNumKeys(), 3);

    // Retune the third note, then pick the first and the third on the keyboard.
    notes.selectId (notes.getItemId (2), false);
    tuning.setValue (tuning.getValue() + 2.0, false);
    // If the third note's tuning was 0, it is now 2; its text is kept to compare with the display
    // later.
    const auto third = tuning.getValueText();
    juce::StringArray shown;
    for (int key : { 0, 2 })
    {
        panel.getKeyboard().getKey (key)->triggerClick();
        // Lets the click's change notifications reach the display before it is read.
        deliverChanges();
        EXPECT_EQ (notes.getSelectedId(), notes.getItemId (key));
        shown.add (textOf (panel, chanterTuningDisplay));
    }
    // The first note kept its old tuning; a display that ignored the picked note would show the
    // third note's text both times.
    EXPECT_NE (shown[0], third);
    EXPECT_EQ (shown[1], third);
}

TEST (FineTuningPanel, ImportTuningOpensThePresetChooserToCopyVoices)
{
    FrameRig rig;
    auto& frame = *rig.frame;
    frame.setScreen (VnMainFrame::fineTuningScreen);
    auto& panel = dynamic_cast<FineTuningPanel&> (frame.getScreenComponent (VnMainFrame::fineTuningScreen));
    auto& chooser = frame.getPresetChooser();
    ASSERT_FALSE (chooser.isVisible());

    dynamic_cast<juce::Button&> (panel.getChild (importButton)).triggerClick();
    deliverChanges();
    EXPECT_TRUE (chooser.isVisible());
    EXPECT_EQ (chooser.getMode(), PresetChooserPanel::copyVoices);
    // The chooser must be the last child, so it is drawn in front of everything else in the frame.
    EXPECT_EQ (frame.getIndexOfChildComponent (&chooser), frame.getNumChildComponents() - 1);
}

TEST (FineTuningPanel, TheDrawingsAreFittedOnceBehindTheRows)
{
    FrameRig rig;
    auto& panel = dynamic_cast<FineTuningPanel&> (rig.frame->getScreenComponent (VnMainFrame::fineTuningScreen));
    // The false argument leaves the children out, so every pixel comes from the panel's own
    // painting.
    const auto own = panel.createComponentSnapshot (panel.getLocalBounds(), false, 1.0f);
    snapshotOf (panel);
    // After two snapshots the count is still 1, so the drawings are composed once and then reused.
    EXPECT_EQ (panel.getBackgroundCompositions(), 1);

    // An alpha above 0xc0 out of 0xff counts as drawn over.
    auto opaque = [&] (int x, int y) { return own.getPixelAt (x, y).getAlpha() > 0xc0; };
    EXPECT_TRUE (opaque (500, 121)) << "the chanter, across the keyboard's middle";
    EXPECT_TRUE (opaque (632, 293)) << "the bass drone";
    EXPECT_TRUE (opaque (780, 356)) << "the first tenor drone";
    EXPECT_TRUE (opaque (780, 412)) << "the second tenor drone";
    EXPECT_FALSE (opaque (100, 480)) << "nothing else: the frame's background shows through";
    // Above the bass drone, between the drawings, the background shows through.
    EXPECT_FALSE (opaque (632, 240));
}
} // namespace cornavox::test
