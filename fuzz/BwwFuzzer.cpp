// The ".bww" tune reader: any bytes give a tune or a reason, never a crash; a
// refused file leaves no notes, a read one only finite lengths, melody notes
// and rests of positive length, pitches near the chanter's, and a duration the
// player's parameters accept.

#include "FuzzSupport.h"
#include "params/SoundParameterSet.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"
#include "tunes/BwwFileReader.h"

#include <cmath>

using namespace cornavox::fuzz;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    initialise();
    static auto parameters = VornParameterManager::createWith (buildSoundParameters);

    TuneModel tune;
    const auto result = BwwFileReader (tune).readBytes (data, size);
    require (result.wasOk() != tune.getNotes().empty(), "a tune has notes, a refused file none");
    require (result.wasOk() || result.getMessage().inEnglish().isNotEmpty(), "a refusal says why");
    if (result.failed())
        return 0;

    for (auto& note : tune.getNotes())
    {
        require (std::isfinite (note.duration), "every length is finite");
        require (note.isGrace || note.duration > 0.0f, "melody notes and rests have a length");
        require (note.pitch == TuneNote::rest || (note.pitch >= 66 && note.pitch <= 82), "pitches stay on the chanter");
    }

    tune.updateDuration (*parameters);
    const auto seconds = parameters->requireParameter<VornDoubleParameter> ("PLAYER_DURATION").getValue();
    require (seconds >= 0.0 && seconds <= 3600.0, "the duration fits its parameter");
    return 0;
}
