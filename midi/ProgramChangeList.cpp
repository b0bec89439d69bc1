/*
 * Keeps the shared program-change table in a PublishedObject. Lookups scan the list in force, and
 * hasNumber reads it through read. Each edit builds and publishes a new vector instead of changing
 * the one in force. Lookups scan in list order, so the first match wins; loading sorts by number,
 * while setNumberForPreset appends at the end.
 */
#include "midi/ProgramChangeList.h"

#include "platform/XmlFiles.h"

#include <algorithm>

ProgramChangeList::ProgramChangeList()
    : entries (std::make_unique<std::vector<Entry>>())
{
}

ProgramChangeList& ProgramChangeList::getShared()
{
    // Built on the first call and shared by every caller afterwards.
    static ProgramChangeList instance;
    return instance;
}

int ProgramChangeList::numberForPreset (const juce::String& presetName) const
{
    for (auto& entry : entries.get())
        if (entry.presetName == presetName)
            return entry.number;
    return -1;
}

juce::String ProgramChangeList::presetForNumber (int number) const
{
    for (auto& entry : entries.get())
        if (entry.number == number)
            return entry.presetName;
    return {};
}

bool ProgramChangeList::hasNumber (int number) const noexcept
{
    return entries.read (
        [number] (const std::vector<Entry>& list)
        { return std::any_of (list.begin(), list.end(), [number] (const Entry& e) { return e.number == number; }); });
}

void ProgramChangeList::setNumberForPreset (const juce::String& presetName, int number)
{
    entries.publishEdited (
        [&] (std::vector<Entry>& list)
        {
            // Removing by number and by name at once: {(1,A),(2,B)} with B set to 1 loses both
            // entries and becomes {(1,B)}.
            list.erase (std::remove_if (list.begin(), list.end(),
                                        [&] (const Entry& e)
                                        { return e.number == number || e.presetName == presetName; }),
                        list.end());
            list.push_back ({ number, presetName });
        });
}

bool ProgramChangeList::removeFirstNamed (const juce::String& presetName)
{
    const auto& list = entries.get();
    // Checking first publishes nothing when the name is absent and keeps end() from reaching
    // erase.
    if (std::none_of (list.begin(), list.end(), [&] (const Entry& e) { return e.presetName == presetName; }))
        return false;

    entries.publishEdited (
        [&] (std::vector<Entry>& edited)
        {
            edited.erase (std::find_if (edited.begin(), edited.end(),
                                        [&] (const Entry& e) { return e.presetName == presetName; }));
        });
    return true;
}

void ProgramChangeList::clear()
{
    entries.publish (std::make_unique<std::vector<Entry>>());
}

void ProgramChangeList::loadFromXml (const juce::XmlElement& element)
{
    auto list = std::make_unique<std::vector<Entry>>();

    for (auto* child : element.getChildIterator())
    {
        if (child->getTagName() != "PC")
            continue;

        Entry entry { XmlFiles::readIntAttribute (*child, "NUMBER", -1).value_or (-1),
                      child->getStringAttribute ("PRESET") };

        // Before the first greater number: sorted, equal numbers in file order.
        auto place = std::upper_bound (list->begin(), list->end(), entry,
                                       [] (const Entry& a, const Entry& b) { return a.number < b.number; });
        // Numbers read as 3 (X), 1, 3 (Y) end as 1, 3 (X), 3 (Y).
        list->insert (place, std::move (entry));
    }

    // The loaded list replaces the old one in a single publish, so readers see either list whole.
    entries.publish (std::move (list));
}

void ProgramChangeList::saveToXml (juce::XmlElement& parent) const
{
    for (auto& entry : entries.get())
    {
        auto* pc = parent.createNewChildElement ("PC");
        pc->setAttribute ("NUMBER", entry.number);
        pc->setAttribute ("PRESET", entry.presetName);
    }
}
