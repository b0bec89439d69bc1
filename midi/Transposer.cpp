/*
 * Keeps a note map as two parallel vectors, noteIn and noteOut, where the same index forms one
 * pair. Every method that changes pairs changes both vectors together, so their sizes stay equal.
 * Lookups scan in order and take the first match. setNoteMapping edits pairs one note at a time.
 * loadFromXml reads pairs with range checks and at most one warning, and saveToXml writes them
 * back. refusalOfMaps checks a preset's maps without loading them.
 */
#include "midi/Transposer.h"

#include "OwnMessageBuilders.h"

#include "params/AttributeChecks.h"
#include "platform/Alerts.h"
#include "platform/XmlFiles.h"

#include <optional>

Transposer::Transposer()
    : name ("_custom")
{
}

// For example, a pair 3 → 5 gives an offset of 2 for note 3, and notes without a pair give 0.
int Transposer::offsetForNote (int note) const noexcept
{
    for (size_t i = 0; i < noteIn.size(); ++i)
        if (noteIn[i] == note)
            return noteOut[i] - noteIn[i];

    return 0;
}

void Transposer::setNoteMapping (int note, int offset)
{
    bool found = false;

    // i moves on only when a pair is kept: erase shifts the next pair into slot i. This loop also
    // handles duplicate pairs for one note.
    for (size_t i = 0; i < noteIn.size();)
    {
        if (noteIn[i] != note)
        {
            ++i;
            continue;
        }

        found = true;

        if (offset != 0)
        {
            // The output note is stored, not the offset. For example, note 4 with offset -1 stores
            // noteOut 3.
            noteOut[i] = note + offset;
            ++i;
        }
        else
        {
            noteIn.erase (noteIn.begin() + (std::ptrdiff_t)i);
            noteOut.erase (noteOut.begin() + (std::ptrdiff_t)i);
        }
    }

    if (!found && offset != 0)
    {
        noteIn.push_back (note);
        noteOut.push_back (note + offset);
    }
}

void Transposer::assignPairs (const Transposer& other)
{
    noteIn = other.noteIn;
    noteOut = other.noteOut;
}

void Transposer::clearPairs() noexcept
{
    noteIn.clear();
    noteOut.clear();
}

void Transposer::saveToXml (juce::XmlElement& parent) const
{
    auto* element = parent.createNewChildElement ("Transposer");
    element->setAttribute ("name", name);

    for (size_t i = 0; i < noteIn.size(); ++i)
    {
        auto* note = element->createNewChildElement ("Note");
        note->setAttribute ("noteIn", noteIn[i]);
        note->setAttribute ("noteOut", noteOut[i]);
    }
}

Message Transposer::refusalOfMaps (const juce::XmlElement& parent)
{
    for (auto* map : parent.getChildIterator())
    {
        if (!map->getTagName().equalsIgnoreCase ("Transposer"))
            continue;
        // The id's problem comes first. Pairs are checked only while reason is still empty, so
        // only the first problem of a map is kept.
        auto reason = AttributeChecks::wholeNumber (*map, "id");
        for (auto* pair : map->getChildIterator())
            for (auto* name : { "noteIn", "noteOut" })
                if (reason.isEmpty())
                    reason = AttributeChecks::within (
                        pair->getTagName(), AttributeChecks::wholeNumber (*pair, name, -maximumOffset, maximumOffset));
        // Returns at the first refused map, and later maps are not checked.
        if (!reason.isEmpty())
            return AttributeChecks::within (map->getTagName(), reason);
    }
    return {};
}

void Transposer::loadFromXml (const juce::XmlElement& element)
{
    clearPairs();
    name = element.getStringAttribute ("name", "GHB");
    // An id that cannot be read also falls back to -2.
    id = XmlFiles::readIntAttribute (element, "id", -2).value_or (-2);

    std::vector<Message> refused;
    for (auto* child : element.getChildIterator())
    {
        const auto in = XmlFiles::readIntAttribute (*child, "noteIn", 0);
        const auto out = XmlFiles::readIntAttribute (*child, "noteOut", 0);

        // A missing attribute reads as 0, which lies in range; only unreadable or out-of-range
        // values are refused.
        const auto inRange = [] (std::optional<int> offset)
        { return offset.has_value() && *offset >= -maximumOffset && *offset <= maximumOffset; };
        if (!inRange (in) || !inRange (out))
        {
            // Only the first 40 characters of each attribute go into the warning.
            refused.push_back (Messages::notePair (child->getStringAttribute ("noteIn").substring (0, 40),
                                                   child->getStringAttribute ("noteOut").substring (0, 40)));
            continue;
        }

        // A pair whose input equals its output has offset 0, which is the same as having no pair,
        // so it is not kept.
        if (*in != *out)
        {
            noteIn.push_back (*in);
            noteOut.push_back (*out);
        }
    }

    // Refused pairs are gathered first so that each map raises a single warning.
    if (!refused.empty())
        Alerts::showWarning (Messages::notePairsRefusedTitle(),
                             Messages::notePairsRefused (name, maximumOffset, Alerts::lines (refused)));
}
