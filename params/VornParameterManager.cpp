/*
 * Owns the parameters of each manager and a process-wide list of global parameters reached through
 * a reference-counted shared manager. Lookups search the manager's own parameters first, then the
 * global list. Parameters may be added only while a manager is being built, and key misuse throws
 * std::logic_error. The first acquireShared creates the shared manager and the global parameters;
 * the last releaseShared saves the configuration and deletes them.
 */
#include "params/VornParameterManager.h"

#include "params/ConfigFile.h"
#include "params/GlobalParameterSet.h"
#include "params/MidiControlRegistry.h"
#include "params/SoundParameterSet.h"
#include "params/VornStringParameter.h"

namespace
{
juce::OwnedArray<VornParameter>& globalList()
{
    static juce::OwnedArray<VornParameter> list;
    return list;
}

VornParameterManager* sharedManager = nullptr;
int sharedReferences = 0;

VornParameter* findByKey (const juce::OwnedArray<VornParameter>& list, const juce::String& key)
{
    for (auto* parameter : list)
        if (parameter->getKey() == key)
            return parameter;
    return nullptr;
}

void deleteLastFirst (juce::OwnedArray<VornParameter>& list)
{
    // Deletes from the end, so parameters are destroyed in the reverse of the order they were
    // added.
    while (!list.isEmpty())
        list.removeLast();
}
} // namespace

// Leaves building true so that createWith's builder can add parameters.
VornParameterManager::VornParameterManager (Unbuilt)
    : global (false)
{
}

VornParameterManager::VornParameterManager (bool isGlobal)
    : global (isGlobal)
{
    // A global manager builds no sound parameters and attaches no MIDI controls.
    if (!global)
    {
        buildSoundParameters (*this);
        attachMidiControls();
    }
    // From here on addParameter throws.
    building = false;
}

std::unique_ptr<VornParameterManager> VornParameterManager::createWith (const Builder& build)
{
    std::unique_ptr<VornParameterManager> manager (new VornParameterManager (Unbuilt {}));
    if (build)
        build (*manager);
    manager->building = false;
    return manager;
}

VornParameterManager::~VornParameterManager()
{
    deleteLastFirst (parameters);
}

void VornParameterManager::failLookup (const juce::String& key, const char* problem)
{
    throw std::logic_error (("parameter \"" + key + "\" " + problem).toStdString());
}

VornParameter& VornParameterManager::addParameter (std::unique_ptr<VornParameter> parameter)
{
    jassert (parameter != nullptr);
    if (!building)
        failLookup (parameter->getKey(), "was added after its manager was built");
    return *parameters.add (parameter.release());
}

void VornParameterManager::attachMidiControls()
{
    for (int i = 0; i < MidiControlRegistry::getNumMidiControls(); ++i)
    {
        auto* record = MidiControlRegistry::getMidiControl (i);
        // Each registry record must name an existing parameter, own or global; otherwise
        // construction throws.
        auto* parameter = findParameter (record->getKey());
        if (parameter == nullptr)
            failLookup (record->getKey(), "has a MIDI assignment but does not exist");
        parameter->setMidiControl (record);
    }
}

VornParameter* VornParameterManager::findParameter (const juce::String& key) const
{
    if (auto* own = findByKey (parameters, key))
        return own;
    return findByKey (globalList(), key);
}

VornParameter* VornParameterManager::getParameter (const juce::String& key) const
{
    if (auto* found = findParameter (key))
        return found;
    // An unknown key yields the manager's first parameter, or nullptr when it has none. The string
    // accessors below act on that parameter only if it is a string parameter.
    return parameters.getFirst();
}

juce::String VornParameterManager::getStringValue (const juce::String& key) const
{
    if (auto* text = dynamic_cast<VornStringParameter*> (getParameter (key)))
        return text->getValue();
    return {};
}

void VornParameterManager::setStringValue (const juce::String& key, const juce::String& text)
{
    if (auto* parameter = dynamic_cast<VornStringParameter*> (getParameter (key)))
        parameter->setValue (text, false);
}

VornParameter* VornParameterManager::getMidiControlParameter (int index) const
{
    auto* record = MidiControlRegistry::getMidiControl (index);
    return record != nullptr ? findParameter (record->getKey()) : nullptr;
}

void VornParameterManager::parameterChanged (VornParameter*)
{
    // Any change reported to the manager as owner saves the whole configuration.
    saveConfig();
}

VornParameter* VornParameterManager::getGlobalParameter (const juce::String& key)
{
    return findByKey (globalList(), key);
}

int VornParameterManager::getNumGlobalParameters()
{
    return globalList().size();
}

VornParameter* VornParameterManager::getGlobalParameterAt (int index)
{
    // OwnedArray's index operator returns nullptr when the index is out of range.
    return globalList()[index];
}

VornParameterManager* VornParameterManager::getShared() noexcept
{
    return sharedManager;
}

void VornParameterManager::acquireShared()
{
    // Only the first acquire builds; later ones only count.
    if (sharedReferences != 0)
    {
        ++sharedReferences;
        return;
    }

    sharedManager = new VornParameterManager (true);
    // The shared manager is already built at this point, so the global parameters go into the
    // global list rather than through addParameter.
    for (auto& parameter : GlobalParameterSet::makeSharedParameters (*sharedManager))
        globalList().add (parameter.release());
    ConfigFile::startDeferredSaves();
    sharedReferences = 1;
}

void VornParameterManager::createGlobalMidiParameters()
{
    // Once only: a second call while the count is 1 would duplicate the keys.
    if (sharedReferences != 1 || getGlobalParameter ("DRONE_AUTO_ON_OFF") != nullptr)
        return;

    for (auto& parameter : GlobalParameterSet::makeGlobalMidiParameters (*sharedManager))
        globalList().add (parameter.release());
    GlobalParameterSet::registerMidiMappableParameters();
}

void VornParameterManager::releaseShared()
{
    // A release while the count is zero is ignored.
    if (sharedReferences == 0 || --sharedReferences != 0)
        return;

    saveConfig();
    ConfigFile::stopDeferredSaves();
    // The shared manager is deleted first. The global parameters are then removed from last to
    // first, and the MIDI registry is emptied after them.
    delete sharedManager;
    sharedManager = nullptr;
    deleteLastFirst (globalList());
    MidiControlRegistry::clear();
}

void VornParameterManager::saveConfig()
{
    ConfigFile::save();
}

void VornParameterManager::loadConfig()
{
    ConfigFile::load();
}
