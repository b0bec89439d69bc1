// Preset lists (".PST") as start-up reads them: the input is the user list
// "vorn_preset.PST" of the library folder and, after the separator, a factory
// list in a library archive (the same bytes when there is no separator), so
// that user and factory folders of the same names merge. Then the lists are
// published and the user list is written: it must read back, and a user list
// that could not be read must survive as its kept copy.

#include "FuzzSupport.h"
#include "engine/LibraryCollection.h"
#include "engine/PresetLibrary.h"
#include "params/ApplicationModel.h"
#include "params/VornParameterManager.h"
#include "params/VornStringParameter.h"

using namespace cornavox::fuzz;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto& model = *new ApplicationModel(); // never destroyed, see FuzzSupport
    static auto& parameters = *new VornParameterManager (false); // never destroyed, see FuzzSupport

    auto [user, factory] = split (data, size, "--FACTORY--");
    if (factory.isEmpty())
        factory.append (user.getData(), user.getSize());

    const auto folder = scratchFolder ("presets");
    const auto userList = folder.getChildFile ("vorn_preset.PST");
    writeFile (userList, user.getData(), user.getSize());
    const auto archive = archiveOf ({ { "factory/F.PST", &factory } });

    LibraryCollection libraries (folder);
    libraries.append (std::make_unique<LibraryEntry> (archive.getData(), archive.getSize()));

    PresetHostStub host;
    PresetLibrary library (host, parameters, folder);
    host.library = &library;
    library.loadPresetLists (libraries);
    library.rebuildPresetParameters();

    for (int f = 0; f < library.getNumFolders(); ++f)
    {
        require (library.getPresetCount (f) <= PresetLibrary::maxPresetsPerFolder, "a folder lists at most 999");
        for (int p = 0; p < library.getPresetCount (f); ++p)
            require (library.getPreset (PresetLibrary::idOf (f, p)) != nullptr, "every listed id names a preset");
    }
    library.selectNextPreset();
    library.selectPreviousPreset();

    const bool userListUnreadable
        = std::any_of (library.getLoadProblems().begin(), library.getLoadProblems().end(),
                       [] (const Message& problem) { return problem.inEnglish().contains ("vorn_preset.PST"); });
    require (library.savePresetLists().wasOk(), "the user list is saved");

    juce::MemoryBlock written;
    require (userList.loadFileAsData (written), "the saved user list exists");
    requireReadable (written, "the saved user list");

    if (userListUnreadable)
    {
        juce::MemoryBlock kept;
        require (folder.getChildFile ("vorn_preset.PST.unreadable").loadFileAsData (kept)
                     && holdsBytes (kept, user.getData(), user.getSize()),
                 "an unreadable user list is kept as it was");
    }
    takeWarnings();
    return 0;
}
