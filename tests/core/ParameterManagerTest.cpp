/*
 * These tests check how parameter managers look up, own and persist parameters. An engine manager
 * built by createWith keeps its own list, sits beside the shared manager and the application-wide
 * table, and is tested for lookup order and fallback. The tests also cover how acquireShared and
 * releaseShared counts decide when the configuration is written and everything is deleted, and how
 * attachMidiControls pairs the registry's records with parameters by key. Each test starts from a
 * FreshModel, whose model member holds the shared manager while the test runs.
 */
#include <gtest/gtest.h>

#include "params/MidiControlRegistry.h"
#include "params/NotationManager.h"
#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornEnumParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringParameter.h"
#include "support/ParameterProbes.h"

namespace cornavox::test
{

namespace
{
// VOLUME is added first, so it becomes index 0, which unknown keys fall back to. TOUCH_SCREEN
// reuses a key of the global table to show that the engine's own list hides it. The registry holds
// a record for VOLUME but none for TOUCH_SCREEN.
std::unique_ptr<VornParameterManager> smallEngineManager()
{
    // All parameters must be added inside this callback: an add on the finished manager throws
    // std::logic_error, as the LATE case below shows.
    return VornParameterManager::createWith (
        [] (VornParameterManager& m)
        {
            m.add<VornDoubleParameter> ("VOLUME", "_volume", "_general", 0.0, 1.0, 0.001, 1.0, 1, 10.0, "dB", true);
            m.add<VornBoolParameter> ("TOUCH_SCREEN", "_own", "_own", true);
            m.add<VornStringParameter> ("PRESET_LAST_IMPORT_EXPORT", "_p", "_preset", "");
        });
}

/** Every registered key as a parameter of the kind its record asks for. */
void addEveryMappableParameter (VornParameterManager& manager)
{
    // Builds one parameter per registry record, in registry order, so parameter i and record i
    // line up. getMidiControlParameter (i) then returns getParameterAt (i).
    for (int i = 0; i < MidiControlRegistry::getNumMidiControls(); ++i)
    {
        auto* record = MidiControlRegistry::getMidiControl (i);
        if (record->isContinuous())
            manager.add<VornDoubleParameter> (record->getKey(), record->getLabel(), record->getGroup(), 0.0, 1.0, 0.01,
                                              0.0, 2, 1.0, "");
        else
            manager.add<VornBoolParameter> (record->getKey(), record->getLabel(), record->getGroup(), false);
    }
}
} // namespace

// Lookup order: the engine's own list, then the application-wide table, and only then a fallback
// to the engine's first parameter. findParameter, the shared manager and getGlobalParameter return
// nullptr instead of falling back.
TEST (ParameterManager, LookupOrderAndFallback)
{
    FreshModel fresh;
    auto engine = smallEngineManager();
    auto* shared = VornParameterManager::getShared();
    ASSERT_NE (shared, nullptr);

    // MIDI_HOLDTIME is not in the engine's list, so the engine returns the very object from the
    // global table.
    auto* holdTime = engine->getParameter ("MIDI_HOLDTIME");
    ASSERT_NE (holdTime, nullptr);
    EXPECT_EQ (holdTime, VornParameterManager::getGlobalParameter ("MIDI_HOLDTIME"));
    EXPECT_EQ (engine->getParameter ("TOUCH_SCREEN")->getLabel(), "_own"); // own list first
    EXPECT_EQ (shared->getParameter ("TOUCH_SCREEN")->getLabel(), "_touch_screen");

    EXPECT_EQ (engine->getParameter ("NO_SUCH_KEY")->getKey(), "VOLUME");
    EXPECT_EQ (engine->getParameter ("volume")->getKey(), "VOLUME"); // exact keys: a fallback too
    EXPECT_EQ (shared->getParameter ("NO_SUCH_KEY"), nullptr);
    EXPECT_EQ (engine->findParameter ("NO_SUCH_KEY"), nullptr);
    EXPECT_EQ (VornParameterManager::getGlobalParameter ("VOLUME"), nullptr);

    // try and catch are used instead of EXPECT_THROW so that the exception's text can be checked
    // for the missing key.
    try
    {
        engine->requireParameter ("NO_SUCH_KEY");
        ADD_FAILURE() << "a missing key must throw";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_NE (std::string (e.what()).find ("NO_SUCH_KEY"), std::string::npos);
    }
    // The typed requireParameter also throws when the key exists but the parameter has another
    // class.
    EXPECT_THROW (engine->requireParameter<VornBoolParameter> ("VOLUME"), std::logic_error);
    EXPECT_EQ (&engine->requireParameter<VornDoubleParameter> ("VOLUME"), engine->getParameterAt (0));
    EXPECT_THROW (engine->add<VornBoolParameter> ("LATE", "_l", "_g", false), std::logic_error);

    engine->setStringValue ("PRESET_LAST_IMPORT_EXPORT", "/tmp/presets");
    EXPECT_EQ (engine->getStringValue ("PRESET_LAST_IMPORT_EXPORT"), "/tmp/presets");
    // NO_SUCH_KEY resolves to VOLUME, a double parameter, and getStringValue on it gives an empty
    // string.
    EXPECT_EQ (engine->getStringValue ("NO_SUCH_KEY"), ""); // falls back to VOLUME, not a text
}

// The global table has 27 entries, from LANGUAGE to MIDI_VELOCITY. The registry has 64 records, 44
// of them continuous. 17 global entries are owned by the shared manager, and the LANGUAGE and
// NOTATION entries are owned by their singletons.
TEST (ParameterManager, ApplicationWideParametersAndRegistry)
{
    FreshModel fresh;
    ASSERT_EQ (VornParameterManager::getNumGlobalParameters(), 27);
    EXPECT_EQ (VornParameterManager::getGlobalParameterAt (0)->getKey(), "LANGUAGE");
    EXPECT_EQ (VornParameterManager::getGlobalParameterAt (26)->getKey(), "MIDI_VELOCITY");

    ASSERT_EQ (MidiControlRegistry::getNumMidiControls(), 64);
    int continuous = 0;
    for (int i = 0; i < 64; ++i)
        continuous += MidiControlRegistry::getMidiControl (i)->isContinuous() ? 1 : 0;
    EXPECT_EQ (continuous, 44);
    EXPECT_EQ (MidiControlRegistry::getMidiControl (63)->getKey(), "MIDI_CHANTER_ALTERATION");

    auto* shared = VornParameterManager::getShared();
    int ownedByShared = 0;
    for (int i = 0; i < 27; ++i)
        ownedByShared += VornParameterManager::getGlobalParameterAt (i)->getOwner() == shared ? 1 : 0;
    EXPECT_EQ (ownedByShared, 17);
    EXPECT_EQ (VornParameterManager::getGlobalParameter ("LANGUAGE")->getOwner(), Translation::getInstance());
    EXPECT_EQ (VornParameterManager::getGlobalParameter ("NOTATION")->getOwner(), NotationManager::getInstance());

    auto& outputType = VornParameterManager::requireGlobalParameter<VornEnumParameter> ("AUDIO_OUTPUT_TYPE");
    EXPECT_EQ (outputType.getSelectedId(), 1);
    EXPECT_EQ (outputType.getNumItems(), 3);
    EXPECT_EQ (VornParameterManager::requireGlobalParameter<VornDoubleParameter> ("MIDI_HOLDTIME").getValueText(),
               "0.100 s");

    // Only the first acquire builds; createGlobalMidiParameters runs once at count 1.
    VornParameterManager::acquireShared();
    VornParameterManager::createGlobalMidiParameters();
    VornParameterManager::releaseShared();
    VornParameterManager::createGlobalMidiParameters();
    EXPECT_EQ (VornParameterManager::getNumGlobalParameters(), 27);
    EXPECT_EQ (MidiControlRegistry::getNumMidiControls(), 64);
    // The count never reached zero, so no configuration file was written.
    EXPECT_FALSE (ConfigFile::getFile().exists()); // only the last release writes
}

// Resetting the model is the last release: it writes the configuration file and then clears the
// shared manager, the global table, the registry and both singletons.
TEST (ParameterManager, LastReleaseWritesTheConfigurationAndDeletesEverything)
{
    {
        FreshModel fresh;
        fresh.model.reset();
        EXPECT_TRUE (ConfigFile::getFile().existsAsFile());
        EXPECT_EQ (VornParameterManager::getShared(), nullptr);
        EXPECT_EQ (VornParameterManager::getNumGlobalParameters(), 0);
        EXPECT_EQ (MidiControlRegistry::getNumMidiControls(), 0);
        EXPECT_EQ (Translation::getInstance(), nullptr);
        EXPECT_EQ (NotationManager::getInstance(), nullptr);
    }
    // After the FreshModel goes out of scope, the configuration file no longer exists.
    EXPECT_FALSE (ConfigFile::getFile().exists());
}

TEST (ParameterManager, SharedPreferencesRewriteTheConfigurationUnlessQuiet)
{
    FreshModel fresh;
    auto& touch = VornParameterManager::requireGlobalParameter<VornBoolParameter> ("TOUCH_SCREEN");

    // A quiet change of a shared preference does not rewrite the configuration. The non-quiet
    // change below does, and it stores the new value as touchScreen="0".
    touch.setValue (true, true);
    EXPECT_FALSE (ConfigFile::getFile().exists());

    touch.setValue (false, false);
    ASSERT_TRUE (ConfigFile::getFile().existsAsFile());
    EXPECT_TRUE (ConfigFile::getFile().loadFileAsString().contains ("touchScreen=\"0\""));

    ConfigFile::getFile().deleteFile();
    VornParameterManager::requireGlobalParameter<VornEnumParameter> ("LANGUAGE").selectId (3, false);
    EXPECT_FALSE (ConfigFile::getFile().exists()); // a change of language alone writes nothing
    EXPECT_EQ (Translation::getInstance()->getCurrentLanguage(), juce::String::fromUTF8 ("español"));
}

TEST (ParameterManager, RecordsAttachByExactKeyOrFailLoudly)
{
    FreshModel fresh;
    auto complete = VornParameterManager::createWith (addEveryMappableParameter);
    complete->attachMidiControls();
    for (int i = 0; i < complete->getNumParameters(); ++i)
    {
        auto* parameter = complete->getParameterAt (i);
        ASSERT_NE (parameter->getMidiControl(), nullptr);
        EXPECT_EQ (parameter->getMidiControl()->getKey(), parameter->getKey());
        EXPECT_EQ (complete->getMidiControlParameter (i), parameter);
    }
    EXPECT_EQ (complete->getMidiControlParameter (64), nullptr);

    auto partial = smallEngineManager();
    try
    {
        partial->attachMidiControls();
        ADD_FAILURE() << "a record without its parameter must throw";
    }
    catch (const std::logic_error& e)
    {
        EXPECT_NE (std::string (e.what()).find ("\"GAIN\""), std::string::npos) << e.what();
    }
    EXPECT_EQ (partial->getParameter ("VOLUME")->getMidiControl()->getKey(), "VOLUME");
    EXPECT_EQ (partial->getParameter ("TOUCH_SCREEN")->getMidiControl(), nullptr);
}
} // namespace cornavox::test
