// cornavox-offline params: the engine's sound parameter set, one line per
// parameter in creation order, for review and for diffing between versions.

#include "offline/OfflineCommand.h"

#include "params/GlobalParameterSet.h"
#include "params/MidiControlRecord.h"
#include "params/MidiControlRegistry.h"
#include "params/Translation.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"

#include <iostream>

namespace
{
/** Plain decimal notation without trailing zeros: 0.000001, 440, -2000. */
juce::String parameterNumber (double value)
{
    auto text = juce::String (value, 6);
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text == "-0" ? juce::String ("0") : text;
}

struct Columns
{
    juce::String className, minimum { "-" }, maximum { "-" }, step { "-" }, defaultValue;
};

Columns describe (const VornParameter& parameter)
{
    if (auto* p = dynamic_cast<const VornDoubleParameter*> (&parameter))
        // The step is the one the parameter quantises to now: a decibel
        // parameter steps by 0.000001 once its range is set.
        return { "VornDoubleParameter", parameterNumber (p->getMinimum()), parameterNumber (p->getMaximum()),
                 parameterNumber (p->getInterval()), parameterNumber (p->getDefaultValue()) };
    if (auto* p = dynamic_cast<const VornNoteParameter*> (&parameter))
        return { "VornNoteParameter", parameterNumber (VornNoteParameter::lowest),
                 parameterNumber (VornNoteParameter::highest), "1", parameterNumber (p->getValue()) };
    if (auto* p = dynamic_cast<const VornBoolParameter*> (&parameter))
        return { "VornBoolParameter", "-", "-", "-", p->getValue() ? "true" : "false" };
    if (auto* p = dynamic_cast<const VornStringParameter*> (&parameter))
        return { "VornStringParameter", "-", "-", "-", p->getValue() };
    if (auto* p = dynamic_cast<const VornNoteEnumParameter*> (&parameter))
        return { "VornNoteEnumParameter", "-", "-", "-", juce::String (p->getSelectedId()) };
    if (auto* p = dynamic_cast<const VornStringEnumParameter*> (&parameter))
        return { "VornStringEnumParameter", "-", "-", "-", juce::String (p->getSelectedId()) };
    return { "VornParameter" };
}

juce::String midiKind (const VornParameter& parameter)
{
    auto* record = parameter.getMidiControl();
    if (record == nullptr)
        return "-";
    return record->isContinuous() ? "continuous" : "switch";
}

int printParameters (const offline::Arguments&)
{

    // Only what the set needs: the translations (in English) and the MIDI
    // assignment records. Without the shared parameter model nothing reads or
    // rewrites the user's configuration file, and notes are named in the
    // international notation.
    Translation::acquire();
    Translation::getInstance()->setLanguage ("english");
    GlobalParameterSet::registerMidiMappableParameters();

    int result = 0;
    try
    {
        VornParameterManager manager (false);
        for (int i = 0; i < manager.getNumParameters(); ++i)
        {
            auto& parameter = *manager.getParameterAt (i);
            auto columns = describe (parameter);
            juce::StringArray line { parameter.getKey(),       columns.className,   columns.minimum,
                                     columns.maximum,          columns.step,        columns.defaultValue,
                                     parameter.getValueText(), midiKind (parameter) };
            std::cout << line.joinIntoString ("\t") << "\n";
        }
        std::cout.flush();
    }
    catch (const std::logic_error& error)
    {
        result = offline::fail (error.what());
    }

    MidiControlRegistry::clear();
    Translation::release();
    return result;
}

const OfflineCommand::Registration paramsRegistration {
    { "params",
      "",
      {},
      "prints the engine's sound parameters in creation order: key, "
      "class, minimum, maximum, step, default, default as shown, MIDI "
      "record (tab-separated)",
      printParameters }
};
} // namespace
