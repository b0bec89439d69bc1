#pragma once

#include "platform/Alerts.h"
#include "platform/UnreadableFileKeeper.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The device settings: the framework's device setup document (root
    DEVICESETUP, with the audio device type and names, rate, buffer size,
    channel sets, the enabled MIDI inputs and the default MIDI output), kept in
    <library>/local/vorn_audio_midi_conf_V3.xml; the older
    <library>/vorn_audio_midi_conf.xml is read while that file is missing.

    Read as the configuration and the preferences are: only a regular file, at
    most XmlFiles::settingsMaximumBytes, through the checked XML reader
    (nesting depth, encoding, well-formedness). A document that is not device
    settings, or whose channel sets are longer than any device has channels, is
    refused too. A file that cannot be read is reported ("Device settings not
    read"); the current file is copied aside as
    vorn_audio_midi_conf_V3.unreadable.xml before it is first replaced (the
    older one is never replaced).

    Written as the framework renders the element, with its UTF-8 declaration
    and one zero byte after the text, through SafeFileWriter: a failed write
    keeps the old file and is reported ("Device settings not saved") once,
    until a write succeeds again.
*/
class DeviceSettingsFile
{
public:
    /** Channel sets are written one binary digit a channel; longer ones are refused. */
    static constexpr int maximumChannelDigits = 4096;

    /** ANY: <library>/local/vorn_audio_midi_conf_V3.xml */
    static juce::File getFile();
    /** ANY: <library>/vorn_audio_midi_conf.xml */
    static juce::File getOlderFile();
    /** ANY: the file read now: getFile() when anything stands there, else getOlderFile(). */
    static juce::File getFileToRead();

    /** Why a document read from the file cannot be the device settings, or no message. */
    static Message problemWith (const juce::XmlElement& settings);

    /** CT: the settings read from getFileToRead(), or nullptr when there is no
        file or it cannot be read (reported; see above). */
    std::unique_ptr<juce::XmlElement> read();

    /** CT: replaces getFile() with settings (see above); nothing where
        LibraryLock::mayWrite says no. */
    Status write (const juce::XmlElement& settings);

    /** CT: why the last read or write failed; no message after a success. */
    const Message& getLastError() const noexcept { return lastError; }

private:
    UnreadableFileKeeper unreadable { "vorn_audio_midi_conf_V3.unreadable.xml" };
    Alerts::RepeatedFailure writeFailure;
    Message lastError;
};
