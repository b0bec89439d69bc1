#include "engine/PreferencesFile.h"

#include "OwnMessageBuilders.h"

#include "effects/Metronome.h"
#include "engine/EngineHandles.h"
#include "engine/EngineTuning.h"
#include "base/NumberText.h"
#include "engine/PresetLibrary.h"
#include "engine/VornSource.h"
#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornStringParameter.h"
#include "platform/Alerts.h"
#include "platform/LibraryLock.h"
#include "platform/SafeFileWriter.h"
#include "platform/XmlFiles.h"
#include "tunes/BWWReader.h"

namespace
{
juce::String number (double value)
{
    return NumberText::general (value, 20);
}

/** A flag read into a parameter, with or without its owner's reaction; bad text changes nothing. */
void readFlag (const juce::XmlElement& element, const char* name, VornBoolParameter& parameter, bool fallback,
               bool quiet)
{
    if (const auto flag = XmlFiles::readFlagAttribute (element, name, fallback))
        parameter.setValue (*flag, quiet);
}

void readText (const juce::XmlElement& element, const char* name, VornStringParameter& parameter,
               const juce::String& fallback)
{
    parameter.setValue (element.hasAttribute (name) ? element.getStringAttribute (name) : fallback, true);
}

/** The file a chooser remembers, or none. A chooser keeps only a file the
    user chose in it, so a folder read there was never chosen: earlier starts
    kept the documents folder they found, and the chooser would open there
    for good, even once the documents folder is another. */
void readChosenFile (const juce::XmlElement& element, const char* name, VornStringParameter& parameter)
{
    const auto path = element.getStringAttribute (name);
    const bool folder = juce::File::isAbsolutePath (path) && juce::File (path).isDirectory();
    parameter.setValue (folder ? juce::String() : path, true);
}
} // namespace

PreferencesFile::PreferencesFile (VornSource& owningEngine)
    : engine (owningEngine)
{
}

PreferencesFile::~PreferencesFile() = default;

juce::File PreferencesFile::getFile() const
{
    return engine.getLibraryFolder().getChildFile ("local/vorn_prefs.xml");
}

juce::File PreferencesFile::getFallbackFile() const
{
    return engine.getLibraryFolder().getChildFile ("vorn_config.xml");
}

//==============================================================================
bool PreferencesFile::read()
{
    const auto file = getFile();
    // A link to nothing is the user's file all the same: reported, then kept aside.
    const bool own = file.exists() || file.isSymbolicLink();
    Message error;
    auto root = XmlFiles::read (own ? file : getFallbackFile(), error, XmlFiles::settingsMaximumBytes);

    if (root == nullptr && own)
    {
        lastError = error;
        unreadable.markUnreadable();
        Alerts::showWarning (Message::interfaceText ("_error"), Messages::preferencesNotRead (error));
    }
    else
    {
        lastError = {};
    }

    return loadPreferences (root.get(), own);
}

bool PreferencesFile::loadPreferences (const juce::XmlElement* preferences, bool withChildren)
{
    if (preferences == nullptr)
    {
        // Without preferences the start still puts a preset in force.
        loadLastPreset (juce::XmlElement ("VORN_CONFIG"));
        return false;
    }

    if (withChildren)
    {
        if (auto* settings = XmlFiles::findChildIgnoringCase (*preferences, "MUSICREADER"))
            engine.getTunePlayer().loadSettings (*settings);
        if (XmlFiles::findChildIgnoringCase (*preferences, "METRONOME") != nullptr)
            engine.getMetronome().loadFromXml (*preferences);
        if (auto* setup = XmlFiles::findChildIgnoringCase (*preferences, "DEVICESETUP"))
            setDeviceSetup (setup);
    }

    applyAttributes (*preferences);
    applyTuning (*preferences);
    return loadLastPreset (*preferences);
}

void PreferencesFile::applyAttributes (const juce::XmlElement& preferences)
{
    const auto& h = engine.getHandles();

    if (const auto volume = XmlFiles::readNumberAttribute (preferences, "Volume", h.volume.getValue()))
        h.volume.setValueQuantised (static_cast<float> (*volume), false);
    readFlag (preferences, "recordAutoOnOff", h.recorderAutoStop, false, true);
    readText (preferences, "recordLastFile", h.recorderLastFile, {});
    readChosenFile (preferences, "presetLastImportExport", h.presetLastImportExport);
    readChosenFile (preferences, "midiLastImportExport", h.midiLastImportExport);
    readFlag (preferences, "background", h.backgroundAllowed, false, false);

    // Hints already seen are not shown again, whatever the file says.
    if (h.hintNumber.getValue() < 1.0)
        if (const auto hint = XmlFiles::readNumberAttribute (preferences, "hint_number", 0.0))
            h.hintNumber.setValueQuantised (*hint, false);

    // With their owner's reactions: the instrument is retuned at once.
    readFlag (preferences, "Tempered", h.tempered, h.tempered.getValue(), false);
    readFlag (preferences, "La440", h.la440, h.la440.getValue(), false);
    readFlag (preferences, "OverrideA3", h.override_, h.override_.getValue(), false);
}

void PreferencesFile::applyTuning (const juce::XmlElement& preferences)
{
    const auto& h = engine.getHandles();
    if (!h.override_.getValue())
        return;

    if (const auto a3 = XmlFiles::readNumberAttribute (preferences, "A3", 440.0))
        h.la3Frequency.setValueQuantised (*a3, false);
    // Also when the A was already in force: the factor must match it.
    engine.getTuning().retuneToA3();
}

bool PreferencesFile::loadLastPreset (const juce::XmlElement& preferences)
{
    auto& library = engine.getPresetLibrary();
    const auto name = preferences.getStringAttribute ("LastPresetName");
    int id = -1;
    if (name.isNotEmpty())
        id = library.findPresetId (name);
    else
        id = XmlFiles::readIntAttribute (preferences, "LastPreset", -1).value_or (-1);

    const bool found = id != -1 && library.getPreset (id) != nullptr;

    // One load, which goes on to the first preset that loads: the user's last
    // preset stays theirs when this start cannot find or load it, its name
    // written back until a load puts a preset in force.
    const int inForce = engine.loadStartPreset (found ? id : library.getCurrentId());
    keptPresetName = found && inForce == id ? juce::String() : found ? library.getPresetName (id) : name;
    return found;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PreferencesFile::createPreferencesXml() const
{
    const auto& h = engine.getHandles();
    auto flag = [] (const VornBoolParameter& p) { return p.getValue() ? 1 : 0; };

    // While no preset is current, PRESET_NAME is the engine's name before any
    // preset, which names none: the preferences' own name stays, even none.
    const bool inForce = engine.getPresetLibrary().hasCurrentPreset();
    auto root = std::make_unique<juce::XmlElement> ("VORN_CONFIG");
    root->setAttribute ("LastPresetName",
                        keptPresetName.isNotEmpty() || !inForce ? keptPresetName : h.presetName.getValue());
    root->setAttribute ("Volume", number (h.volume.getValue()));
    root->setAttribute ("OverrideA3", flag (h.override_));
    root->setAttribute ("La440", flag (h.la440));
    root->setAttribute ("Tempered", flag (h.tempered));
    root->setAttribute ("A3", number (h.la3Frequency.getValue()));
    root->setAttribute ("recordAutoOnOff", flag (h.recorderAutoStop));
    root->setAttribute ("recordLastFile", h.recorderLastFile.getValue());
    root->setAttribute ("presetLastImportExport", h.presetLastImportExport.getValue());
    root->setAttribute ("midiLastImportExport", h.midiLastImportExport.getValue());
    root->setAttribute ("background", flag (h.backgroundAllowed));

    if (deviceSetup != nullptr)
        root->addChildElement (new juce::XmlElement (*deviceSetup));
    engine.getTunePlayer().saveSettings (*root);
    engine.getMetronome().saveToXml (*root);
    return root;
}

Status PreferencesFile::write()
{
    if (writingDisabled)
        return Status::ok();

    const auto place = LibraryLock::placeToWrite (getFile());
    if (!place.has_value())
        return Status::ok();

    // An empty folder in the way is nothing worth keeping.
    SafeFileWriter::removeEmptyFolder (*place);

    auto result = unreadable.keepBeforeReplacing (*place);
    if (result.wasOk())
        result = XmlFiles::write (*place, *createPreferencesXml());

    lastError = result.getMessage();
    writeFailure.report (result, Message::interfaceText ("_error"),
                         Messages::preferencesNotSaved (result.getMessage()));
    return result;
}

void PreferencesFile::setDeviceSetup (const juce::XmlElement* element)
{
    deviceSetup = element != nullptr ? std::make_unique<juce::XmlElement> (*element) : nullptr;
}
