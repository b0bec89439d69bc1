// Standard MIDI files played through MidiFileFeed as the offline renderer
// plays them: any file loads or says why, and a loaded one plays out in
// order without a crash.

#include "FuzzSupport.h"
#include "midi/MidiFileFeed.h"

using namespace cornavox::fuzz;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = scratchFolder ("midi").getChildFile ("tune.mid");
    writeFile (file, data, size);

    MidiFileFeed feed;
    const auto result = feed.load (file);
    require (result.wasOk() || (result.getMessage().inEnglish().isNotEmpty() && feed.getNumEvents() == 0),
             "a refused file says why and plays nothing");

    const auto length = feed.getLengthSeconds();
    require (std::isfinite (length) && length >= 0.0, "the length is a time");

    // Blocks of a second at 48 kHz, at most ten minutes of them.
    juce::MidiBuffer buffer;
    for (int block = 0; block < 600 && !feed.isFinished(); ++block)
    {
        buffer.clear();
        feed.fillBlock (buffer, 48000, 48000.0);
        for (const auto metadata : buffer)
            require (metadata.samplePosition >= 0 && metadata.samplePosition < 48000, "events land in their block");
    }
    return 0;
}
