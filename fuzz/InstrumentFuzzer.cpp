// An instrument description and its sound file, read from a library archive in
// memory as the engine reads them: the description (".CHT") comes first, then
// after the separator the bytes of the sound file, stored as both "s.wav" and
// "s.aiff". Samples the reader keeps must load, or fail with a reason, and
// give a loop inside the audio they loaded.

#include "FuzzSupport.h"
#include "engine/Instrument.h"
#include "engine/LibraryEntry.h"

using namespace cornavox::fuzz;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto [description, sound] = split (data, size, "--SOUND--");
    const auto archive = archiveOf ({ { "I.CHT", &description }, { "s.wav", &sound }, { "s.aiff", &sound } });
    LibraryEntry library (archive.getData(), archive.getSize());
    require (library.getChanterNames().contains ("I.CHT"), "the archive lists the description");

    Instrument instrument ("I.CHT", &library);
    for (int i = 0; i < instrument.getNumSamples(); ++i)
    {
        auto* sample = instrument.getSample (i);
        sample->acquireAudio();
        if (auto* audio = sample->getAudio())
        {
            require (audio->length >= 3 && audio->buffer.getNumSamples() >= audio->length, "loaded audio is whole");
            const auto loop = sample->getLoop (*audio);
            require (0 <= loop.start && loop.start < loop.end && loop.end < audio->length,
                     "the loop lies in the audio");
            require (loop.cross <= loop.start && loop.cross <= loop.end - loop.start, "the cross-fade fits");
        }
        else
        {
            require (!sample->getProblem().isEmpty(), "a sample that does not load says why");
        }
        sample->releaseAudio();
    }
    takeWarnings();
    return 0;
}
