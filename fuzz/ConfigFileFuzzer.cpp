// "vorn_config.xml" read at start-up, with the MIDI section plugged in as the
// application plugs it: any file leaves the file as it was, and the
// configuration then written reads back.

#include "FuzzSupport.h"
#include "engine/VornSource.h"
#include "params/ApplicationModel.h"
#include "params/ConfigFile.h"
#include "platform/XmlFiles.h"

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

    const auto file = ConfigFile::getFile();
    file.getParentDirectory().createDirectory();
    writeFile (file, data, size);

    ConfigFile::load();
    takeWarnings();

    juce::MemoryBlock after;
    require (file.loadFileAsData (after) && holdsBytes (after, data, size), "reading leaves the file alone");

    auto configuration = ConfigFile::createConfiguration();
    require (configuration != nullptr, "the model makes a configuration");
    requireReadable (XmlFiles::toDocumentBytes (*configuration), "the configuration written after a read");
    return 0;
}
