// The ABC export dialog: what it hands the tune player's export, the export
// of the loaded MIDI tune on convert, and a typesetter that hangs, stopped at
// its deadline and reported.

#include "GuiFixtures.h"

#include "core/SoundFixtures.h"
#include "screens/AabcConverterPanel.h"
#include "tunes/BWWReader.h"
#include "ui/VornTextButton.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace cornavox::test
{
namespace
{
// Members are built in declaration order: tune needs scratch, and the dialog needs the engine's
// tune player, so engine and scratch must come first. The viewer and alert recorders collect what
// the export opens and reports.
struct DialogRig
{
    DialogRig()
    {
        // A MIDI tune is written into the scratch folder and loaded, so convert has a tune to
        // export.
        writeMidiTune (tune, 4);
        player().loadTuneFile (tune.getFullPathName());
        deliverChanges();
    }

    BWWReader& player() const { return engine.engine->getTunePlayer(); }

    /** A typesetter script: its body gets the ABC file as $1 and the PostScript as $3. */
    juce::String typesetter (const char* name, const juce::String& body) const
    {
        const auto file = scratch.file (name);
        // The script is written without a byte-order mark and with "\n" line endings, so
        // "#!/bin/sh" is the file's first bytes and the shell reads the lines.
        file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
        file.setExecutePermission (true);
        return file.getFullPathName();
    }

    void convert() const
    {
        dialog.getConvertButton().triggerClick();
        deliverChanges();
    }

    GuiEngine engine;
    ScratchFolder scratch;
    juce::File tune = scratch.file ("reel.mid");
    RecordedViewer viewer;
    RecordedAlerts alerts;
    AabcConverterPanel dialog { engine.parameters(), player() };
};

/** Types text into the slider's own text box, as a user does. */
void typeInto (juce::Slider& slider, const juce::String& text)
{
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            // sendNotificationSync makes the slider act on the typed text before this returns, as
            // a user's edit would.
            box->setText (text, juce::sendNotificationSync);
            return;
        }
    FAIL() << "the slider has no text box";
}
} // namespace

TEST (AbcConverter, HandsTheExportTheMeterIdAndTheThresholdAsShown)
{
    struct Case
    {
        const char* what;
        std::function<void (AabcConverterPanel&)> act;
        int measureId;
        float threshold;
    };
    // A fresh dialog gives measure id 3 and a threshold of 3.0. Typing 2.57 gives 2.6 (one
    // decimal), and typing 7 gives 5.0.
    const Case cases[] = {
        { "a fresh dialog", [] (AabcConverterPanel&) {}, 3, 3.0f },
        { "2:4 chosen", [] (AabcConverterPanel& d) { d.getMeasureBox().setSelectedId (1); }, 1, 3.0f },
        { "3:4 chosen", [] (AabcConverterPanel& d) { d.getMeasureBox().setSelectedId (2); }, 2, 3.0f },
        { "2.57 typed", [] (AabcConverterPanel& d) { typeInto (d.getGraceNoteSlider(), "2.57"); }, 3, 2.6f },
        { "7 typed", [] (AabcConverterPanel& d) { typeInto (d.getGraceNoteSlider(), "7"); }, 3, 5.0f },
    };
    GuiEngine engine;
    for (auto& c : cases)
    {
        // Each case gets a new dialog, so no choice carries over from the case before.
        AabcConverterPanel dialog (engine.parameters(), engine.engine->getTunePlayer());
        deliverChanges();
        c.act (dialog);
        deliverChanges();
        const auto choices = dialog.getChoices();
        EXPECT_EQ (choices.measureId, c.measureId) << c.what;
        EXPECT_EQ (choices.graceThreshold, c.threshold) << c.what;
        // The slider's text must show the same threshold with one decimal, so what is shown and
        // what is handed over agree.
        EXPECT_EQ (dialog.getGraceNoteSlider().getTextFromValue (dialog.getGraceNoteSlider().getValue()),
                   juce::String (c.threshold, 1))
            << c.what;
    }
}

TEST (AbcConverter, ConvertExportsTheLoadedTuneAndStaysOpen)
{
    DialogRig rig;
    // The script only writes a PostScript header to $3; the second argument is the deadline in
    // milliseconds, as 3000 showing as "3.0 s" in the next test bears out.
    rig.player().setTypesetter (rig.typesetter ("typesetter", "echo '%!PS-Adobe-3.0' > \"$3\""), 10000);
    rig.dialog.setVisible (true);
    rig.dialog.getTitleEditor().setText ("Reel");
    rig.dialog.getAuthorEditor().setText ("Trad");
    rig.dialog.getMeasureBox().setSelectedId (1);

    // The ABC file is the tune's full path with ".abc" appended.
    const juce::File abc (rig.tune.getFullPathName() + ".abc");
    for (int time = 1; time <= 2; ++time)
    {
        // The file is deleted before each convert, so what is read back comes from that convert.
        abc.deleteFile();
        rig.convert();
        // The header uses CRLF line endings; measure id 1 appears as M:2/4.
        EXPECT_TRUE (abc.loadFileAsString().contains ("T:Reel\r\nC:Trad\r\nR:unknown rythm\r\nM:2/4\r\n"))
            << abc.loadFileAsString();
        // The viewer's count grows by one on each convert.
        EXPECT_EQ (rig.viewer.opened.size(), time) << "each convert exports";
        EXPECT_TRUE (rig.dialog.isVisible());
    }
    EXPECT_TRUE (rig.alerts.texts.isEmpty()) << rig.alerts.texts.joinIntoString ("\n");

    rig.dialog.getCloseButton().triggerClick();
    deliverChanges();
    EXPECT_FALSE (rig.dialog.isVisible());
}

TEST (AbcConverter, AHungTypesetterIsStoppedAndReported)
{
    DialogRig rig;
    // The script writes its process id here; exec keeps that id for the sleep it runs.
    const auto pidFile = rig.scratch.file ("pid");
    // Time enough for the script to write its process id on a busy machine,
    // and far from the 30 s it hangs.
    rig.player().setTypesetter (
        rig.typesetter ("hangs", "echo $$ > '" + pidFile.getFullPathName() + "'\necho '%!PS' > \"$3\"\nexec sleep 30"),
        3000);

    const auto start = std::chrono::steady_clock::now();
    rig.convert();
    // 15 s is well short of the script's 30 s sleep, so passing shows the deadline stopped it.
    EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (15)) << "the window is held no longer";

    ASSERT_EQ (rig.alerts.texts.size(), 1);
    EXPECT_TRUE (rig.alerts.texts[0].contains ("did not finish within 3.0 s and was stopped")) << rig.alerts.texts[0];
    EXPECT_TRUE (rig.viewer.opened.isEmpty());
    // The script wrote the .ps file before hanging, yet no .ps file may remain after the stop.
    EXPECT_FALSE (juce::File (rig.tune.getFullPathName() + ".ps").exists()) << "no half-written score is left";

    const int pid = pidFile.loadFileAsString().trim().getIntValue();
    ASSERT_GT (pid, 0);
    // The id read back must name a process that ends soon after the stop.
    EXPECT_TRUE (processEndsSoon (pid)) << "the typesetter was killed";
}
} // namespace cornavox::test
