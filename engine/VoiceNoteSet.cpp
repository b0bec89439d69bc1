/*
 * Keeps each channel's notes as a list of shared entries and renders one note through its
 * resampler. Lookups answer nullptr for a bad channel or index instead of failing. Appending and
 * removing act on every channel together, so an index names the same note on each.
 */
#include "engine/VoiceNoteSet.h"

VoiceNoteSet::Entry::Entry (const juce::XmlElement* noteElement, int voiceTransposition)
    : note (noteElement, voiceTransposition)
{
}

void VoiceNoteSet::Entry::renderInto (juce::AudioBuffer<float>& buffer, int start, int count)
{
    // An empty or negative count writes nothing.
    if (count <= 0)
        return;

    if (note.isUnderWholeNoteRender() || note.isBusy())
    {
        buffer.clear (start, count);
        return;
    }
    resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, start, count));
}

// Always at least one channel, so getNumNotes can read the first list even when numChannels is
// zero or negative.
VoiceNoteSet::VoiceNoteSet (int numChannels)
    : channels (static_cast<size_t> (juce::jmax (1, numChannels)))
{
}

VoiceNoteSet::Entry* VoiceNoteSet::get (int channel, int index) const noexcept
{
    if (!juce::isPositiveAndBelow (channel, getNumChannels()))
        return nullptr;
    auto& notes = channels[static_cast<size_t> (channel)];
    return juce::isPositiveAndBelow (index, static_cast<int> (notes.size())) ? notes[static_cast<size_t> (index)].get()
                                                                             : nullptr;
}

void VoiceNoteSet::append (std::vector<std::shared_ptr<Entry>> entries)
{
    jassert (entries.size() == channels.size());
    for (size_t c = 0; c < channels.size(); ++c)
        channels[c].push_back (std::move (entries[c]));
}

void VoiceNoteSet::removeLast()
{
    for (auto& notes : channels)
        if (!notes.empty())
            notes.pop_back();
}
