/*
 * Registers the "chanters" offline command. It builds the list of MIDI chanter definitions,
 * built-in ones first and then those found in the library folder. It prints them as a
 * tab-separated table under a header row.
 */
#include "midi/MidiChanterDefinitionList.h"
#include "offline/OfflineCommand.h"
#include "platform/AppFolders.h"

#include <iostream>

namespace
{
/** One line per MIDI chanter definition, in the order of the type lists:
    built-in definitions and the library's ".CTM" files, sorted by name. */
int listChanters (const offline::Arguments&)
{
    MidiChanterDefinitionList list;
    list.addBuiltInDefinitions();
    list.addDefinitionsFromFolder (AppFolders::getLibraryFolder());

    // The header names the fields in the same order as each row below.
    std::cout << "id\tname\tfondamental\tchanter channel\tcontrol channel\tbourdon\tnote offsets\n";

    for (int i = 0; i < list.size(); ++i)
    {
        auto* d = list.getDefinition (i);
        juce::StringArray offsets;
        // All of a definition's note offsets go into one comma-separated field, so the row keeps
        // one column per header name.
        for (auto offset : d->offsets)
            offsets.add (juce::String (offset));

        // Only the name is put in double quotes.
        juce::StringArray fields { juce::String (d->id),
                                   "\"" + offline::shown (d->name) + "\"",
                                   juce::String (d->fondamental),
                                   juce::String (d->chanterChannel),
                                   juce::String (d->controlChannel),
                                   juce::String (d->bourdon),
                                   offsets.joinIntoString (",") };
        std::cout << fields.joinIntoString ("\t") << "\n";
    }

    return 0;
}

OfflineCommand::Registration chanters ({ "chanters",
                                         "",
                                         {},
                                         "lists the MIDI chanter definitions in list order "
                                         "(id, name, fondamental, chanter channel, control channel, bourdon, "
                                         "note offsets; -1 = none)",
                                         listChanters });
} // namespace
