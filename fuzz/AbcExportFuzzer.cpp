// MIDI tunes written as ABC text: any file's largest track, at any metre and
// grace threshold, gives a whole ABC file or says why not, without a crash
// and without running away on absurd lengths.

#include "FuzzSupport.h"
#include "tunes/AbcExport.h"

#include <juce_audio_basics/juce_audio_basics.h>

using namespace cornavox::fuzz;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    AbcExport::Choices choices;
    choices.measureId = data[0] % 4;
    choices.graceThreshold = static_cast<float> (data[1]) / 16.0f;

    juce::MemoryInputStream stream (data + 2, size - 2, false);
    juce::MidiFile file;
    if (!file.readFrom (stream) || file.getNumTracks() == 0)
        return 0;
    const int ticksPerQuarter = file.getTimeFormat() & 0x7fff;
    if (ticksPerQuarter == 0)
        return 0;

    int chosen = 0;
    for (int t = 1; t < file.getNumTracks(); ++t)
        if (file.getTrack (t)->getNumEvents() > file.getTrack (chosen)->getNumEvents())
            chosen = t;
    juce::MidiMessageSequence events (*file.getTrack (chosen));
    events.updateMatchedPairs();

    const auto text = AbcExport (events, 1.0 / ticksPerQuarter, data[0] % 25 - 12, 80.0).makeText (choices);
    if (text.result.failed())
    {
        require (text.result.getErrorMessage().isNotEmpty() && text.abc.isEmpty(), "a refused tune says why");
        return 0;
    }
    require (text.abc.startsWith ("X:1\r\n") && text.abc.endsWith (" :| \r\n"), "the file is whole");
    require (!text.abc.replace ("\r\n", "").containsAnyOf ("\r\n"), "every line ends with CR LF");
    return 0;
}
