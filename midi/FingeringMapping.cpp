/*
 * Converts fingerings between their eight-character text and the value, mask and wildcard bits,
 * orders map entries for the list, and hands out entry ids.
 */
#include "midi/FingeringMapping.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

void FingeringMapping::setFingeringText (const juce::String& text)
{
    // All three fields restart from zero, so text read into an existing entry keeps nothing of its
    // old fingering; for example "X?O" gives value 1, mask 253 and wildcards 1, with holes 3 to 8
    // open.
    value = 0;
    mask = 0;
    wildcards = 0;
    for (int hole = 0; hole < 8; ++hole)
    {
        const auto c = hole < text.length() ? text[hole] : juce::juce_wchar ('O');
        if (c == '?')
        {
            ++wildcards;
            continue;
        }
        mask |= 1 << hole;
        if (c == 'X')
            value |= 1 << hole;
    }
}

juce::String FingeringMapping::fingeringToText (int value, int mask, juce::juce_wchar openMark)
{
    juce::String text;
    for (int hole = 0; hole < 8; ++hole)
    {
        const int bit = 1 << hole;
        text += (mask & bit) == 0 ? juce::juce_wchar ('?') : (value & bit) != 0 ? juce::juce_wchar ('X') : openMark;
    }
    return text;
}

void FingeringMapping::sort (std::vector<FingeringMapping>& entries)
{
    // Stable, so entries equal on all three keys keep their order; pitch compares by magnitude, so
    // -50 and +50 rank together.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const FingeringMapping& a, const FingeringMapping& b)
                      {
                          if (a.note != b.note)
                              return a.note < b.note;
                          if (std::abs (a.pitch) != std::abs (b.pitch))
                              return std::abs (a.pitch) < std::abs (b.pitch);
                          return a.value < b.value;
                      });
}

int FingeringMapping::nextId() noexcept
{
    static std::atomic<int> counter { 0 };
    return ++counter;
}
