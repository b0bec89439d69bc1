#pragma once

#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** "vorn_config.xml" in the library folder: the application-wide preferences
    between runs (notation, automatic drones, output routing, touch-screen
    mode, first-run state, hint counter), the interface language and the
    sections that other parts plug in (the MIDI settings).

    Written whole through a temporary file, so a failed write keeps the old
    file; a save asked for off the message thread (an owner called on the audio
    thread) is deferred to the message thread, and several such requests give
    one write. Read once at start-up; reading never writes. A file that exists
    but cannot be read is copied aside before it is first replaced, so nothing
    the user saved is lost.
*/
class ConfigFile
{
public:
    /** A child element of the configuration that another part writes and reads. */
    struct Section
    {
        juce::String tag; ///< e.g. "MIDI"
        std::function<void (juce::XmlElement& configuration)> write; ///< appends its element
        std::function<void (const juce::XmlElement& element)> read; ///< applies its element
    };

    /** ANY: the file's location. */
    static juce::File getFile();

    /** CT: adds a section, or replaces the one with the same tag. Sections are
        written in the order they were added, before LANGUAGE, and read after
        the root's attributes; the first child with the tag (any letter case) is read. */
    static void addSection (Section section);
    /** CT */
    static void removeSection (const juce::String& tag);

    /** CT: forgets every section. The application model calls it once its
        last write is done, so sections live as long as the model that they
        belong to and are still written by its final save. */
    static void removeAllSections();

    /** ANY: on the message thread writes at once; elsewhere asks the message
        thread to write soon. Nothing happens while the application-wide
        parameters do not exist. A failure keeps the old file, is kept in
        getLastError and is shown ("Configuration not saved") once, until a
        write succeeds again. Nothing is written where LibraryLock::mayWrite
        says no. */
    static void save();

    /** ANY: with readOnly, nothing is written (tools that play the user's
        setup but must not change it). Off at start. */
    static void setReadOnly (bool readOnly) noexcept;
    static bool isReadOnly() noexcept;

    /** CT: applies the file quietly (no owner is called, so nothing is written
        back): LANGUAGE, touchScreen, notation, audioChannelSplit, droneOnOff,
        hint_number, version, then the sections. A missing, unreadable or
        malformed file leaves every value as it is. */
    static void load();

    /** CT: the configuration element as it would be written now, or nullptr
        while the application-wide parameters do not exist. */
    static std::unique_ptr<juce::XmlElement> createConfiguration();

    /** CT: why the last write or read failed; no message after a success. */
    static Message getLastError();

    /** OFF: the shared parameter model starts and stops deferred saves. */
    static void startDeferredSaves();
    static void stopDeferredSaves();
};
