// MIDI chanter definitions (".CTM") read from a file: any bytes give a
// definition that is valid or not, never a crash, and a valid one holds the
// numbers its readers rely on.

#include "FuzzSupport.h"
#include "midi/MidiChanterDefinitionList.h"

using namespace cornavox::fuzz;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = scratchFolder ("ctm").getChildFile ("chanter.ctm");
    writeFile (file, data, size);

    auto definition = MidiChanterDefinition::fromFile (file);
    if (definition->valid)
    {
        require (definition->name.isNotEmpty() && definition->id != -1, "a valid definition has a name and an id");
        for (int i = 0; i < definition->getNumNotes(); ++i)
        {
            const auto offset = definition->getOffset (i);
            require (std::abs (offset) <= 2000000, "offsets stay within the held range");
            const auto index = definition->indexOfOffset (offset);
            require (index >= 0 && index <= i, "a note's offset is found at or before it");
        }
    }

    auto fromText = MidiChanterDefinition::fromText (
        juce::String::fromUTF8 (reinterpret_cast<const char*> (data), static_cast<int> (size)));
    MidiChanterDefinitionList list;
    list.addDefinition (std::move (definition));
    list.addDefinition (std::move (fromText));
    for (int i = 0; i < list.size(); ++i)
        require (list.getDefinition (i)->valid, "the list keeps valid definitions only");
    takeWarnings();
    return 0;
}
