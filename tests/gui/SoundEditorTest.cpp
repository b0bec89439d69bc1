// The sound editor of the developer program, on an engine over a library
// whose samples are made here, so every period and loop is known.

#include "GuiFixtures.h"

#include "core/SoundFixtures.h"
#include "engine/PresetLibrary.h"
#include "engine/SampleNote.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "engine/VornResampler.h"
#include "params/NotationManager.h"
#include "support/AllocationCounter.h"
#include "tools/devtools/MergerComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace cornavox::test
{
namespace
{
// Length in samples of the "Hundred" tone. Its sample plays from 1000 to 19000, so the loop can be
// dragged inside the data on either side.
constexpr int hundredLength = 20000;

/** A tone whose channel 0 has its minima exactly every period samples. */
juce::AudioBuffer<float> minimaEvery (int period, int length)
{
    // One channel only, and every audio file of the library below is made here, so all are mono.
    juce::AudioBuffer<float> audio (1, length);
    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, static_cast<float> (-0.5 * std::cos (6.283185307179586 * i / period)));
    return audio;
}

// The sample's file is its name in lower case plus ".wav" ("Hundred" gives "hundred.wav"). Its
// markers sit at 100 and 200: exactly one period of the 100-sample tones and two of the 50-sample
// one.
InstrumentSample::Settings sample (const char* name, int note, int start, int end, int cross = 0)
{
    auto s = sampleSettings (name, juce::String (name).toLowerCase() + ".wav", start, end, cross);
    s.note = note;
    s.firstMarker = 100;
    s.secondMarker = 200;
    return s;
}

juce::XmlElement& addPreset (juce::XmlElement& list, const char* name, const char* chanter,
                             const juce::StringArray& chanterNotes, const char* drones)
{
    // The chanter voice comes first and the drones second; the tests pick the drones with id 2 in
    // the voice list.
    auto* preset = list.createNewChildElement ("PRESET");
    preset->setAttribute ("VERSION", 3);
    preset->setAttribute ("NAME", name);
    // Only the chanter is marked mono. Each NOTE uses the same string as its name and its sample,
    // so a note name must match a sample name given to sample().
    auto addVoice = [preset] (bool isChanter, const char* instrument, const juce::StringArray& notes)
    {
        auto* voice = preset->createNewChildElement ("VOICE");
        voice->setAttribute ("ISCHANTER", isChanter ? "1" : "0");
        voice->setAttribute ("MONO", isChanter ? "1" : "0");
        for (auto& s : notes)
        {
            auto* note = voice->createNewChildElement ("NOTE");
            note->setAttribute ("NAME", s);
            note->setAttribute ("INSTRUMENT", instrument);
            note->setAttribute ("SAMPLE", s);
        }
    };
    addVoice (true, chanter, chanterNotes);
    // The drones always get three notes, one more than the chanter of "Second". The last preset
    // test relies on that for a note index that only the drones have.
    addVoice (false, drones, { "Drone", "Drone", "Drone" });
    return *preset;
}

/** The library: "Probe" (chanter Hundred, Short, Early), "Second" (Short,
    Hundred) and, from an archive, "Packed". */
void writeLibrary (const juce::File& folder)
{
    LibraryWriter probe;
    // "Short" (period 50, 600 samples, loop 100..500) is shorter than the views. "Early" (loop
    // 100..300) ends its loop near the start of its data. All four are written at 44100 Hz while
    // the engine runs at 48 kHz.
    probe.addAudio ("hundred.wav", minimaEvery (100, hundredLength), 44100.0, { 16 });
    probe.addAudio ("short.wav", minimaEvery (50, 600), 44100.0, { 16 });
    probe.addAudio ("early.wav", minimaEvery (100, 5000), 44100.0, { 16 });
    probe.addAudio ("drone.wav", minimaEvery (200, 8000), 44100.0, { 16 });
    addInstrument (
        probe, { sample ("Hundred", 69, 1000, 19000), sample ("Short", 81, 100, 500), sample ("Early", 70, 100, 300) },
        "Probe.CHT", "Probe Chanter");
    addInstrument (probe, { sample ("Drone", 57, 100, 7000) }, "Probe.DRO", "Probe Drones");
    juce::XmlElement list ("VORN_PRESET_LIST");
    list.setAttribute ("NAME", "Probe");
    addPreset (list, "Probe", "Probe Chanter", { "Hundred", "Short", "Early" }, "Probe Drones");
    addPreset (list, "Second", "Probe Chanter", { "Short", "Hundred" }, "Probe Drones");
    probe.addXml ("Probe.PST", list, 0);
    // A failing ASSERT here returns from writeLibrary only. The rig's constructor still goes on to
    // build the engine over whatever was written.
    ASSERT_TRUE (probe.writeToFolder (folder.getChildFile ("Probe")).wasOk());

    // The second library is written as an archive (Packed.VNL), not a folder. This is so that a
    // save of its instrument can be checked against an archive.
    LibraryWriter packed;
    packed.addAudio ("packed.wav", minimaEvery (100, 5000), 44100.0, { 16 });
    packed.addAudio ("drone.wav", minimaEvery (200, 8000), 44100.0, { 16 });
    addInstrument (packed, { sample ("Packed", 69, 100, 4000) }, "Packed.CHT", "Packed Chanter");
    addInstrument (packed, { sample ("Drone", 57, 100, 7000) }, "PackedDrones.DRO", "Packed Drones");
    juce::XmlElement packedList ("VORN_PRESET_LIST");
    packedList.setAttribute ("NAME", "Packed");
    addPreset (packedList, "Packed", "Packed Chanter", { "Packed" }, "Packed Drones");
    packed.addXml ("Packed.PST", packedList, 0);
    ASSERT_TRUE (packed.writeArchive (folder.getChildFile ("Packed.VNL")).wasOk());
}

/** The engine on that library, prepared at 48 kHz in blocks of 256, the
    "Probe" preset loaded, and the editor over it showing its first note. */
struct EditorRig
{
    // The library is written before the model and engine read its folder. The engine is prepared
    // and "Probe" loaded before the editor is built over it. The last deliverChanges lets queued
    // messages arrive so the first note is shown.
    EditorRig()
    {
        writeLibrary (library.folder());
        model = std::make_unique<GuiModel> (VornSource::applicationCompanions (library.folder()));
        engine = std::make_unique<VornSource> (library.folder());
        engine->prepareToPlay (256, 48000.0);
        loadPreset ("Probe");
        editor = std::make_unique<MergerComponent> (*engine);
        deliverChanges();
    }

    // Teardown runs in reverse order. The editor was built on a reference to the engine, so it
    // goes first; the engine releases its resources before it is destroyed, and the model goes
    // last.
    ~EditorRig()
    {
        editor.reset();
        engine->releaseResources();
        engine.reset();
        model.reset();
    }

    void loadPreset (const char* name)
    {
        // A name the library lacks gives no positive id. The ASSERT then returns from loadPreset
        // without loading, which fails the test.
        const int id = engine->getPresetLibrary().findPresetId (name);
        ASSERT_GT (id, 0) << name;
        engine->loadPresetById (id);
    }

    /** Shows note index of the shown voice, as a choice in the list does. */
    void choose (int index)
    {
        // List ids are the note index plus one, since a JUCE combo box keeps id 0 for no
        // selection. The synchronous notification runs the editor's handler before deliverChanges.
        controls().sampleList.setSelectedId (index + 1, juce::sendNotificationSync);
        deliverChanges();
    }

    /** Moves a slider as a user does (synchronous notification), then lets
        the asynchronous ones arrive. */
    static void move (juce::Slider& slider, double value)
    {
        // A synchronous setValue calls the slider's listeners before it returns. A value equal to
        // the current one notifies nothing, which is why the tests alternate the position slider
        // to force a redraw.
        slider.setValue (value, juce::sendNotificationSync);
        deliverChanges();
    }

    /** A click as a user makes it, delivered. */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        deliverChanges();
    }

    MergerComponent::Controls& controls() const { return editor->getControls(); }
    InstrumentSample& shownSample() const
    {
        // The note is looked up through the editor's voice and current note index. With no note
        // chosen (index -1), or a note without a sample, it throws, and gtest reports that as a
        // failure of the test.
        auto* note = editor->getVoice().getNote (0, editor->getNoteIndex());
        if (note == nullptr || note->getSample() == nullptr)
            throw std::runtime_error ("no note shown");
        return *note->getSample();
    }
    juce::String text (juce::Label& label) const { return label.getText(); }

    ScratchFolder library;
    std::unique_ptr<GuiModel> model;
    std::unique_ptr<VornSource> engine;
    std::unique_ptr<MergerComponent> editor;
};

bool allFinite (const juce::AudioBuffer<float>& buffer, int count)
{
    // Only the first count samples of each channel are checked, the part a view fills. count must
    // not exceed the buffer's length.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < count; ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

int redPixelsIn (const juce::Image& image)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getARGB() == 0xffff0000 ? 1 : 0;
    return count;
}
} // namespace

TEST (SoundEditor, ChoosingAVoiceListsItsNotesAndShowsTheFirst)
{
    EditorRig rig;
    auto& list = rig.controls().sampleList;
    // "Probe" gives the chanter three notes, each listed as its name and note name. Ids start at
    // 1, so the third item has id 3.
    ASSERT_EQ (list.getNumItems(), 3);
    EXPECT_EQ (list.getItemText (0), "Hundred-" + NotationManager::getNoteName (69));
    EXPECT_EQ (list.getItemId (2), 3);
    EXPECT_EQ (rig.editor->getNoteIndex(), 0);
    EXPECT_EQ (rig.text (rig.controls().instrumentName), "Probe Chanter");
    EXPECT_TRUE (rig.text (rig.controls().samplePath).endsWith ("/Probe/hundred.wav"));
    EXPECT_TRUE (rig.text (rig.controls().instrumentPath).endsWith ("/Probe/Probe.CHT"));
    // START, END and GAIN came back from their sliders unchanged.
    EXPECT_EQ (rig.shownSample().getStart(), 1000);
    EXPECT_EQ (rig.shownSample().getEnd(), 19000);
    EXPECT_EQ (rig.shownSample().getGain(), 1.0f);

    // Voice id 2 is the drones voice. Its three notes all play "Drone", at note 57.
    rig.controls().voiceList.setSelectedId (2, juce::sendNotificationSync);
    deliverChanges();
    ASSERT_EQ (list.getNumItems(), 3);
    EXPECT_EQ (list.getItemText (0), "Drone-" + NotationManager::getNoteName (57));
    EXPECT_EQ (rig.text (rig.controls().instrumentName), "Probe Drones");
}

TEST (SoundEditor, MeasuresThePeriodBetweenNeighbouringMinima)
{
    EditorRig rig;
    auto& c = rig.controls();
    // The loop is first opened over the whole note, so the count and measures below depend only on
    // the tone.
    EditorRig::move (c.loopStart, 0);
    EditorRig::move (c.loopEnd, c.loopEnd.getMaximum());
    EditorRig::move (c.firstMarker, 100);
    EditorRig::move (c.secondMarker, 200);

    // A period of 100 samples at 44100 Hz is 441 Hz, and the nearest note to 441 Hz is 69.
    EXPECT_EQ (rig.text (c.meanFrequency), "Freq avg : 441.000 Hz");
    EXPECT_EQ (rig.text (c.minimumFrequency), "Freq min : 441.000 Hz");
    EXPECT_EQ (rig.text (c.meanPeriod), "Interval avg : 100.000 Sp");
    EXPECT_EQ (rig.text (c.maximumPeriod), "Interval max : 100.000 Sp");
    EXPECT_EQ (rig.text (c.midiNoteNumber), "69");
    EXPECT_EQ (rig.text (c.midiNoteName), NotationManager::getNoteName (69));
    EXPECT_EQ (rig.text (c.correctedFrequency), "Corrigee : 441.000 Hz");
    const auto counted = rig.text (c.periodCount);
    // 187 is the number of multiples of 100 from 300 to 18900: (18900 - 300) / 100 + 1.
    EXPECT_EQ (counted, "Loop length : 187"); // boundaries 300 to 18900 of the 19002 samples kept
    EXPECT_EQ (rig.shownSample().getFirstMarker(), 100);

    // A second marker at or before the first marks nothing and zeroes the
    // frequency, but the measures shown stay those of the last analysis.
    for (int second : { 100, 50 })
    {
        EditorRig::move (c.secondMarker, second);
        EXPECT_EQ (rig.shownSample().getPeriodAnalysis().frequency, 0.0f);
        EXPECT_EQ (rig.text (c.meanFrequency), "Freq avg : 441.000 Hz");
        EXPECT_EQ (rig.text (c.periodCount), counted);
        EXPECT_EQ (rig.text (c.midiNoteNumber), "69");
    }
}

TEST (SoundEditor, NamesTheNearestNoteAndNoneWithoutAPeriod)
{
    struct Case
    {
        double hertz;
        int note;
    };
    // Half a semitone below A 440 rounds down, not toward zero.
    const Case cases[] = { { 440.0, 69 }, { 466.0, 70 }, { 220.0, 57 }, { 427.5, 69 }, { 427.0, 68 } };
    // The cases give hertz, but estimateNote takes a period: 44100 / hertz samples, cast to float.
    // 427.5 Hz is about 68.501 in notes and names 69; 427.0 Hz is about 68.48 and names 68.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hertz);
        EXPECT_EQ (MergerComponent::estimateNote (44100.0, static_cast<float> (44100.0 / c.hertz)), c.note);
    }
    // A zero period or a zero sample rate gives -1, no note.
    EXPECT_EQ (MergerComponent::estimateNote (44100.0, 0.0f), -1);
    EXPECT_EQ (MergerComponent::estimateNote (0.0, 100.0f), -1);

    // A loop holding no period boundary counts none: no note is named.
    EditorRig rig;
    auto& c = rig.controls();
    // START is lowered to 0 first, because with START still at 1000 an END of 250 would be held
    // just after START. START 210 then leaves a loop of 210..250, which lies between the
    // boundaries at 200 and 300 and so holds none.
    EditorRig::move (c.loopStart, 0);
    EditorRig::move (c.loopEnd, 250);
    EditorRig::move (c.loopStart, 210);
    EXPECT_EQ (rig.text (c.periodCount), "Loop length : 0");
    EXPECT_EQ (rig.text (c.midiNoteNumber), "-");
    EXPECT_EQ (rig.text (c.midiNoteName), "-");
}

TEST (SoundEditor, FineAndMainSlidersMoveTogether)
{
    EditorRig rig;
    auto& c = rig.controls();
    struct Case
    {
        const char* name;
        juce::Slider &moved, &follower;
        double value;
        std::function<int()> stored;
    };
    auto& sample = rig.shownSample();
    // Each case moves one slider of a pair and checks its partner and the sample. The values rise
    // from case to case, so each move is a real change and notifies.
    const Case cases[] = {
        { "first marker fine", c.firstMarkerFine, c.firstMarker, 150, [&] { return sample.getFirstMarker(); } },
        { "first marker", c.firstMarker, c.firstMarkerFine, 160, [&] { return sample.getFirstMarker(); } },
        { "second marker fine", c.secondMarkerFine, c.secondMarker, 260, [&] { return sample.getSecondMarker(); } },
        { "second marker", c.secondMarker, c.secondMarkerFine, 270, [&] { return sample.getSecondMarker(); } },
        { "loop start fine", c.loopStartFine, c.loopStart, 1200, [&] { return sample.getStart(); } },
        { "loop start", c.loopStart, c.loopStartFine, 1300, [&] { return sample.getStart(); } },
        { "loop end fine", c.loopEndFine, c.loopEnd, 15000, [&] { return sample.getEnd(); } },
        { "loop end", c.loopEnd, c.loopEndFine, 16000, [&] { return sample.getEnd(); } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        EditorRig::move (k.moved, k.value);
        EXPECT_EQ (k.follower.getValue(), k.value);
        EXPECT_EQ (k.stored(), static_cast<int> (k.value));
    }

    // The marker fine sliders pass on at once, the loop ones on the next message.
    c.secondMarkerFine.setValue (300, juce::sendNotificationSync);
    EXPECT_EQ (c.secondMarker.getValue(), 300);
    c.loopStartFine.setValue (1400, juce::sendNotificationSync);
    EXPECT_EQ (c.loopStart.getValue(), 1400);
    // START still holds 1300, the value the loop-start case left, until the next message is
    // delivered.
    EXPECT_EQ (sample.getStart(), 1300);
    deliverChanges();
    EXPECT_EQ (sample.getStart(), 1400);
}

TEST (SoundEditor, EditsChangeTheSampleAndGainWaitsForTheNextRedraw)
{
    EditorRig rig;
    auto& c = rig.controls();
    auto& sample = rig.shownSample();
    // The magnitude of the waveform view's whole buffer before any edit, kept to compare with
    // after the gain changes.
    const float shown = rig.editor->getWaveformView().getBuffer().getMagnitude (0, 0, MergerView::columns);

    EditorRig::move (c.gainSlider, 2.0);
    EXPECT_EQ (sample.getGain(), 2.0f);
    // Setting the gain changes the sample but not the drawn buffer, which is refilled only on a
    // redraw.
    EXPECT_EQ (rig.editor->getWaveformView().getBuffer().getMagnitude (0, 0, MergerView::columns), shown);
    // A redraw shows the note without the sample's gain: the same again.
    EditorRig::move (c.positionSlider, 10);
    EditorRig::move (c.positionSlider, 0);
    EXPECT_NEAR (rig.editor->getWaveformView().getBuffer().getMagnitude (0, 0, MergerView::columns), shown, 1e-5f);

    EditorRig::move (c.frequencySlider, 437.5);
    EXPECT_EQ (sample.getFrequency(), 437.5f);
    // The voice's ratio before the pitch changes; pitch 1.5 must scale it by 1.5.
    const double ratio = rig.editor->getVoice().getResampler (0, 0)->getRatio();
    EditorRig::move (c.pitchSlider, 1.5);
    EXPECT_EQ (sample.getPitch(), 1.5f);
    EXPECT_NEAR (rig.editor->getVoice().getResampler (0, 0)->getRatio(), ratio * 1.5, 1e-9) << "the voice follows";
    // 437.5 Hz times pitch 1.5 is 656.25 Hz, shown with three decimals.
    EXPECT_EQ (rig.text (c.correctedFrequency), "Corrigee : 656.250 Hz");

    c.searchMaxButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (sample.getSearchMax());
}

TEST (SoundEditor, StoredValuesOutsideTheUsualRangesAreShownAndKept)
{
    EditorRig rig;
    auto& c = rig.controls();
    auto& sample = rig.shownSample();

    // These values are written straight into the sample, past what the sliders usually offer.
    // selectSample(0) reloads the sliders from the sample, and reading them back must neither
    // clamp a value nor change what the sample holds.
    struct Case
    {
        float frequency, pitch, gain;
    };
    const Case cases[] = {
        { 200000.0f, 100.0f, 0.00005f }, // above the usual tops, a gain below the usual bottom
        { 0.00001f, 0.00002f, 100.0f }, // below the usual bottoms, the largest valid gain
        { 440.0f, 1.0f, 1.0f }, // back inside
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.frequency);
        sample.setFrequency (k.frequency);
        sample.setPitch (k.pitch);
        sample.setGain (k.gain);
        rig.editor->selectSample (0);
        deliverChanges();
        // Compared as float, since the sliders hold doubles and the sample holds floats.
        EXPECT_EQ (static_cast<float> (c.frequencySlider.getValue()), k.frequency);
        EXPECT_EQ (static_cast<float> (c.pitchSlider.getValue()), k.pitch);
        EXPECT_EQ (static_cast<float> (c.gainSlider.getValue()), k.gain);
        EXPECT_EQ (sample.getGain(), k.gain) << "written back unchanged";
        EXPECT_EQ (sample.getFrequency(), k.frequency);
    }
}

TEST (SoundEditor, JunctionMarksLieAroundTheWrap)
{
    EditorRig rig;
    auto& junction = rig.editor->getJunctionView();

    struct Case
    {
        int note, cross, first, second;
    };
    // The view has 1000 columns, so a centred wrap puts both marks at 500 without a crossfade, and
    // a CROSS of 40 puts them 20 either side. "Early" ends at 300, too near its start to centre.
    const Case cases[] = {
        { 0, 0, 500, 500 }, // END 19000: the wrap in the middle
        { 0, 40, 480, 520 }, // the crossfade zone either side
        { 2, 0, 300, 300 }, // END 300: the view starts at sample 0, marks moved with it
        { 2, 100, 200, 300 }, // END - 50 - 500 is far below 0
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.cross);
        rig.choose (k.note);
        rig.shownSample().setLoop (rig.shownSample().getStart(), rig.shownSample().getEnd(), k.cross);
        // The position slider is toggled between 0 and 1 so the junction view is redrawn with the
        // new loop.
        EditorRig::move (rig.controls().positionSlider, rig.controls().positionSlider.getValue() == 0 ? 1 : 0);
        EXPECT_EQ (junction.getFirstMark(), k.first);
        EXPECT_EQ (junction.getSecondMark(), k.second);
        EXPECT_EQ (junction.getCount(), MergerView::columns);
    }

    // With CROSS 0 the samples from column 500 on are red, those before light green.
    rig.choose (0);
    rig.shownSample().setLoop (1000, 19000, 0);
    EditorRig::move (rig.controls().positionSlider, 5);
    const auto image = snapshotOf (junction);
    // Returns the first pixel down a column that is neither opaque black nor opaque white, which
    // is the colour drawn there; 0 when the column has none.
    auto colourAt = [&] (int x)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            if (auto p = image.getPixelAt (x, y).getARGB(); p != 0xff000000 && p != 0xffffffff)
                return p;
        return 0u;
    };
    EXPECT_EQ (colourAt (499), 0xff90ee90u);
    EXPECT_EQ (colourAt (500), 0xffff0000u);
    EXPECT_EQ (colourAt (999), 0xffff0000u);
}

TEST (SoundEditor, PeriodBoundariesAreGreenInsideTheLoopAndWhiteOutside)
{
    EditorRig rig;
    auto& c = rig.controls();
    EditorRig::move (c.firstMarker, 100);
    EditorRig::move (c.secondMarker, 200);
    EditorRig::move (c.positionSlider, 900); // columns 0..999 show samples 900..1899; START 1000

    auto& view = rig.editor->getWaveformView();
    // Markers 100 and 200 put boundaries on every multiple of 100. So columns 0 and 100 (samples
    // 900 and 1000) are marked, and column 50 is not.
    ASSERT_EQ (view.getMarks()[0], 1);
    ASSERT_EQ (view.getMarks()[100], 1);
    ASSERT_EQ (view.getMarks()[50], 0);
    const auto image = snapshotOf (view);
    EXPECT_EQ (image.getPixelAt (0, 3).getARGB(), 0xffffffffu) << "sample 900 lies before the loop";
    EXPECT_EQ (image.getPixelAt (100, 3).getARGB(), 0xff008000u) << "sample 1000 is the loop's start";
    EXPECT_EQ (image.getPixelAt (50, 3).getARGB(), 0xff000000u);

    // Each column's sample is red at its height, positive values upward.
    for (int x : { 25, 50, 75 })
    {
        const float v = view.getBuffer().getSample (0, x);
        // Height / 2 - v · height / 2: on a height of 100, v 0.5 gives row 25 and v -0.5 gives row
        // 75.
        const int y = static_cast<int> (view.getHeight() / 2.0f - v * view.getHeight() / 2.0f);
        EXPECT_EQ (image.getPixelAt (x, y).getARGB(), 0xffff0000u) << x;
    }
    EXPECT_GT (rig.editor->getResampleView().getCount(), 0);
}

TEST (SoundEditor, ViewsReadOnlyWhatTheSampleHolds)
{
    EditorRig rig;
    auto& c = rig.controls();
    rig.choose (1); // "Short": 600 samples, a loop of 400

    // The position at the very end: marks past the data stay 0.
    EditorRig::move (c.positionSlider, c.positionSlider.getMaximum());
    const auto& marks = rig.editor->getWaveformView().getMarks();
    // From the eleventh column on, no column holds a boundary.
    EXPECT_EQ (std::count (marks.begin() + 10, marks.end(), 1), 0);

    // The whole note is shorter than the view: nothing to scroll, only its samples drawn.
    auto& resampled = rig.editor->getResampleView();
    const int length = resampled.getBuffer().getNumSamples();
    ASSERT_GT (length, 0);
    ASSERT_LT (length, MergerView::columns);
    // The resampled note is shorter than the view's columns, so the scroll slider is disabled.
    // Even moved to its top, it leaves the offset at 0.
    EXPECT_FALSE (c.resampleSlider.isEnabled());
    EXPECT_EQ (resampled.getCount(), length);
    EditorRig::move (c.resampleSlider, c.resampleSlider.getMaximum());
    EXPECT_EQ (resampled.getDisplayOffset(), 0);
    EXPECT_EQ (resampled.getCount(), length);
    EXPECT_GT (redPixelsIn (snapshotOf (resampled)), 0);

    // No whole note (ratio 0, or a voice not prepared): an empty view.
    auto* resampler = rig.editor->getVoice().getResampler (0, 1);
    // A ratio of 0 is accepted, and the rebuilt view then holds no samples. Releasing the
    // chanter's resources gives the same empty view.
    ASSERT_TRUE (resampler->setRatio (0.0));
    rig.editor->rebuildResampleView();
    EXPECT_EQ (resampled.getCount(), 0);
    rig.engine->getChanter().releaseResources();
    rig.editor->rebuildResampleView();
    EXPECT_EQ (resampled.getCount(), 0);
    EXPECT_EQ (redPixelsIn (snapshotOf (resampled)), 0);
}

TEST (SoundEditor, ANullGainDrawsFiniteSamples)
{
    EditorRig rig;
    // Without the sample's gain to divide by, the note is shown as it sounds: silent.
    rig.shownSample().setGain (0.0f);
    rig.editor->rebuildResampleView();
    EditorRig::move (rig.controls().positionSlider, 1);
    // Each of the three views must have drawn something, with every value finite and some pixels
    // red.
    for (MergerView* view : std::initializer_list<MergerView*> {
             &rig.editor->getWaveformView(), &rig.editor->getJunctionView(), &rig.editor->getResampleView() })
    {
        ASSERT_GT (view->getCount(), 0);
        EXPECT_TRUE (allFinite (view->getBuffer(), view->getCount()));
        EXPECT_GT (redPixelsIn (snapshotOf (*view)), 0);
    }

    // A gain that is no number at all still draws within the views.
    rig.shownSample().setGain (std::numeric_limits<float>::infinity());
    EditorRig::move (rig.controls().positionSlider, 2);
    // Only the editor's snapshot is taken; the test passes when painting returns.
    snapshotOf (*rig.editor);
}

TEST (SoundEditor, TheLoopStaysValidAndTheSavedFileLoadsAgain)
{
    EditorRig rig;
    RecordedAlerts alerts;
    auto& c = rig.controls();
    auto& sample = rig.shownSample();

    // START dragged past END stops just before it; END below START just after it.
    EditorRig::move (c.loopEnd, 5000);
    EditorRig::move (c.loopStart, 9000);
    // START 9000 is past END 5000, so it becomes 4999, one below END, and the slider is moved back
    // to show that value.
    EXPECT_EQ (sample.getStart(), 4999);
    EXPECT_EQ (sample.getEnd(), 5000);
    EXPECT_EQ (c.loopStart.getValue(), 4999);
    EditorRig::move (c.loopEnd, 10);
    EXPECT_EQ (sample.getEnd(), 5000);
    EXPECT_EQ (sample.getStart(), 4999);
    EditorRig::move (c.loopStart, 2000);
    EditorRig::move (c.loopEnd, c.loopEnd.getMaximum()); // past the last sample that plays
    // The top of the END slider reaches past the last sample, so END is held at length - 1.
    EXPECT_EQ (sample.getEnd(), sample.getLength() - 1);

    // The save must raise no warning among those that alerts records.
    EditorRig::click (c.saveButton);
    EXPECT_TRUE (alerts.warnings.isEmpty()) << alerts.warnings.joinIntoString ("\n");

    // The instrument file is read back afresh from the folder, so START 2000 must have reached the
    // file, and its sample must still load.
    LibraryEntry folder (rig.library.folder().getChildFile ("Probe"), true);
    Instrument reread ("Probe.CHT", &folder);
    EXPECT_TRUE (reread.getRefusals().empty()) << cornavox::test::english (reread.getRefusals());
    auto* saved = reread.getSample (reread.indexOfSample ("Hundred"));
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStart(), 2000);
    EXPECT_TRUE (saved->loadAudio()) << saved->getProblem();
}

TEST (SoundEditor, ASaveIntoAnArchiveIsReported)
{
    EditorRig rig;
    RecordedAlerts alerts;
    // The editor follows the preset load once changes are delivered. The save into the archive
    // must then give exactly one warning, naming the instrument file.
    rig.loadPreset ("Packed");
    deliverChanges();
    ASSERT_EQ (rig.text (rig.controls().instrumentName), "Packed Chanter");
    EditorRig::click (rig.controls().saveButton);
    ASSERT_EQ (alerts.warnings.size(), 1);
    EXPECT_TRUE (alerts.texts[0].contains ("Packed.CHT")) << alerts.texts[0];
}

TEST (SoundEditor, APresetLoadRefillsTheListAndNothingNeedsAValidNote)
{
    EditorRig rig;
    auto& c = rig.controls();
    // The third note is chosen first, so loading "Second", which has two notes, must reset the
    // index to 0 rather than keep 2.
    rig.choose (2);
    rig.loadPreset ("Second");
    deliverChanges();
    ASSERT_EQ (c.sampleList.getNumItems(), 2);
    EXPECT_EQ (c.sampleList.getItemText (0), "Short-" + NotationManager::getNoteName (81));
    EXPECT_EQ (rig.editor->getNoteIndex(), 0);
    EXPECT_TRUE (rig.text (c.samplePath).endsWith ("short.wav"));

    // A note the voice lacks, or none: nothing is shown and the buttons do nothing.
    for (int index : { -1, 2, 1000 })
    {
        SCOPED_TRACE (index);
        // -1, 2 (one past the two notes) and 1000 show nothing. The buttons and sliders are then
        // used with no note shown and must not fail.
        rig.editor->selectSample (index);
        EXPECT_EQ (rig.editor->getNoteIndex(), -1);
        EXPECT_EQ (rig.editor->getWaveformView().getCount(), 0);
        for (auto* button : { &c.stopButton, &c.saveButton })
            EditorRig::click (*button);
        EditorRig::move (c.loopStart, 3);
        EditorRig::move (c.pitchSlider, 2.0);
    }

    // The drones have three notes, the chanter two: playing the third plays nothing.
    c.voiceList.setSelectedId (2, juce::sendNotificationSync);
    deliverChanges();
    rig.choose (2);
    ASSERT_EQ (rig.editor->getNoteIndex(), 2);
    ASSERT_FALSE (rig.engine->getChanter().isSounding());
    EditorRig::click (c.playButton);
    EXPECT_FALSE (rig.engine->getChanter().isSounding());
    rig.choose (1);
    EditorRig::click (c.playButton);
    EXPECT_TRUE (rig.engine->getChanter().isSounding());
}

TEST (SoundEditor, EditingWhileTheNotePlaysAllocatesNothingOnTheAudioThread)
{
    EditorRig rig;
    auto& c = rig.controls();
    // The player drives the engine as an audio device would, prepared at the rig's 48 kHz in
    // 256-sample blocks.
    juce::AudioSourcePlayer player;
    player.setSource (rig.engine.get());
    player.prepareToPlay (48000.0, 256);
    EditorRig::click (c.playButton);

    std::atomic<bool> done { false };
    std::atomic<long> allocations { 0 };
    std::atomic<int> blocks { 0 };
    std::atomic<float> loudest { 0.0f };
    std::thread audio (
        [&]
        {
            // One buffer is reused for every block, so the loop itself allocates nothing between
            // callbacks.
            juce::AudioBuffer<float> buffer (2, 256);
            while (!done.load())
            {
                AllocationCounter counter;
                player.audioDeviceIOCallbackWithContext (nullptr, 0, buffer.getArrayOfWritePointers(), 2, 256, {});
                // fetch_add returns the count before this block, so the first block's allocations
                // are left out; every later block must count none.
                if (blocks.fetch_add (1) > 0)
                    allocations += counter.count();
                // Only this thread writes loudest, so a load followed by a store keeps the largest
                // magnitude seen.
                loudest = std::max (loudest.load(), buffer.getMagnitude (0, 256));
                // The sleep paces the blocks so that they interleave with the edits on the test's
                // thread.
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    // Loop points, gain, pitch and markers move while the blocks run; every
    // edit renders the views. The edits go on until forty blocks have run
    // beside them, however fast the edits are (a minute at most).
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    // The edits run at least forty times, and go on until more than forty blocks have run, unless
    // a minute passes first.
    for (int edit = 0; (edit < 40 || blocks.load() <= 40) && juce::Time::getMillisecondCounter() < deadline; ++edit)
    {
        // step cycles through 0..39, so START stays within 1000..1390, END within 18610..19000,
        // and the position reaches at most 3900.
        const int step = edit % 40;
        EditorRig::move (c.loopStart, 1000 + 10 * step);
        EditorRig::move (c.loopEnd, 19000 - 10 * step);
        EditorRig::move (c.gainSlider, 1.0 + 0.01 * step);
        EditorRig::move (c.pitchSlider, 1.0 + 0.001 * (step % 5));
        EditorRig::move (c.positionSlider, 100 * step);
        EditorRig::move (c.secondMarker, 200 + step % 3);
    }
    // The audio thread is stopped and joined before the source is taken away, so no callback runs
    // while the player changes source.
    done = true;
    audio.join();
    player.setSource (nullptr);

    // More than forty blocks must have run, none after the first allocating, and the note must
    // have been heard above 0.01.
    EXPECT_GT (blocks.load(), 40);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_GT (loudest.load(), 0.01f) << "the note played";
}
} // namespace cornavox::test
