#include "midi/Transposer.h"

Transposer::Transposer()
    : name ("_custom")
{
}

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

void Transposer::loadFromXml (const juce::XmlElement& element)
{
    clearPairs();
    name = element.getStringAttribute ("name", "GHB");
    id = element.getIntAttribute ("id", -2);

    for (auto* child : element.getChildIterator())
    {
        const int in = child->getIntAttribute ("noteIn");
        const int out = child->getIntAttribute ("noteOut");

        if (in != out)
        {
            noteIn.push_back (in);
            noteOut.push_back (out);
        }
    }
}
