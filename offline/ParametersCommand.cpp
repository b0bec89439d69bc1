#include "offline/OfflineCommand.h"

#include "engine/VornSource.h"
#include "midi/ProgramChangeList.h"
#include "params/ApplicationModel.h"
#include "params/MidiControlRegistry.h"
#include "params/Translation.h"
#include "params/VornParameterManager.h"
#include "platform/MessageThread.h"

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
    configuration file of CORNAVOX_HOME, with the MIDI settings and program
    changes that the engine's companions read from it) and lists its
    parameters, its MIDI assignment records and the program changes, in the
    language of the configuration or the one asked for. A listing writes
    nothing: the model only reads, so a library folder that a window holds
    is listed all the same. */
int listParameters (const offline::Arguments& args)
{
    // A language without a dictionary is refused before anything is read.
    const auto language = args.choice ("--language", {}, Translation::getInstance()->getLanguages());
    ApplicationModel model (VornSource::applicationCompanions(), ApplicationModel::Configuration::readOnly);
    if (language.isNotEmpty())
        Translation::getInstance()->setLanguage (language);
    // A new language reaches the units and the lists' items by a posted
    // message, which a window's loop delivers and this command must.
    MessageThread::deliverPosted();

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
              << " continuous)\n";
    for (auto& entry : ProgramChangeList::getShared().getEntries())
        std::cout << "PROGRAM_CHANGE\t" << entry.number << "\t" << offline::shown (entry.presetName) << "\n";
    std::cout.flush();
    return 0;
}

OfflineCommand::Registration
    parametersRegistration ({ "parameters",
                              "",
                              { { "--language", "NAME" } },
                              "lists the application-wide parameters, the MIDI assignment records and the program "
                              "changes, in the configuration's language or in the one --language names, as "
                              "the LANGUAGE row lists its choices",
                              listParameters });
} // namespace
