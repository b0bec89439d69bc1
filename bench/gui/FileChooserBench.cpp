// The file chooser in a folder of 5,000 files: how long until it shows (made,
// laid over a screen and painted once) and until its list holds every file
// (the browser lists folders on its own thread).

#include "ui/VornFileBrowser.h"
#include "ui/VornFileChooserDialogBox.h"

#include "InterfaceModel.h"

#include <benchmark/benchmark.h>

namespace
{
struct CrowdedFolder
{
    explicit CrowdedFolder (int files)
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("cornavox-bench-files", "", false);
        folder.createDirectory();
        for (int i = 0; i < files; ++i)
            folder.getChildFile ("take " + juce::String (i).paddedLeft ('0', 5) + ".PST").create();
    }
    ~CrowdedFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

/** A save dialog on folder, as a screen runs it, shown and painted. */
struct ShownDialog
{
    explicit ShownDialog (const juce::File& folder)
        : browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles, folder, &filter,
                   nullptr)
        , box ("Preset export", "Please enter the file name", browser, true, ".PST")
    {
        screen.setBounds (0, 0, 1024, 498);
        screen.addAndMakeVisible (box);
        box.setBounds (screen.getLocalBounds());
        picture = screen.createComponentSnapshot (screen.getLocalBounds(), true, 1.0f);
    }

    bool listed() const { return !browser.isListing(); }

    juce::WildcardFileFilter filter { "*.PST", "*.*", "Vn Preset files" };
    VornFileBrowser browser;
    juce::Component screen;
    VornFileChooserDialogBox box;
    juce::Image picture;
};

void FileChooserShows (benchmark::State& state)
{
    bench::InterfaceModel model;
    CrowdedFolder crowd (static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        ShownDialog dialog (crowd.folder);
        benchmark::DoNotOptimize (dialog.picture.getPixelAt (512, 249));
        state.PauseTiming();
        while (!dialog.listed()) // let the thread finish before the dialog goes
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        state.ResumeTiming();
    }
}
BENCHMARK (FileChooserShows)->Arg (5000)->Unit (benchmark::kMillisecond);

void FileChooserListsEveryFile (benchmark::State& state)
{
    bench::InterfaceModel model;
    CrowdedFolder crowd (static_cast<int> (state.range (0)));
    int listedFiles = 0;
    for (auto _ : state)
    {
        ShownDialog dialog (crowd.folder);
        while (!dialog.listed())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        listedFiles = dialog.browser.getListing().getNumEntries();
    }
    if (listedFiles != state.range (0))
        state.SkipWithError ("the list did not hold every file");
}
BENCHMARK (FileChooserListsEveryFile)->Arg (5000)->Unit (benchmark::kMillisecond);
} // namespace
