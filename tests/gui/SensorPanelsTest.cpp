// The sensor chanter's fingering and calibration panels over the engine: the
// device is driven through the engine's blocks with MIDI messages, and what
// goes back to it is caught by a probe on the default MIDI output. File
// dialogs are answered by a script.

#include "GuiFixtures.h"

#include "midi/KorvelControl.h"
#include "midi/KorvelFiles.h"
#include "params/VornNoteParameter.h"
#include "screens/FingeringControlPanel.h"
#include "screens/KorvelControlPanel.h"
#include "support/DeviceProbe.h"
#include "ui/FileChoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

namespace cornavox::test
{
namespace
{
// Tests for the fingering and calibration panels that assert what each panel shows, enables,
// writes to disk and sends to the device after button clicks, parameter changes and reported
// sensor readings. PanelRig builds the engine state first: it writes two map files, lists them,
// picks the chanter type, and only then constructs the panel, so the panel starts from that state.
// Each test then calls click, report or a parameter setter, followed by deliverChanges, before it
// asserts. While a ScriptedChoice is alive it records every file request made during a click and
// returns its single answer, which the tests then check. threeEntries is the content of every map
// file the rig writes: three entries whose fingerings differ only in how many trailing holes are
// open.
const char* const threeEntries = "<MAPPING_CHANTER>"
                                 "<MAPPING fingering=\"XXXXXXXO\" note=\"0\" pitch=\"0\"/>"
                                 "<MAPPING fingering=\"XXXXXXOO\" note=\"2\" pitch=\"300\"/>"
                                 "<MAPPING fingering=\"XXXXXOOO\" note=\"4\" pitch=\"0\"/>"
                                 "</MAPPING_CHANTER>";

/** The engine on the test library, with map files, the sensor chanter type
    chosen, and one of the panels. */
template <typename Panel> struct PanelRig : GuiEngine
{
    // Both files exist before listMappingFiles runs, so the SENSOR_MAPPING_LIST parameter that
    // chooseMap searches can contain them. The chanter type is delivered before the panel is
    // built, and a second deliverChanges flushes whatever the construction itself changed.
    PanelRig()
    {
        writeMap ("three.KRM");
        // The subfolder copy is listed under the label "deep.KRM". SaveWritesTheFileTheListShows
        // relies on a save going back into sub/ rather than the library folder.
        writeMap ("sub/deep.KRM");
        korvel().getMap().listMappingFiles();
        get<VornStringEnumParameter> ("MIDI_CHANTER_TYPE_DEFAULT").selectId (131015, false); // raw sensor chanter
        deliverChanges();
        panel = std::make_unique<Panel> (parameters(), *engine);
        deliverChanges();
    }
    // The panel was built with a reference to the engine in the GuiEngine base, so it is destroyed
    // here, before that engine is.
    ~PanelRig() { panel.reset(); }

    void writeMap (const char* name) const
    {
        // The parent directory is created first so that "sub/deep.KRM" can be written. An existing
        // file is overwritten with threeEntries.
        auto file = library.folder().getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (threeEntries);
    }

    KorvelControl& korvel() const { return engine->getKorvelControl(); }

    /** Selects the listed map file of that name, which loads it. */
    void chooseMap (const juce::String& name) const
    {
        // Every item whose label matches is selected in turn, so with duplicate labels the last
        // one wins. If nothing matches, nothing is selected and the assertion below fails.
        auto& files = get<VornStringEnumParameter> ("SENSOR_MAPPING_LIST");
        for (int i = 0; i < files.getNumItems(); ++i)
            if (files.getItemLabel (i) == name)
                files.selectId (files.getItemId (i), false);
        deliverChanges();
        // A fatal assertion in a helper returns only from this function; the calling test keeps
        // running after the failure is recorded.
        ASSERT_EQ (korvel().getMap().getSelectedFileName(), name);
    }

    template <typename Widget = juce::Component> Widget& child (const char* name) const
    {
        // dynamic_cast yields null both when no child has that name and when the child is not a
        // Widget. Both cases throw, and gtest reports the test as failed by an exception.
        auto* found = dynamic_cast<Widget*> (panel->findChild (name));
        if (found == nullptr)
            throw std::runtime_error (std::string ("no child ") + name);
        return *found;
    }

    void click (const char* name) const
    {
        // JUCE delivers triggerClick asynchronously, so deliverChanges is relied on to let the
        // click and its effects run before the caller checks anything.
        child<juce::Button> (name).triggerClick();
        deliverChanges();
    }

    /** Sends the values to the engine as the device reports the level (107/108) or second (109/110) readings. */
    void report (const std::vector<int>& values, bool second = false)
    {
        // Each reading is split into a high controller (107 or 109) carrying v / 128 and a low
        // controller, one above it, carrying v % 128. For example, 1000 sends 7 on the high
        // controller and 104 on the low one, since 7 × 128 + 104 = 1000.
        const int high = second ? 109 : 107;
        for (int v : values)
            for (auto& m : { juce::MidiMessage::controllerEvent (1, high, v / 128),
                             juce::MidiMessage::controllerEvent (1, high + 1, v % 128) })
            {
                // The list elements are const, so a copy is made to set the timestamp, which is in
                // seconds.
                auto stamped = m;
                stamped.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
                engine->handleIncomingMidiMessage (nullptr, stamped);
            }
        // One 256-sample block is rendered after the messages. The calibration tests expect every
        // reported reading to be in the level history once this block has run.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::AudioSourceChannelInfo region (&buffer, 0, 256);
        engine->getNextAudioBlock (region);
        deliverChanges();
    }

    std::unique_ptr<Panel> panel;
};

/** Answers the panel's file dialogs with one file (or a cancel) and keeps what it was asked. */
struct ScriptedChoice
{
    explicit ScriptedChoice (std::optional<juce::File> answerToGive)
        : answer (std::move (answerToGive))
    {
    }

    // When empty, this answer stands for a cancelled dialog; every request receives the same
    // answer.
    std::optional<juce::File> answer;
    std::vector<FileChoice::Request> requests;
    // The lambda captures this, so a copy of a ScriptedChoice would still record into, and answer
    // from, the original object.
    FileChoice::Script script { [this] (juce::Component&, const FileChoice::Request& request)
                                {
                                    requests.push_back (request);
                                    return answer;
                                } };
};

// Counts the pixels in the half-open area for which matches is true. A graph that is all paper
// therefore counts exactly width × height.
int countPanelPixels (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> matches)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

/** A window that draws nothing and keeps the areas it is asked to repaint. */
class RecordingPeer : public juce::ComponentPeer
{
public:
    RecordingPeer (juce::Component& c, int flags)
        : ComponentPeer (c, flags)
    {
    }

    // Every area passed to repaint, in call order. The test clears this list and then compares
    // each entry with the graph area.
    std::vector<juce::Rectangle<int>> repainted;

    void repaint (const juce::Rectangle<int>& area) override { repainted.push_back (area); }
    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override { }
    void setTitle (const juce::String&) override { }
    // Bounds start empty and only change here. The coordinate conversions and contains below are
    // all relative to these bounds.
    void setBounds (const juce::Rectangle<int>& b, bool) override { bounds = b; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool) override { }
    bool isMinimised() const override { return false; }
    void setFullScreen (bool) override { }
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override { }
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return OptionalBorderSize { {} }; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override { }
    void toBehind (ComponentPeer*) override { }
    bool isFocused() const override { return false; }
    void grabFocus() override { }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override { }
    void performAnyPendingRepaintsNow() override { }
    void setAlpha (float) override { }
    juce::StringArray getAvailableRenderingEngines() override { return { "Software" }; }

private:
    juce::Rectangle<int> bounds;
};

/** A desktop window of its own around a component, whose peer records repaints. */
struct RecordingWindow : juce::Component
{
    // The window takes the content's size before adopting it. addToDesktop makes JUCE ask
    // createNewPeer for a peer, which is how peer becomes non-null.
    explicit RecordingWindow (juce::Component& content)
    {
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
        setVisible (true);
        addToDesktop (0);
    }
    ~RecordingWindow() override
    {
        // The content belongs to the test's rig, so it is detached here before the window leaves
        // the desktop and its peer is torn down.
        removeAllChildren();
        removeFromDesktop();
    }

    // The flags are passed through unchanged. There is no native window, so nothing is ever really
    // drawn.
    juce::ComponentPeer* createNewPeer (int flags, void*) override
    {
        peer = new RecordingPeer (*this, flags);
        return peer;
    }

    RecordingPeer* peer = nullptr;
};

/** What the panel paints itself, under its children: the group box that
    frames the graph lays its own translucent shade over it. */
juce::Image paintedBy (juce::Component& panel)
{
    // The image starts cleared to transparent, so a pixel the panel leaves unpainted does not
    // compare equal to the paper colour.
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    juce::Graphics g (image);
    panel.paint (g);
    return image;
}

/** Blue, or blue blended into the paper: a curve's 1-pixel stroke between pixel centres covers two half pixels. */
bool bluish (juce::Colour c)
{
    // Paper is 0xfff0ffff, whose red 0xf0 fails the red < 0xa0 test, so only pixels the curve's
    // blue has pulled red and green down from paper count.
    return c.getBlue() > 0xc0 && c.getRed() < 0xa0 && c.getGreen() < 0xa0;
}

/** The component names of a panel's children, back to front. */
juce::StringArray childNames (const juce::Component& panel)
{
    juce::StringArray names;
    // JUCE keeps children in z-order, so the names come out back to front.
    for (auto* child : panel.getChildren())
        names.add (child->getName());
    return names;
}
} // namespace

//==============================================================================
TEST (SensorPanels, ChildrenStackInTheirCreationOrder)
{
    // Back to front: the group boxes lie under everything they frame.
    {
        PanelRig<FingeringControlPanel> rig;
        const auto names = childNames (*rig.panel);
        // The two group boxes take indices 0 and 1, and the listed front names follow from index 2
        // on, hence the i + 2 offset.
        ASSERT_EQ (names.size(), 58);
        const juce::StringArray front { "fingeringButton2", "sensorButton1",    "sensorButton6", "sensorButton2",
                                        "sensorButton7",    "sensorButton3",    "sensorButton4", "ignoreButton8",
                                        "sensorButton5",    "saveMappingButton" };
        for (int i = 0; i < front.size(); ++i)
            EXPECT_EQ (names[i + 2], front[i]) << i;
        EXPECT_EQ (names[0], "new group");
        EXPECT_EQ (names[1], "new group");
        EXPECT_EQ (names.indexOf ("deleteMappingButton"), 50);
        EXPECT_EQ (names[57], "followMappingButton");
        EXPECT_TRUE (dynamic_cast<juce::GroupComponent*> (rig.panel->getChildComponent (1)) != nullptr);
    }
    {
        // Names repeat on this panel: "followMappingButton" three times,
        // "glissandoThresholdSlider", and the empty group and label names, so a lookup by name
        // cannot tell these children apart.
        PanelRig<KorvelControlPanel> rig;
        const auto names = childNames (*rig.panel);
        const juce::StringArray expected { "new group",           "calibrateButton",
                                           "new VornLabel",       "new VornLabel",
                                           "new VornLabel",       "new vorn combo box",
                                           "saveButton",          "loadButton",
                                           "dumpButton",          "onThresholdSlider",
                                           "offThresholdSlider",  "slowButton",
                                           "new group",           "sensorButton1",
                                           "sensorButton6",       "sensorButton2",
                                           "sensorButton7",       "sensorButton3",
                                           "sensorButton4",       "sensorButton5",
                                           "sensorButton8",       "followMappingButton",
                                           "sensorPitchSlider1",  "sensorPitchSlider2",
                                           "sensorPitchSlider3",  "sensorPitchSlider4",
                                           "sensorPitchSlider5",  "sensorPitchSlider6",
                                           "sensorPitchSlider7",  "sensorPitchSlider8",
                                           "followMappingButton", "glissandoThresholdSlider",
                                           "new VornLabel",       "glissandoThresholdSlider",
                                           "new VornLabel",       "followMappingButton" };
        EXPECT_EQ (names, expected);
    }
}

TEST (FingeringPanel, ActiveSwitchesTheEditingControlsOffButTheMinusOnlyDisappears)
{
    PanelRig<FingeringControlPanel> rig;
    auto& follow = rig.get<VornBoolParameter> ("SENSOR_FOLLOW");

    struct Case
    {
        const char* name;
        bool offWhileActive;
    };
    // A control marked true must be disabled while following is on. A false one stays enabled, and
    // the minus button instead disappears through its alpha.
    std::vector<Case> cases = { { "mappingListCombo", true },
                                { "saveMappingButton", true },
                                { "saveasMappingButton", true },
                                { "swapMappingButton", true },
                                { "createFromFingeringButton", true },
                                { "addMappingButton", true },
                                { "duplicateMappingButton", true },
                                { "deleteMappingButton", true },
                                { "plusNoteButton", true },
                                { "minusNoteButton", false },
                                { "testMappingButton", false },
                                { "currentFingButton", false },
                                { "noteSlider", false },
                                { "pitchSlider", false },
                                { "sensorButton3", false },
                                { "sensorPitchSlider3", false } };
    juce::StringArray holeNames;
    // Both buttons of each of the eight holes add 16 cases, all of which are disabled while
    // following.
    for (int hole = 1; hole <= 8; ++hole)
        holeNames.addArray ({ "fingeringButton" + juce::String (hole), "ignoreButton" + juce::String (hole) });
    for (auto& name : holeNames)
        cases.push_back ({ name.toRawUTF8(), true });

    // Ending on false checks that turning following off re-enables everything it disabled.
    for (bool active : { false, true, false })
    {
        SCOPED_TRACE (active);
        follow.setValue (active, false);
        deliverChanges();
        for (const auto& c : cases)
            EXPECT_EQ (rig.child (c.name).isEnabled(), !(active && c.offWhileActive)) << c.name;
        auto& minus = rig.child ("minusNoteButton");
        EXPECT_EQ (minus.getAlpha(), active ? 0.0f : 1.0f);
    }
}

TEST (FingeringPanel, ActiveAtConstructionLeavesEverythingEnabled)
{
    GuiEngine rig;
    // Following is already on when the panel is built, yet the expectations below require nothing
    // disabled and the minus button fully opaque. Only a change made after construction switches
    // the controls.
    rig.get<VornBoolParameter> ("SENSOR_FOLLOW").setValue (true, false);
    deliverChanges();
    FingeringControlPanel panel (rig.parameters(), *rig.engine);
    deliverChanges();
    for (const char* name : { "saveMappingButton", "fingeringButton1", "plusNoteButton" })
        EXPECT_TRUE (panel.findChild (name)->isEnabled()) << name;
    EXPECT_EQ (panel.findChild ("minusNoteButton")->getAlpha(), 1.0f);
}

TEST (FingeringPanel, PlusAndMinusStepTheNoteWithinItsRange)
{
    PanelRig<FingeringControlPanel> rig;
    auto& note = rig.get<VornNoteParameter> ("SENSOR_NOTE");
    struct Case
    {
        int from;
        const char* button;
        int to;
    };
    // The first two cases step past the ends of the note range, -2 and 127, and the value must
    // stay where it was. The last two check an ordinary step of one.
    const Case cases[] = { { 127, "plusNoteButton", 127 },
                           { -2, "minusNoteButton", -2 },
                           { 60, "plusNoteButton", 61 },
                           { 60, "minusNoteButton", 59 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button) + " from " + juce::String (c.from));
        note.setValue (c.from, true);
        rig.click (c.button);
        EXPECT_EQ (note.getValue(), c.to);
    }
}

TEST (FingeringPanel, SwapAlternatesBetweenTheLastTwoEntries)
{
    PanelRig<FingeringControlPanel> rig;
    rig.chooseMap ("three.KRM");
    auto& entries = rig.get<VornStringEnumParameter> ("SENSOR_MAPPING");
    // Loading the map selects its first entry. With no earlier selection to return to, swapping
    // keeps entry 1.
    ASSERT_EQ (entries.getSelectedId(), 1);
    rig.click ("swapMappingButton");
    EXPECT_EQ (entries.getSelectedId(), 1) << "no entry was selected before";

    entries.selectId (3, false);
    // After entry 3 is picked, each swap returns to the entry selected before the current one: 1,
    // then 3, then 1.
    for (int expected : { 1, 3, 1 })
    {
        rig.click ("swapMappingButton");
        EXPECT_EQ (entries.getSelectedId(), expected);
    }
}

TEST (FingeringPanel, EntryCommandsEditTheMap)
{
    PanelRig<FingeringControlPanel> rig;
    rig.chooseMap ("three.KRM");
    const auto& mappings = rig.korvel().getMap().getMappings();
    struct Case
    {
        const char* button;
        int entries;
    };
    // Starting from the three loaded entries, add, duplicate and create each add one entry, and
    // delete removes one, giving 4, 5, 6 and then 5.
    const Case cases[] = { { "addMappingButton", 4 },
                           { "duplicateMappingButton", 5 },
                           { "createFromFingeringButton", 6 },
                           { "deleteMappingButton", 5 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        rig.click (c.button);
        EXPECT_EQ (static_cast<int> (mappings.size()), c.entries);
    }

    rig.click ("testMappingButton");
    // The test button must leave a fingering tables file containing the 256-entry key array.
    EXPECT_TRUE (KorvelControl::getFingeringTablesFile().loadFileAsString().contains ("fingeringKeys[256]"));
}

TEST (FingeringPanel, SaveAsAsksForAKrmNameAndAddsTheExtension)
{
    PanelRig<FingeringControlPanel> rig;
    rig.chooseMap ("three.KRM");
    const auto folder = rig.library.folder();
    struct Case
    {
        const char* typed;
        const char* written;
    };
    // ".KRM" is appended unless the typed name already ends in it, in any letter case. "other.txt"
    // therefore becomes "other.txt.KRM".
    const Case cases[] = { { "plain", "plain.KRM" },
                           { "lower.krm", "lower.krm" },
                           { "Mixed.KrM", "Mixed.KrM" },
                           { "other.txt", "other.txt.KRM" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        ScriptedChoice choice (folder.getChildFile (c.typed));
        rig.click ("saveasMappingButton");
        ASSERT_EQ (choice.requests.size(), 1u);
        const auto& request = choice.requests[0];
        EXPECT_TRUE (request.save);
        EXPECT_EQ (request.extension, ".KRM");
        EXPECT_EQ (request.filePatterns, "*.KRM");
        EXPECT_EQ (request.titleLabel, "_Korvel_mapping_configuration_save");
        EXPECT_EQ (request.start, rig.korvel().getLibraryFolder());

        Message error;
        const auto saved = KorvelFiles::readMapping (folder.getChildFile (c.written), error);
        ASSERT_TRUE (saved.has_value()) << error;
        // The map was not edited, so each saved file holds the three loaded entries.
        EXPECT_EQ (saved->size(), 3u);
    }

    // Cancelled: nothing written, no dialog left behind.
    const int children = rig.panel->getNumChildComponents();
    // The search is recursive, so sub/deep.KRM and every earlier save-as file are included in the
    // count that a cancel must leave unchanged.
    const auto files = folder.findChildFiles (juce::File::findFiles, true).size();
    ScriptedChoice cancel (std::nullopt);
    rig.click ("saveasMappingButton");
    EXPECT_EQ (cancel.requests.size(), 1u);
    EXPECT_EQ (rig.panel->getNumChildComponents(), children);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true).size(), files);
}

TEST (FingeringPanel, SaveWritesTheFileTheListShows)
{
    PanelRig<FingeringControlPanel> rig;
    // Choosing by label loads sub/deep.KRM, and the added entry raises it to four entries before
    // the save.
    rig.chooseMap ("deep.KRM");
    rig.click ("addMappingButton");

    ScriptedChoice unexpected (std::nullopt);
    rig.click ("saveMappingButton");
    EXPECT_TRUE (unexpected.requests.empty()) << "a map read from a file is saved into it";
    Message error;
    const auto saved = KorvelFiles::readMapping (rig.library.folder().getChildFile ("sub/deep.KRM"), error);
    ASSERT_TRUE (saved.has_value()) << error;
    EXPECT_EQ (saved->size(), 4u);
    EXPECT_FALSE (rig.library.folder().getChildFile ("deep.KRM").exists());
    EXPECT_EQ (rig.korvel().getMap().getSelectedFileName(), "deep.KRM");

    // No file shown: the library folder is never the target; a name is asked for.
    rig.get<VornStringEnumParameter> ("SENSOR_MAPPING_LIST").selectId (1, true);
    ASSERT_EQ (rig.korvel().getMap().getSelectedFile(), juce::File());
    // With no file selected, saving must ask for a name. The scripted answer cancels, so nothing
    // is written and the library folder remains a directory.
    rig.click ("saveMappingButton");
    ASSERT_EQ (unexpected.requests.size(), 1u);
    EXPECT_EQ (unexpected.requests[0].extension, ".KRM");
    EXPECT_TRUE (rig.library.folder().isDirectory());
}

TEST (FingeringPanel, SendingTheFingeringTableSendsAllFingerings)
{
    PanelRig<FingeringControlPanel> rig;
    rig.chooseMap ("three.KRM");
    DeviceProbe device;
    rig.click ("currentFingButton");
    const auto sent = device.take();
    // One message per fingering index, 0 to 255, each seven bytes framed by 0xF0 and 0xF7. Index 0
    // matches no entry and carries zeros where an entry's values would be.
    ASSERT_EQ (sent.size(), 256u);
    EXPECT_EQ (sent[127], (std::vector<int> { 0xF0, 0x5F, 127, 70, 0, 0, 0xF7 })); // XXXXXXXO: note 0
    EXPECT_EQ (sent[0], (std::vector<int> { 0xF0, 0x5F, 0, 0, 0, 0, 0xF7 })); // no entry
}

//==============================================================================
TEST (CalibrationPanel, TheGraphShowsThresholdsAndCurvesOnlyWhileCalibrating)
{
    PanelRig<KorvelControlPanel> rig;
    auto& panel = *rig.panel;
    const auto graph = KorvelControlPanel::graphArea();
    const juce::Colour paper (0xfff0ffff);

    rig.get<VornDoubleParameter> ("SENSOR_ON_THRESHOLD").setValue (700, false);
    rig.get<VornDoubleParameter> ("SENSOR_OFF_THRESHOLD").setValue (300, false);
    std::vector<int> wave;
    // 1500 readings of 512 + 400·sin(0.02·i), between 112 and 912, all reported before calibration
    // starts.
    for (int i = 0; i < 1500; ++i)
        wave.push_back (512 + static_cast<int> (400 * std::sin (i * 0.02)));
    rig.report (wave);
    deliverChanges();
    auto image = paintedBy (panel);
    // With calibration off, the whole graph is paper: no threshold lines and no curve, even though
    // readings have arrived.
    EXPECT_EQ (countPanelPixels (image, graph, [&] (juce::Colour c) { return c == paper; }),
               graph.getWidth() * graph.getHeight())
        << "calibration off";

    rig.get<VornBoolParameter> ("SENSOR_CALIBRATION_ON").setValue (true, false);
    deliverChanges();
    image = paintedBy (panel);
    struct Line
    {
        int value;
        juce::Colour colour;
    };
    // Each line is one pixel high and spans the graph. It is checked at the centre and at the last
    // column, with paper in the row just above.
    for (const auto& line : { Line { 700, juce::Colour (0xff008000) }, Line { 300, juce::Colour (0xffff0000) },
                              Line { 240, juce::Colour (0xffffa500) } })
    {
        SCOPED_TRACE (line.value);
        const int y = KorvelControlPanel::rowOf (line.value);
        EXPECT_EQ (image.getPixelAt (graph.getCentreX(), y), line.colour);
        EXPECT_EQ (image.getPixelAt (graph.getRight() - 1, y), line.colour);
        EXPECT_EQ (image.getPixelAt (graph.getCentreX(), y - 1), paper);
    }
    // The two ends of the scale: 0 maps to row 234 and 1024 maps to row 26, so higher readings are
    // drawn higher up.
    EXPECT_EQ (KorvelControlPanel::rowOf (0), 234);
    EXPECT_EQ (KorvelControlPanel::rowOf (1024), 26);
    EXPECT_GT (countPanelPixels (image, graph, bluish), 0) << "values make a curve";

    // Curves need 5 values, or 1 with the slow display.
    struct Case
    {
        bool slow;
        int values;
        bool curve;
    };
    // Without the slow display, four readings draw nothing and five draw a curve. With it, a
    // single reading is enough. The last case returns to normal mode with two readings.
    const Case cases[] = { { false, 4, false }, { false, 5, true }, { true, 1, true }, { false, 2, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.values) + (c.slow ? " slow" : ""));
        rig.get<VornBoolParameter> ("SENSOR_CALIBRATION_SLOW").setValue (c.slow, false);
        // Selecting another sensor and then returning empties the history. The size assertion
        // below confirms that only this case's readings are present.
        rig.get<VornStringEnumParameter> ("SENSOR_SELECTION").selectId (2, false); // another sensor: empty history
        rig.get<VornStringEnumParameter> ("SENSOR_SELECTION").selectId (1, false);
        deliverChanges();
        std::vector<int> values;
        for (int i = 0; i < c.values; ++i)
            values.push_back (i % 2 == 0 ? 100 : 900);
        rig.report (values);
        ASSERT_EQ (static_cast<int> (rig.korvel().getLevelHistory().size()), c.values);
        EXPECT_EQ (countPanelPixels (paintedBy (panel), graph, bluish) > 0, c.curve);
    }
}

TEST (CalibrationPanel, CalibrateClicksStartAndStopTheTimer)
{
    PanelRig<KorvelControlPanel> rig;
    // The panel is put in a window whose peer records repaints, so the assertions below can
    // inspect the repaint areas.
    RecordingWindow window (*rig.panel);
    ASSERT_NE (window.peer, nullptr);
    EXPECT_FALSE (rig.panel->isTimerRunning());
    rig.click ("calibrateButton");
    EXPECT_TRUE (rig.get<VornBoolParameter> ("SENSOR_CALIBRATION_ON").getValue());
    EXPECT_TRUE (rig.panel->isTimerRunning());
    EXPECT_EQ (rig.panel->getTimerInterval(), KorvelControlPanel::timerMilliseconds);

    // While calibrating, with the device reporting, the window redraws the graph and nothing else.
    window.peer->repainted.clear();
    for (int i = 0; i < 4; ++i)
    {
        // Two readings per round. Each round waits, pumping messages, until at least one new
        // repaint has arrived.
        rig.report ({ 100 + 200 * i, 900 - 200 * i });
        const auto before = window.peer->repainted.size();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return window.peer->repainted.size() > before; }, 10000));
    }
    // Every repaint recorded while calibrating covers exactly the graph area, never the whole
    // panel.
    for (const auto& area : window.peer->repainted)
        EXPECT_EQ (area, KorvelControlPanel::graphArea());
    rig.click ("calibrateButton");
    EXPECT_FALSE (rig.get<VornBoolParameter> ("SENSOR_CALIBRATION_ON").getValue());
    EXPECT_FALSE (rig.panel->isTimerRunning());
}

TEST (CalibrationPanel, CalibrationFilesAreKrpFiles)
{
    PanelRig<KorvelControlPanel> rig;
    const auto folder = rig.library.folder();
    auto& on = rig.get<VornDoubleParameter> ("SENSOR_ON_THRESHOLD");
    // The threshold is set to 512 before saving, so every saved file carries 512. The loads below
    // tell acceptance apart by whether 10 turns back into 512.
    on.setValue (512, false);

    struct Case
    {
        const char* typed;
        const char* written;
    };
    // ".KRP" is appended unless the name already ends in it, in any letter case.
    const Case cases[] = { { "cal", "cal.KRP" }, { "cal2.krp", "cal2.krp" }, { "Cal3.KrP", "Cal3.KrP" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        ScriptedChoice choice (folder.getChildFile (c.typed));
        rig.click ("saveButton");
        ASSERT_EQ (choice.requests.size(), 1u);
        EXPECT_TRUE (choice.requests[0].save);
        EXPECT_EQ (choice.requests[0].extension, ".KRP");
        EXPECT_EQ (choice.requests[0].filePatterns, "*.KRP");
        EXPECT_TRUE (folder.getChildFile (c.written).loadFileAsString().contains ("CONFIGURATION_CHANTER"));
    }

    // Loading takes ".KRP" files only, in any case.
    folder.getChildFile ("cal.KRP").copyFileTo (folder.getChildFile ("cal.txt"));
    struct Load
    {
        const char* name;
        bool taken;
    };
    for (const auto& load : { Load { "cal.txt", false }, Load { "cal2.krp", true } })
    {
        SCOPED_TRACE (load.name);
        on.setValue (10, false);
        ScriptedChoice choice (folder.getChildFile (load.name));
        rig.click ("loadButton");
        ASSERT_EQ (choice.requests.size(), 1u);
        EXPECT_FALSE (choice.requests[0].save);
        EXPECT_EQ (on.getValue(), load.taken ? 512.0 : 10.0);
    }
}

TEST (CalibrationPanel, UploadSendsEverySlotsThresholds)
{
    PanelRig<KorvelControlPanel> rig;
    DeviceProbe device;
    rig.click ("dumpButton");
    const auto sent = device.take();
    // Ten slots of five messages each, plus one closing message.
    ASSERT_EQ (sent.size(), 10u * 5u + 1u);
    for (size_t slot = 0; slot < 10; ++slot)
    {
        SCOPED_TRACE (slot + 1);
        // 0xB0 is a control change on channel 1. Each slot opens with controller 106 carrying its
        // 1-based slot number.
        EXPECT_EQ (sent[slot * 5], (std::vector<int> { 0xB0, 106, static_cast<int> (slot) + 1 }));
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ (sent[slot * 5 + (size_t)k][1], 101 + k);
    }
    // The final message uses controller 106 again; its value is not checked.
    EXPECT_EQ (sent.back()[1], 106);
}
} // namespace cornavox::test
