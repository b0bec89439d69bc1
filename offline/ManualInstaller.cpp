#include "offline/ManualInstaller.h"

#include "platform/SafeFileWriter.h"

#include <UserManuals.h>

juce::Result ManualInstaller::install (const juce::File& libraryFolder, juce::StringArray& installed)
{
    const auto folder = libraryFolder.getChildFile ("manuals");
    if (!folder.isDirectory() && folder.createDirectory().failed())
        return juce::Result::fail ("cannot create " + folder.getFullPathName());

    for (int i = 0; i < UserManuals::namedResourceListSize; ++i)
    {
        const auto* resource = UserManuals::namedResourceList[i];
        const juce::String fileName (UserManuals::getNamedResourceOriginalFilename (resource));
        const auto target = folder.getChildFile (fileName);
        // exists() is false for a dangling link, which still must not be followed.
        if (target.exists() || target.isSymbolicLink())
            continue;
        int size = 0;
        const auto* data = UserManuals::getNamedResource (resource, size);
        if (data == nullptr || size <= 0)
            return juce::Result::fail (fileName + " is missing from this build");
        if (auto written = SafeFileWriter::write (target, data, static_cast<size_t> (size)); written.failed())
            return written;
        installed.add (fileName);
    }
    return juce::Result::ok();
}
