// A ".VNL" library archive, as the engine reads one: its listing, every
// instrument with its samples' audio, and its preset lists merged as factory
// lists. Any bytes give a library (perhaps an empty one), never a crash.

#include "FuzzSupport.h"
#include "engine/Instrument.h"
#include "engine/LibraryCollection.h"
#include "engine/PresetLibrary.h"
#include "params/ApplicationModel.h"
#include "params/VornParameterManager.h"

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
    static const auto folder = scratchFolder ("zip");

    LibraryCollection libraries (folder);
    auto& library = libraries.append (std::make_unique<LibraryEntry> (data, size));

    for (auto kind : { LibraryEntry::FileKind::chanter, LibraryEntry::FileKind::drone, LibraryEntry::FileKind::effect })
    {
        for (auto& name : library.getNames (kind))
        {
            require (LibraryEntry::isSafeName (name), "listed names are safe");
            Instrument instrument (name, &library);
            for (int i = 0; i < instrument.getNumSamples(); ++i)
            {
                instrument.getSample (i)->acquireAudio();
                instrument.getSample (i)->releaseAudio();
            }
        }
    }

    // The entries' names as bytes, read again for a warning naming them.
    juce::MemoryInputStream again (data, size, false);
    const auto names = LibraryEntry::readEntryNameBytes (again);
    require (names.size() <= 0xffff, "no more names than an end record can count");
    for (auto& name : names)
        require (name.size() <= 0xffff, "no name longer than a record can hold");

    PresetHostStub host;
    PresetLibrary presets (host, parameters, folder);
    host.library = &presets;
    presets.loadPresetLists (libraries);
    presets.rebuildPresetParameters();
    takeWarnings();
    return 0;
}
