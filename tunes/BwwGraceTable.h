#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

class TuneModel;

/** A constant table of embellishment words, each a fixed sequence of grace
    notes that a word appends to a tune. Built once, then only read. */
class BwwGraceTable
{
public:
    /** One grace note: its pitch code and its length in grace lengths. */
    struct Grace
    {
        int pitch;
        float lengths = 1.0f;
    };
    using Sequence = std::vector<Grace>;

    /** Adds a word; a word added twice keeps its first sequence. */
    void add (const std::string& word, Sequence sequence);
    /** Adds several words with one sequence. */
    void addAll (const std::vector<const char*>& words, const Sequence& sequence);

    /** Appends the word's grace notes (accidentals applied) and answers true,
        or answers false and changes nothing for a word not in the table. */
    bool apply (TuneModel& tune, const juce::String& word) const;

    /** Appends a sequence's grace notes to a tune. */
    static void append (TuneModel& tune, const Sequence& sequence);

    /** A sequence of one-grace-length notes. */
    static Sequence plain (std::initializer_list<int> pitches);

private:
    std::unordered_map<std::string, Sequence> words;
};
