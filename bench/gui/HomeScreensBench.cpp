// The home screen and the preset chooser: the home screen's full snapshot with
// an 880 x 540 preset picture, and the chooser's opening and narrowing on a
// generated list of 1,000 presets in 10 folders.

#include "FrameRig.h"
#include "engine/PresetLibrary.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "screens/PresetChooserPanel.h"
#include "screens/SimpleMainPanel.h"

#include <benchmark/benchmark.h>

namespace
{
// There are 10 folders of 100 presets each, 1,000 presets in all. presetChooserNarrow also cycles
// its row over generatedFolders.
constexpr int generatedFolders = 10, presetsPerFolder = 100;

/** A user preset list of 1,000 presets in 10 folders, beside the bench library's own. */
void writeGeneratedPresets (const juce::File& library)
{
    // The root list is named Generated. Each folder becomes a LIST_GROUP holding its PRESET
    // children.
    juce::XmlElement list ("VORN_PRESET_LIST");
    list.setAttribute ("NAME", "Generated");
    for (int f = 0; f < generatedFolders; ++f)
    {
        auto* group = list.createNewChildElement ("LIST_GROUP");
        group->setAttribute ("NAME", "Folder " + juce::String (f));
        for (int p = 0; p < presetsPerFolder; ++p)
        {
            auto* preset = group->createNewChildElement ("PRESET");
            preset->setAttribute ("VERSION", 3);
            // Names join folder and index, for example "Preset 3.41" for f = 3 and p = 41, so no
            // two presets share a name.
            preset->setAttribute ("NAME", "Preset " + juce::String (f) + "." + juce::String (p));
        }
    }
    // The list is written as Generated/Generated.PST inside the library folder handed in by the
    // rig.
    auto folder = library.getChildFile ("Generated");
    folder.createDirectory();
    list.writeTo (folder.getChildFile ("Generated.PST"));
}

/** An 880 x 540 picture of soft colour bands, as the home screen's preset picture. */
void writePicture (const juce::File& file)
{
    // The image is cleared on creation, so the area outside the ellipse stays transparent.
    juce::Image image (juce::Image::ARGB, 880, 540, true);
    {
        // The Graphics lives in its own block, so drawing ends before the image is encoded below.
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colours::darkgreen, 0, 0, juce::Colours::navy, 880, 540, false));
        g.fillEllipse (40.0f, 40.0f, 800.0f, 460.0f);
    }
    // The parent folder is created first, so the stream has a folder to open its file in.
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

struct ScreensRig : bench::FrameRig
{
    // The lambda runs inside FrameRig's constructor, after the bench library is written and before
    // the engine reads it. The picture is written in both cases; only the preset list depends on
    // manyPresets.
    explicit ScreensRig (bool manyPresets)
        : FrameRig (
            [manyPresets] (const juce::File& library)
            {
                if (manyPresets)
                    writeGeneratedPresets (library);
                writePicture (library.getChildFile ("bagpipe_img/ghb.png"));
            })
    {
    }

    // A reference dynamic_cast throws std::bad_cast if the frame's chooser is another type.
    PresetChooserPanel& chooser() const { return dynamic_cast<PresetChooserPanel&> (frame->getPresetChooser()); }
    VornStringEnumParameter& list (const char* key) const
    {
        return engine->getParameters().requireParameter<VornStringEnumParameter> (key);
    }
    /** Delivers the lists' change messages to the chooser's tabs at once. */
    void deliverListChanges() const
    {
        // The folder list is delivered before the preset list.
        list ("PRESET_FOLDER_CHOOSER_LIST").dispatchPendingMessages();
        list ("PRESET_CHOOSER_LIST").dispatchPendingMessages();
    }
};

void homeScreenSnapshot (benchmark::State& state)
{
    ScreensRig rig (false);
    auto& home = rig.frame->getScreenComponent (VnMainFrame::homeScreen);
    // Without a valid picture, the run is reported as an error instead of timing a screen without
    // one.
    if (!dynamic_cast<SimpleMainPanel&> (home).getPicture().isValid())
        state.SkipWithError ("no preset picture");
    for (auto _ : state)
    {
        auto image = home.createComponentSnapshot (home.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

void presetChooserShow (benchmark::State& state)
{
    ScreensRig rig (true);
    auto& chooser = rig.chooser();
    for (auto _ : state)
    {
        // The timed part is showing the chooser, delivering the list changes and one snapshot.
        // Cancelling and its deliveries run with timing paused, so each iteration starts from a
        // closed chooser.
        rig.frame->showPresetChooser (0);
        rig.deliverListChanges();
        auto image = chooser.createComponentSnapshot (chooser.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image.getPixelData());

        state.PauseTiming();
        chooser.buttonClicked (&chooser.getCancelButton());
        rig.deliverListChanges();
        state.ResumeTiming();
    }
    // This counter reports how many presets the chooser list held after the last cancel.
    state.counters["presets"] = rig.list ("PRESET_CHOOSER_LIST").getNumItems();
}

void presetChooserNarrow (benchmark::State& state)
{
    ScreensRig rig (true);
    auto& chooser = rig.chooser();
    rig.frame->showPresetChooser (0);
    rig.deliverListChanges();
    auto& folders = chooser.getFolderTab().getListBox();
    int row = 0;
    for (auto _ : state)
    {
        // Rows go 1, 2 … 9, 0, 1 …, so each iteration selects a different folder row than the one
        // before.
        row = (row + 1) % generatedFolders;
        folders.selectRow (row);
        rig.deliverListChanges();
        auto image = chooser.createComponentSnapshot (chooser.getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    // This counter reports how many presets the last folder selection left in the list.
    state.counters["offered"] = rig.list ("PRESET_CHOOSER_LIST").getNumItems();
}
} // namespace

BENCHMARK (homeScreenSnapshot)->Unit (benchmark::kMillisecond);
BENCHMARK (presetChooserShow)->Unit (benchmark::kMillisecond);
BENCHMARK (presetChooserNarrow)->Unit (benchmark::kMillisecond);
