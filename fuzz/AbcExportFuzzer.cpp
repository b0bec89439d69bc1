// MIDI tunes written as ABC text: any file read as the player reads it, at
// any metre and grace threshold, gives a whole ABC file or says why not,
// without a crash and without running away on absurd lengths.

#include "FuzzSupport.h"
#include "tunes/AbcExport.h"
#include "tunes/MidiTuneFile.h"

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
    MidiTuneFile tune;
    if (tune.read (stream, "fuzz").failed())
        return 0;

    const auto text = AbcExport (*tune.events, tune.unitsPerTick, data[0] % 25 - 12, tune.tempo).makeText (choices);
    if (text.result.failed())
    {
        require (text.result.getMessage().inEnglish().isNotEmpty() && text.abc.isEmpty(), "a refused tune says why");
        return 0;
    }
    require (text.abc.startsWith ("X:1\r\n") && text.abc.endsWith (" :| \r\n"), "the file is whole");
    require (!text.abc.replace ("\r\n", "").containsAnyOf ("\r\n"), "every line ends with CR LF");
    return 0;
}
