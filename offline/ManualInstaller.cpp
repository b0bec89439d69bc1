/*
 * Copies each manual embedded in UserManuals into the library's manuals folder with
 * SafeFileWriter::writeNew. It stops at the first missing resource or failed write. A name is
 * added to installed only when its file was actually written.
 */
#include "offline/ManualInstaller.h"

#include "platform/SafeFileWriter.h"

#include <UserManuals.h>

juce::Result ManualInstaller::install (const juce::File& libraryFolder, juce::StringArray& installed)
{
    const auto folder = libraryFolder.getChildFile ("manuals");
    for (int i = 0; i < UserManuals::namedResourceListSize; ++i)
    {
        const auto* resource = UserManuals::namedResourceList[i];
        // The installed file takes the resource's original file name, not its identifier.
        const juce::String fileName (UserManuals::getNamedResourceOriginalFilename (resource));
        int size = 0;
        const auto* data = UserManuals::getNamedResource (resource, size);
        if (data == nullptr || size <= 0)
            return juce::Result::fail (fileName + " is missing from this build");
        bool written = false;
        if (auto result
            = SafeFileWriter::writeNew (folder.getChildFile (fileName), data, static_cast<size_t> (size), written);
            result.failed())
            return juce::Result::fail (result.getMessage().inEnglish());
        if (written)
            installed.add (fileName);
    }
    return juce::Result::ok();
}
