// presets [--library DIR]: the preset folders as the engine reads them from the
// libraries under DIR (default: the library folder), in folder order: one line
// per folder ("ID<tab>folder<tab>NAME<tab>factory|user") followed by one line per
// listed preset ("ID<tab>preset<tab>NAME<tab>MARKS", marks "factory",
// "read-only" or "-"). Lists that cannot be read are named on the standard error,
// each once; a DIR that is no folder is refused (exit 1).

#include "engine/LibraryCollection.h"
#include "engine/PresetLibrary.h"
#include "offline/OfflineCommand.h"
#include "offline/StoredPresetHost.h"
#include "params/SoundParameterSet.h"
#include "params/VornParameterManager.h"

#include <iostream>

namespace
{
int listPresets (const offline::Arguments& args)
{
    const auto folder = offline::libraryFolder ("presets", args.file ("--library"));

    auto parameters = VornParameterManager::createWith (buildSoundParameters);
    StoredPresetHost host (*parameters);
    PresetLibrary library (host, *parameters, folder);
    host.attach (library);

    // Each list that cannot be read is named once, here, rather than also in
    // the warning a window shows for it.
    LibraryCollection libraries (folder);
    library.loadPresetLists (libraries, PresetLibrary::ListWarnings::keptOnly);
    for (auto& problem : library.getLoadProblems())
        std::cerr << "unreadable preset list: " << problem << "\n";

    for (int f = 0; f < library.getNumFolders(); ++f)
    {
        auto& group = *library.getFolder (f);
        std::cout << PresetLibrary::idOf (f, -1) << "\tfolder\t" << offline::shown (group.getName()) << "\t"
                  << (group.isFactory() ? "factory" : "user") << "\n";
        for (int p = 0; p < library.getPresetCount (f); ++p)
        {
            auto id = PresetLibrary::idOf (f, p);
            juce::StringArray marks;
            if (library.isFactoryPreset (id))
                marks.add ("factory");
            if (library.isPresetReadOnly (id))
                marks.add ("read-only");
            std::cout << id << "\tpreset\t" << offline::shown (library.getPresetName (id)) << "\t"
                      << (marks.isEmpty() ? juce::String ("-") : marks.joinIntoString (",")) << "\n";
        }
    }
    std::cout.flush();
    return 0;
}

const OfflineCommand::Registration presetsRegistration {
    { "presets",
      "",
      { { "--library", "DIR" } },
      "lists the preset folders and presets of the libraries in DIR (default: the library folder) with their ids "
      "(tab-separated)",
      listPresets }
};
} // namespace
