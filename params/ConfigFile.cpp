/*
 * Keeps the application-wide preferences in vorn_config.xml. createConfiguration builds the root
 * element from the global parameters, the plugged-in sections and the translation's element.
 * writeNow writes that element unless writing is disabled or LibraryLock offers no place, and it
 * first copies aside a file that was marked unreadable. save writes at once on the message thread,
 * or when no MessageManager exists; on any other thread it only flags the deferred work, whose
 * callback calls save. load reads the file once, applies the root's attributes and then the
 * sections, and records and shows any read failure.
 */
#include "params/ConfigFile.h"

#include "OwnMessageBuilders.h"

#include "params/NotationManager.h"
#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornEnumParameter.h"
#include "params/VornParameterManager.h"
#include "platform/Alerts.h"
#include "platform/AppFolders.h"
#include "platform/DeferredWork.h"
#include "platform/LibraryLock.h"
#include "platform/MessageThread.h"
#include "platform/UnreadableFileKeeper.h"
#include "platform/XmlFiles.h"

#include <juce_events/juce_events.h>

#include <charconv>
#include <vector>

namespace
{
/** Every write records this; a file with a greater version has seen its first run. */
constexpr int currentVersion = 3;

/** Saves asked for off the message thread (the audio thread above all), written there. */
std::atomic<DeferredWork*> deferredSave { nullptr };
// The bit that save passes to DeferredWork::request and DeferredWork::withdraw.
constexpr unsigned saveAsked = 1;
// Kept in the order added. addSection replaces a section in place, so a replaced section keeps its
// earlier position.
std::vector<ConfigFile::Section> sections;
Message lastError;
std::atomic<bool> writingDisabled { false };

/** An existing file that could not be read is copied aside before the first write. */
UnreadableFileKeeper unreadableFile ("vorn_config.unreadable.xml");
Alerts::RepeatedFailure writeFailure;

int boolAttribute (const char* key)
{
    auto* parameter = VornParameterManager::findGlobalParameter<VornBoolParameter> (key);
    // A missing parameter is written as 0, the same as false.
    return parameter != nullptr && parameter->getValue() ? 1 : 0;
}

int selectedIndex (const char* key)
{
    auto* parameter = VornParameterManager::findGlobalParameter<VornEnumParameter> (key);
    // The value is stored as the selected id minus one: id 1 is written as 0, and a missing
    // parameter gives -1 - 1 = -2.
    return (parameter != nullptr ? parameter->getSelectedId() : -1) - 1;
}

/** Up to 20 significant digits; a whole number without a fraction part. */
juce::String decimalText (double number)
{
    char buffer[64];
    auto result = std::to_chars (buffer, buffer + sizeof (buffer), number, std::chars_format::general, 20);
    // The length is taken from result.ptr because to_chars writes no terminating null.
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

/** An id from a stored index (id - 1), with no id for an index that cannot be one. */
int idFromIndex (int index)
{
    // Guards the +1 against overflow: 0 gives 1 and 2 gives 3, but INT_MAX gives -1 instead of
    // wrapping.
    return index < std::numeric_limits<int>::max() ? index + 1 : -1;
}

void writeNow()
{
    // In read-only mode it returns before building anything, so neither the file nor lastError
    // changes.
    if (writingDisabled.load())
        return;

    auto configuration = ConfigFile::createConfiguration();
    if (configuration == nullptr)
        return;

    // When LibraryLock offers no place to write, it returns without touching lastError or the
    // failure reporter.
    const auto place = LibraryLock::placeToWrite (ConfigFile::getFile());
    if (!place.has_value())
        return;
    // The unreadable file is copied aside first. If that copy fails, the new configuration is not
    // written and the copy's failure is what gets reported.
    auto result = unreadableFile.keepBeforeReplacing (*place);
    if (result.wasOk())
        result = XmlFiles::write (*place, *configuration);

    // Set on every completed attempt, so a successful write clears the previous error.
    lastError = result.getMessage();
    writeFailure.report (result, Messages::configurationNotSavedTitle(),
                         Messages::configurationNotSaved (result.getMessage()));
}
} // namespace

juce::File ConfigFile::getFile()
{
    return AppFolders::getLibraryFolder().getChildFile ("vorn_config.xml");
}

void ConfigFile::addSection (Section section)
{
    // Searches by exact tag and replaces the whole section, its callbacks included.
    for (auto& existing : sections)
    {
        if (existing.tag == section.tag)
        {
            existing = std::move (section);
            return;
        }
    }
    sections.push_back (std::move (section));
}

void ConfigFile::removeSection (const juce::String& tag)
{
    sections.erase (std::remove_if (sections.begin(), sections.end(), [&] (auto& s) { return s.tag == tag; }),
                    sections.end());
}

void ConfigFile::removeAllSections()
{
    sections.clear();
}

Message ConfigFile::getLastError()
{
    return lastError;
}

void ConfigFile::startDeferredSaves()
{
    // While a DeferredWork already exists, calling this again does nothing.
    if (deferredSave.load() == nullptr)
        deferredSave.store (new DeferredWork ([] (unsigned) { ConfigFile::save(); }));
}

void ConfigFile::stopDeferredSaves()
{
    // Null is swapped in before the old object is deleted, so later saves no longer find it. With
    // none started, this deletes null, which does nothing.
    delete deferredSave.exchange (nullptr);
}

void ConfigFile::setReadOnly (bool readOnly) noexcept
{
    writingDisabled.store (readOnly);
}

bool ConfigFile::isReadOnly() noexcept
{
    return writingDisabled.load();
}

void ConfigFile::save()
{
    auto* deferred = deferredSave.load();

    // Files are never written on the audio thread, which may only raise a flag.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr && !MessageThread::isCurrent())
    {
        // If deferred saves were never started, a request made off the message thread is simply
        // dropped.
        if (deferred != nullptr)
            deferred->request (saveAsked);
        return;
    }

    // Any pending deferred request is withdrawn, because this write already covers it.
    if (deferred != nullptr)
        deferred->withdraw (saveAsked);
    writeNow();
}

std::unique_ptr<juce::XmlElement> ConfigFile::createConfiguration()
{
    if (VornParameterManager::getShared() == nullptr)
        return nullptr;

    auto configuration = std::make_unique<juce::XmlElement> ("VORN_CONFIG");
    configuration->setAttribute ("source", "pc_mac");
    configuration->setAttribute ("notation", selectedIndex ("NOTATION"));
    configuration->setAttribute ("droneOnOff", boolAttribute ("DRONE_AUTO_ON_OFF"));
    configuration->setAttribute ("audioChannelSplit", selectedIndex ("AUDIO_OUTPUT_TYPE"));
    configuration->setAttribute ("touchScreen", boolAttribute ("TOUCH_SCREEN"));
    configuration->setAttribute ("version", currentVersion);

    auto* hint = VornParameterManager::findGlobalParameter<VornDoubleParameter> ("HINT_NUMBER");
    // A missing HINT_NUMBER parameter is written as 0.
    configuration->setAttribute ("hint_number", decimalText (hint != nullptr ? hint->getValue() : 0.0));

    // The loop walks a copy of the section list, so a write callback that adds or removes sections
    // cannot invalidate it.
    for (auto& section : std::vector<ConfigFile::Section> (sections))
        if (section.write)
            section.write (*configuration);

    // LANGUAGE is appended after every section.
    if (auto* translation = Translation::getInstance())
        translation->saveToConfig (*configuration);

    return configuration;
}

void ConfigFile::load()
{
    writeFailure = {}; // a run reports its own first failure
    auto file = getFile();
    // A missing file is a first start; a link to nothing is the user's file all the same.
    if (!file.exists() && !file.isSymbolicLink())
        return;

    Message error;
    // The file is read only up to settingsMaximumBytes, and a failure's reason comes back in
    // error.
    auto root = XmlFiles::read (file, error, XmlFiles::settingsMaximumBytes);
    if (root == nullptr)
    {
        lastError = error;
        // The file is marked so that the next write copies it aside before replacing it. Every
        // value is left as it was.
        unreadableFile.markUnreadable();
        Alerts::showWarning (Messages::configurationNotReadTitle(), Messages::configurationNotRead (error));
        return;
    }
    // A successful read clears any earlier error.
    lastError = {};

    // The root's name is not examined: older files are read all the same.
    if (auto* language = XmlFiles::findChildIgnoringCase (*root, "LANGUAGE");
        language != nullptr && Translation::getInstance() != nullptr)
        Translation::getInstance()->loadFromConfig (*language);

    if (auto* touchScreen = VornParameterManager::findGlobalParameter<VornBoolParameter> ("TOUCH_SCREEN"))
        touchScreen->setValue (root->getBoolAttribute ("touchScreen", false), true);

    NotationManager::loadFromConfig (*root);

    // The stored value is an index: 0 selects id 1 through idFromIndex, and 2 selects id 3.
    if (auto split = XmlFiles::readIntAttribute (*root, "audioChannelSplit", 0))
        if (auto* outputType = VornParameterManager::findGlobalParameter<VornEnumParameter> ("AUDIO_OUTPUT_TYPE"))
            outputType->selectId (idFromIndex (*split), true);

    if (auto* drones = VornParameterManager::findGlobalParameter<VornBoolParameter> ("DRONE_AUTO_ON_OFF"))
        drones->setValue (root->getBoolAttribute ("droneOnOff", false), true);

    // The hint counter is stored as a whole number and applied through setValueQuantised.
    if (auto hintNumber = XmlFiles::readIntAttribute (*root, "hint_number", 0))
        if (auto* hint = VornParameterManager::findGlobalParameter<VornDoubleParameter> ("HINT_NUMBER"))
            hint->setValueQuantised (*hintNumber, true);

    // Only a version above 2 clears NEED_INIT; a version of 2 or less leaves it as it is.
    if (auto version = XmlFiles::readIntAttribute (*root, "version", 2); version.has_value() && *version > 2)
        if (auto* needInit = VornParameterManager::findGlobalParameter<VornBoolParameter> ("NEED_INIT"))
            needInit->setValue (false, true);

    // The loop walks a copy of the section list. A section whose tag has no child, or that has no
    // read callback, is skipped.
    for (auto& section : std::vector<Section> (sections))
        if (auto* element = XmlFiles::findChildIgnoringCase (*root, section.tag); element != nullptr && section.read)
            section.read (*element);
}
