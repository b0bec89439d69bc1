/*
 * Finds decoded files by name under the mutex. Entries are weak, so find erases any expired entry
 * it meets. It returns a copy only when that copy has enough frames.
 */
#include "engine/SampleFileCache.h"

std::shared_ptr<const DecodedSampleFile> SampleFileCache::find (const juce::String& name, int frames) const
{
    const std::lock_guard<std::mutex> guard (lock);
    const auto found = files.find (name);
    if (found == files.end())
        return nullptr;

    auto copy = found->second.lock();
    if (copy == nullptr)
    {
        files.erase (found);
        return nullptr;
    }
    // A live copy that is too short yields nullptr but stays in the map.
    return copy->buffer.getNumSamples() >= frames ? copy : nullptr;
}

void SampleFileCache::remember (const juce::String& name, const std::shared_ptr<const DecodedSampleFile>& copy)
{
    const std::lock_guard<std::mutex> guard (lock);
    files[name] = copy;
}
