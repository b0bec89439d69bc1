// preset-save-loop [--library DIR] [--seconds S]: rewrites the user preset list
// of DIR over and over for S seconds (default 10): a preset "Save loop" is saved
// into the first folder, then deleted again, so the list alternates between its
// old content and the old content with that one preset more. Prints "saving"
// when the loop starts. The kill-while-saving test stops it with SIGKILL at
// random moments and checks the file is always one or the other, never broken.
// A DIR that is no folder, and a library folder that a window (or another
// command) holds, are refused.

#include "engine/LibraryCollection.h"
#include "engine/PresetLibrary.h"
#include "offline/OfflineCommand.h"
#include "offline/StoredPresetHost.h"
#include "params/SoundParameterSet.h"
#include "params/VornParameterManager.h"
#include "platform/Alerts.h"

#include <iostream>

namespace
{
/** Says yes to the delete question; warnings end the loop with their text. */
struct YesPresenter final : Alerts::Presenter
{
    void showWarning (const Message& title, const Message& text) override
    {
        warning = title.inEnglish() + ": " + text.inEnglish();
    }
    bool askOkCancel (const Message&, const Message&, const Message&, const Message&) override { return true; }

    juce::String warning;
};

int saveLoop (const offline::Arguments& args)
{
    const auto seconds = args.number ("--seconds", 10.0, 0.0, 3600.0, "seconds");
    const auto folder = offline::libraryFolder ("preset-save-loop", args.file ("--library"));

    // The loop writes the whole user list from what it read at its start.
    const auto lock = offline::holdLibrary ("preset-save-loop", folder);
    if (lock == nullptr)
        return 1;

    YesPresenter presenter;
    Alerts::setPresenter (&presenter);

    auto parameters = VornParameterManager::createWith (buildSoundParameters);
    StoredPresetHost host (*parameters);
    PresetLibrary library (host, *parameters, folder);
    host.attach (library);
    library.loadPresetLists (LibraryCollection (folder));
    library.rebuildPresetParameters();

    int result = 0;
    if (library.getPresetCount (0) == 0)
    {
        result = offline::fail ("the first preset folder is empty");
    }
    else
    {
        std::cout << "saving" << std::endl;
        auto first = PresetLibrary::idOf (0, 0);
        auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
        while (juce::Time::getMillisecondCounterHiRes() < end && presenter.warning.isEmpty())
        {
            host.loadPresetById (first);
            library.savePresetAs ("Save loop", 0, library.getFolder (0)->getName(), false, true, false);
            library.deletePreset (false);
        }
        if (presenter.warning.isNotEmpty())
            result = offline::fail (presenter.warning);
    }

    Alerts::setPresenter (nullptr);
    return result;
}

const OfflineCommand::Registration presetSaveLoopRegistration {
    { "preset-save-loop",
      "",
      { { "--library", "DIR" }, { "--seconds", "S" } },
      "saves and deletes a preset in the user list of DIR over and over for S seconds (default 10, up to "
      "3600), for the kill-while-saving test",
      saveLoop }
};
} // namespace
