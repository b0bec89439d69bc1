/*
 * Copies the embedded what's-new pages and their style sheet into libraryFolder/local, one file at
 * a time. It stops at the first resource missing from the build or the first failed write, and
 * returns that reason. SafeFileWriter::writeNew reports through written whether it actually wrote,
 * and only then is a line printed.
 */
#include "offline/WhatsNewPages.h"

#include "offline/OfflineCommand.h"
#include "platform/SafeFileWriter.h"

#include <CoreResources.h>

#include <iostream>

juce::Result installWhatsNewPages (const juce::File& libraryFolder)
{
    auto local = libraryFolder.getChildFile ("local");
    for (auto* name : { "evolutions_en.html", "evolutions_fr.html", "evolutions.css" })
    {
        int size = 0;
        // Resource names have dots replaced by underscores, so "evolutions.css" is looked up as
        // "evolutions_css".
        const auto resource = juce::String (name).replaceCharacter ('.', '_');
        const char* data = CoreResources::getNamedResource (resource.toRawUTF8(), size);
        if (data == nullptr || size <= 0)
            return juce::Result::fail (juce::String (name) + " is missing from this build");
        const auto page = local.getChildFile (name);
        bool written = false;
        if (auto result = SafeFileWriter::writeNew (page, data, static_cast<size_t> (size), written); result.failed())
            return juce::Result::fail (result.getMessage().inEnglish());
        if (written)
            std::cout << "  what's-new page " << offline::shown (page) << std::endl;
    }
    return juce::Result::ok();
}
