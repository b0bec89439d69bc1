#include "platform/DeviceSettingsFile.h"

#include "OwnMessageBuilders.h"

#include "platform/AppFolders.h"
#include "platform/LibraryLock.h"
#include "platform/SafeFileWriter.h"
#include "platform/Utf8Text.h"
#include "platform/XmlFiles.h"

namespace
{
/** Whether anything stands at file, even a symbolic link to nothing. */
bool standsThere (const juce::File& file)
{
    return file.exists() || file.isSymbolicLink();
}
} // namespace

juce::File DeviceSettingsFile::getFile()
{
    return AppFolders::getLocalFolder().getChildFile ("vorn_audio_midi_conf_V3.xml");
}

juce::File DeviceSettingsFile::getOlderFile()
{
    return AppFolders::getLibraryFolder().getChildFile ("vorn_audio_midi_conf.xml");
}

juce::File DeviceSettingsFile::getFileToRead()
{
    // A link to nothing is the user's file all the same: reported, then kept aside.
    return standsThere (getFile()) ? getFile() : getOlderFile();
}

Message DeviceSettingsFile::problemWith (const juce::XmlElement& settings)
{
    if (!settings.hasTagName ("DEVICESETUP"))
        return Messages::deviceSettingsWrongRoot (settings.getTagName().substring (0, 100));

    // The framework reads a channel set digit by digit, each digit costing as
    // much as all before it: one of a megabyte holds up the start for 20 s.
    for (auto* channels : { "audioDeviceInChans", "audioDeviceOutChans" })
        if (settings.getStringAttribute (channels).length() > maximumChannelDigits)
            return Messages::deviceSettingsTooManyChannels (channels, maximumChannelDigits);
    return {};
}

std::unique_ptr<juce::XmlElement> DeviceSettingsFile::read()
{
    const auto file = getFileToRead();
    lastError = {};
    if (!standsThere (file))
        return nullptr; // a first start

    Message error;
    auto settings = XmlFiles::read (file, error, XmlFiles::settingsMaximumBytes);
    if (settings != nullptr)
    {
        const auto problem = problemWith (*settings);
        if (problem.isEmpty())
            return settings;
        error = Messages::fileProblem (file.getFullPathName(), problem); // as the reader says it
    }
    lastError = error;

    // Only the current file is ever replaced, so only it needs keeping.
    const bool current = file == getFile();
    if (current)
        unreadable.markUnreadable();
    Alerts::showWarning (Messages::deviceSettingsNotReadTitle(),
                         current ? Messages::deviceSettingsNotReadKept (error)
                                 : Messages::deviceSettingsNotRead (error));
    return nullptr;
}

Status DeviceSettingsFile::write (const juce::XmlElement& settings)
{
    const auto place = LibraryLock::placeToWrite (getFile());
    if (!place.has_value())
        return Status::ok();

    auto result = unreadable.keepBeforeReplacing (*place);
    if (result.wasOk())
    {
        // The framework's own rendering with its UTF-8 declaration, ended by one zero byte.
        const auto text = settings.toString();
        const auto bytes = Utf8Text::bytesOf (text);
        result = SafeFileWriter::write (*place, bytes.data(), bytes.size() + 1);
    }

    lastError = result.getMessage();
    writeFailure.report (result, Messages::deviceSettingsNotSavedTitle(),
                         Messages::deviceSettingsNotSaved (result.getMessage()));
    return result;
}
