/*
 * Builds lists of note maps from a stored XML resource, with a default custom map always put
 * first, and finds a map's index by its id.
 */
#include "midi/StoredNoteMaps.h"

#include "CoreResources.h"

StoredNoteMaps::List StoredNoteMaps::readAfterCustom (const char* resourceName)
{
    List maps;
    // Adding the custom map first keeps it at index 0 even when the resource is missing or does
    // not parse.
    maps.push_back (std::make_unique<Transposer>());

    int size = 0;
    auto* data = CoreResources::getNamedResource (resourceName, size);
    jassert (data != nullptr);
    auto document = data != nullptr ? juce::parseXML (juce::String::fromUTF8 (data, size)) : nullptr;
    jassert (document != nullptr);
    if (document == nullptr)
        return maps;

    for (auto* element : document->getChildIterator())
    {
        // Skipping text nodes keeps whitespace between elements from becoming empty maps.
        if (element->isTextElement())
            continue;
        auto map = std::make_unique<Transposer>();
        map->loadFromXml (*element);
        maps.push_back (std::move (map));
    }
    return maps;
}

int StoredNoteMaps::indexOfId (const List& list, int id) noexcept
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->getId() == id)
            return static_cast<int> (i);
    return -1;
}
