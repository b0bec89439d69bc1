// The developer tools' redraws: the calibration graph as its 100 ms timer
// repaints it with full histories, and the sound editor's edits on a 5 s
// sample at 48 kHz (an edit that analyses and redraws; a loop edit that also
// renders the whole note again).

#include "BenchSupport.h"
#include "engine/VornSource.h"
#include "midi/KorvelControl.h"
#include "params/ApplicationModel.h"
#include "params/VornBoolParameter.h"
#include "params/VornParameterManager.h"
#include "screens/KorvelControlPanel.h"
#include "tools/devtools/MergerComponent.h"
#include "ui/VornLookAndFeel.h"

#include <benchmark/benchmark.h>

namespace
{
// The rig prepares the engine at 48000 too, so the sample's rate and the engine's agree.
constexpr double editorRate = 48000.0;
// 5 s at 48 kHz: 240000 frames.
constexpr int editorLength = 5 * 48000;

/** A library whose chanter plays one 5 s sample at 48 kHz, looped over nearly all of it. */
void writeEditorLibrary (const juce::File& folder)
{
    LibraryWriter writer;
    juce::AudioBuffer<float> audio (1, editorLength);
    // A 441 Hz tone at 0.4 plus its third harmonic (1323 = 3 × 441) at 0.1, so no sample exceeds
    // 0.5 in size.
    for (int i = 0; i < editorLength; ++i)
        audio.setSample (0, i,
                         static_cast<float> (0.4 * std::sin (6.283185307179586 * 441.0 * i / editorRate)
                                             + 0.1 * std::sin (6.283185307179586 * 1323.0 * i / editorRate)));
    writer.addAudio ("long.wav", audio, editorRate, { 16 });
    InstrumentSample::Settings s;
    s.name = "Long";
    s.file = "long.wav";
    s.note = 69;
    s.frequency = 441.0f;
    // The loop runs from 1000 to 239000, leaving 1000 frames at each end: 238000 frames, nearly
    // all of the sample.
    s.start = 1000;
    s.end = editorLength - 1000;
    s.cross = 400;
    // The markers lie 109 frames apart, about one period of 441 Hz at 48 kHz (48000 / 441 ≈ 108.8
    // frames).
    s.firstMarker = 2000;
    s.secondMarker = 2109;
    s.searchMax = true;
    // The same sample settings serve both the .CHT and the .DRO instrument.
    writer.addXml ("Long.CHT", *Instrument::createDocument ("Long", 70, { s }));
    writer.addXml ("Long.DRO", *Instrument::createDocument ("LongDrones", 70, { s }));

    juce::XmlElement list ("VORN_PRESET_LIST");
    list.setAttribute ("NAME", "Bench");
    auto* preset = list.createNewChildElement ("PRESET");
    preset->setAttribute ("VERSION", 3);
    preset->setAttribute ("NAME", "Long");
    preset->addChildElement (bench::BagpipeLibrary::voice (true, "Long", { s }).release());
    // The second voice lists the sample twice, so it plays two copies of the one sample.
    preset->addChildElement (bench::BagpipeLibrary::voice (false, "LongDrones", { s, s }).release());
    writer.addXml ("Bench.PST", list);
    writer.writeToFolder (folder);
}

/** The model, the look-and-feel and the engine over a library, prepared as a device would. */
struct ToolRig
{
    // The library is written before the model and the engine are made, since both are built over
    // that folder.
    explicit ToolRig (const std::function<void (const juce::File&)>& writeLibrary)
    {
        library = home.folder.getChildFile ("Cornavox/Library");
        writeLibrary (library);
        model = std::make_unique<ApplicationModel> (VornSource::applicationCompanions (library));
        VornLookAndFeel::acquire();
        juce::LookAndFeel::setDefaultLookAndFeel (VornLookAndFeel::getInstance());
        engine = std::make_unique<VornSource> (library);
        engine->prepareToPlay (256, 48000.0);
    }

    // Tears down in the reverse of the constructor's order: the engine is released and destroyed
    // first, and the default look-and-feel is set back to null before VornLookAndFeel::release.
    ~ToolRig()
    {
        engine->releaseResources();
        engine.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        VornLookAndFeel::release();
        model.reset();
    }

    // Runs the message loop for up to 20 ms, so that messages posted by the setup or by parameter
    // changes are handled before painting or timing.
    static void deliver() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    // Declared first, so it is built before and destroyed after the model and the engine, which
    // use the folder it holds.
    bench::BenchHome home;
    juce::File library;
    std::unique_ptr<ApplicationModel> model;
    std::unique_ptr<VornSource> engine;
};

/** Paints what a repaint of area redraws. */
void repaintArea (juce::Component& component, juce::Image& image, juce::Rectangle<int> area)
{
    juce::Graphics g (image);
    // Only area is painted, as a repaint of that area would draw it.
    g.reduceClipRegion (area);
    // The whole component and its children paint, with the component's own alpha ignored.
    component.paintEntireComponent (g, true);
}

void calibrationGraph (benchmark::State& state)
{
    ToolRig rig ([] (const juce::File& folder) { bench::BagpipeLibrary().writeTo (folder); });
    auto& manager = rig.engine->getParameters();
    KorvelControlPanel panel (manager, *rig.engine);
    manager.requireParameter<VornBoolParameter> ("SENSOR_CALIBRATION_ON").setValue (true, false);
    // Arg(1) times the slow calibration and Arg(0) the fast one.
    manager.requireParameter<VornBoolParameter> ("SENSOR_CALIBRATION_SLOW").setValue (state.range (0) != 0, false);
    ToolRig::deliver();

    // Full histories: a wandering level and a second reading, as the device reports them.
    juce::MidiBuffer block;
    for (int i = 0; i < 5000; ++i)
    {
        // level stays within 512 ± 400 (112..912), and second cycles through 0..1023; both fit in
        // 10 bits.
        const int level = 512 + static_cast<int> (400.0 * std::sin (i * 0.013)), second = (i * 37) % 1024;
        block.clear();
        // Each value travels as two 7-bit controllers, high part first: for example, level 900
        // gives 7 on controller 107 and 4 on controller 108 (7 × 128 + 4 = 900).
        block.addEvent (juce::MidiMessage::controllerEvent (1, 107, level / 128), 0);
        block.addEvent (juce::MidiMessage::controllerEvent (1, 108, level % 128), 0);
        block.addEvent (juce::MidiMessage::controllerEvent (1, 109, second / 128), 0);
        block.addEvent (juce::MidiMessage::controllerEvent (1, 110, second % 128), 0);
        // 5000 blocks are fed in, so the histories are filled before anything is timed.
        rig.engine->getKorvelControl().processMidiBlock (block, 0.001f);
    }
    ToolRig::deliver();

    // A cleared image the size of the panel, reused by every iteration.
    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    for (auto _ : state)
    {
        // Only the graph's area is redrawn, as the 100 ms timer asks.
        repaintArea (panel, image, KorvelControlPanel::graphArea());
        benchmark::DoNotOptimize (image.getPixelData());
    }
    // The label records how many values the level history actually holds, next to the speed that
    // was used.
    state.SetLabel (std::to_string (rig.engine->getKorvelControl().getLevelHistory().size()) + " values, "
                    + (state.range (0) != 0 ? "slow" : "fast"));
}

/** One edit of the sound editor, then the repaint of the whole editor. */
void soundEditorEdit (benchmark::State& state)
{
    ToolRig rig (writeEditorLibrary);
    MergerComponent editor (*rig.engine);
    ToolRig::deliver();
    auto& c = editor.getControls();
    juce::Slider* sliders[] = { &c.firstMarker, &c.positionSlider, &c.loopStart };
    // The argument chooses the slider: 0 is the marker, 1 the position and 2 the loop start,
    // matching names below and DenseRange(0, 2).
    auto& slider = *sliders[state.range (0)];
    const double base = slider.getValue();

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    int step = 0;
    for (auto _ : state)
    {
        // The value alternates between base + 100 (odd steps) and base (even steps), so every
        // iteration is a real change. The synchronous notification runs the edit's listeners
        // inside the timed loop.
        slider.setValue (base + (++step % 2) * 100, juce::sendNotificationSync);
        // The whole editor is repainted after each edit.
        repaintArea (editor, image, editor.getLocalBounds());
        benchmark::DoNotOptimize (image.getPixelData());
    }
    const char* names[] = { "marker", "position", "loop start (whole note rendered)" };
    state.SetLabel (names[state.range (0)]);
}
} // namespace

BENCHMARK (calibrationGraph)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
BENCHMARK (soundEditorEdit)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
