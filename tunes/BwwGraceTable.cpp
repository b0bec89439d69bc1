/*
 * Holds word-to-sequence lookups and appends each found sequence's graces to a tune; lookup is
 * exact and case-sensitive on the word's std::string form.
 */
#include "tunes/BwwGraceTable.h"

#include "tunes/TuneModel.h"

void BwwGraceTable::add (const std::string& word, Sequence sequence)
{
    words.emplace (word, std::move (sequence));
}

void BwwGraceTable::addAll (const std::vector<const char*>& wordList, const Sequence& sequence)
{
    for (auto* word : wordList)
        add (word, sequence);
}

bool BwwGraceTable::apply (TuneModel& tune, const juce::String& word) const
{
    auto found = words.find (word.toStdString());
    if (found == words.end())
        return false;

    append (tune, found->second);
    return true;
}

void BwwGraceTable::append (TuneModel& tune, const Sequence& sequence)
{
    for (auto& grace : sequence)
        tune.addNote (grace.pitch, -grace.lengths, true);
}

BwwGraceTable::Sequence BwwGraceTable::plain (std::initializer_list<int> pitches)
{
    Sequence sequence;
    for (auto pitch : pitches)
        sequence.push_back ({ pitch, 1.0f });
    return sequence;
}
