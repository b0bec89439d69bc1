#include "offline/OfflineCommand.h"

#include "params/ApplicationModel.h"
#include "params/MidiControlRegistry.h"
#include "params/Translation.h"
#include "params/VornEnumParameter.h"
#include "params/VornParameterManager.h"
#include "platform/AppFolders.h"

#include <iostream>

namespace
{
const char* typeName (int type)
{
    switch (type)
    {
    case VornParameter::doubleType:
        return "double";
    case VornParameter::stringType:
        return "string";
    case VornParameter::noteType:
        return "note";
    case VornParameter::boolType:
        return "bool";
    case VornParameter::listType:
        return "list";
    default:
        return "?";
    }
}

/** Brings the application-wide model up as the application does (reading the
    configuration file of CORNAVOX_HOME) and lists its parameters and MIDI
    assignment records. Shutting down writes the configuration, as the
    application would, so a library folder that a window holds is refused. */
int listParameters (const juce::StringArray& args)
{
    const auto lock = offline::holdLibrary ("parameters", AppFolders::getLibraryFolder());
    if (lock == nullptr)
        return 1;
    ApplicationModel model;

    auto language = offline::option (args, "--language");
    if (language.isNotEmpty())
    {
        auto index = Translation::getInstance()->getLanguages().indexOf (language);
        if (index < 0)
            return offline::fail ("no dictionary for language " + offline::shown (language));
        VornParameterManager::requireGlobalParameter<VornEnumParameter> ("LANGUAGE").selectId (index + 1, false);
    }

    for (int i = 0; i < VornParameterManager::getNumGlobalParameters(); ++i)
    {
        auto* p = VornParameterManager::getGlobalParameterAt (i);
        std::cout << p->getKey() << "\t" << typeName (p->getType()) << "\t" << Translation::translate (p->getLabel())
                  << "\t" << offline::shown (p->getValueText()) << "\n";
    }

    int continuous = 0;
    for (int i = 0; i < MidiControlRegistry::getNumMidiControls(); ++i)
        continuous += MidiControlRegistry::getMidiControl (i)->isContinuous() ? 1 : 0;
    std::cout << "MIDI assignment records: " << MidiControlRegistry::getNumMidiControls() << " (" << continuous
              << " continuous)" << std::endl;
    return 0;
}

OfflineCommand::Registration parametersRegistration ({ "parameters",
                                                       "[--language NAME]  lists the application-wide parameters",
                                                       listParameters });
} // namespace
