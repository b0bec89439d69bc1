// The engine's preferences file (local/vorn_prefs.xml) read into a running
// engine over the test library, then written as the program writes it on
// exit: the written file must read back, and a file that could not be read
// must survive as its kept copy.

#include "FuzzSupport.h"
#include "engine/PreferencesFile.h"
#include "engine/VornSource.h"
#include "params/ApplicationModel.h"

using namespace cornavox::fuzz;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto& model = *new ApplicationModel (
        VornSource::applicationCompanions (testLibraryFolder())); // never destroyed, see FuzzSupport
    static auto& engine = *new VornSource (testLibraryFolder()); // never destroyed, see FuzzSupport

    auto& preferences = engine.getPreferences();
    const auto file = preferences.getFile();
    juce::Array<juce::File> copies;
    file.getParentDirectory().findChildFiles (copies, juce::File::findFiles, false, "vorn_prefs.unreadable*");
    for (auto& copy : copies)
        copy.deleteFile();

    file.getParentDirectory().createDirectory();
    writeFile (file, data, size);

    preferences.read();
    const bool unreadable = preferences.getLastError().inEnglish().isNotEmpty();
    require (preferences.write().wasOk(), "the preferences are saved");

    juce::MemoryBlock written;
    require (file.loadFileAsData (written), "the saved preferences exist");
    requireReadable (written, "the saved preferences");

    if (unreadable)
    {
        juce::MemoryBlock kept;
        require (file.getSiblingFile ("vorn_prefs.unreadable.xml").loadFileAsData (kept)
                     && holdsBytes (kept, data, size),
                 "an unreadable preferences file is kept as it was");
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    takeWarnings();
    return 0;
}
