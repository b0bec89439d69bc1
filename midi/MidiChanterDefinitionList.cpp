/*
 * Gathers chanter definitions from the program's stored resources and from a library folder.
 * Invalid ones are dropped, and the rest are kept sorted by name, with equal names staying in the
 * order they were added. Lookups by id return the first match in that order, and lookups by index
 * return nullptr outside the list.
 */
#include "midi/MidiChanterDefinitionList.h"

#include "CoreResources.h"
#include "platform/LibraryScan.h"

void MidiChanterDefinitionList::addDefinition (std::unique_ptr<MidiChanterDefinition> definition)
{
    if (definition == nullptr || !definition->valid)
        return;

    // Inserting before the first name that compares greater puts a new definition after every
    // equal one. With "A", "B", "B" stored, another "B" lands after the second "B".
    auto position = std::find_if (definitions.begin(), definitions.end(),
                                  [&] (const auto& existing) { return existing->name.compare (definition->name) > 0; });

    definitions.insert (position, std::move (definition));
}

juce::String MidiChanterDefinitionList::getBuiltInText (int number)
{
    // Number 7 gives the resource name "builtin_chanter_07_ctm".
    auto resourceName = "builtin_chanter_" + juce::String (number).paddedLeft ('0', 2) + "_ctm";
    int size = 0;

    if (auto* data = CoreResources::getNamedResource (resourceName.toRawUTF8(), size))
        return juce::String::fromUTF8 (data, size);

    // A missing resource stops debug builds and otherwise gives empty text. fromText then returns
    // an invalid definition, which addDefinition drops.
    jassertfalse;
    return {};
}

void MidiChanterDefinitionList::addBuiltInDefinitions()
{
    for (int number = 1; number <= numBuiltIn; ++number)
        addDefinition (MidiChanterDefinition::fromText (getBuiltInText (number)));
}

void MidiChanterDefinitionList::addDefinitionsFromFolder (const juce::File& folder)
{
    if (!folder.isDirectory())
        return;

    auto files = LibraryScan::findFiles (folder, true,
                                         [] (const juce::String& name) { return name.endsWithIgnoreCase (".ctm"); });

    // The files are sorted by path because addDefinition keeps equal names in arrival order, so
    // file order decides which of two same-named definitions comes first.
    std::sort (files.begin(), files.end(),
               [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compare (b.getFullPathName()) < 0; });

    for (const auto& file : files)
        addDefinition (MidiChanterDefinition::fromFile (file));
}

int MidiChanterDefinitionList::indexOfDefinition (int id) const noexcept
{
    // A linear scan in name order, so among definitions sharing an id the one with the earliest
    // name wins.
    for (size_t i = 0; i < definitions.size(); ++i)
        if (definitions[i]->id == id)
            return (int)i;

    return -1;
}

const MidiChanterDefinition* MidiChanterDefinitionList::getDefinition (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, size()) ? definitions[(size_t)index].get() : nullptr;
}
