#include "params/SoundParameterSet.h"

#include "params/VornParameterManager.h"

// The sound parameter set is written as its own table; until it lands the
// engine's manager holds no sound parameters.
void buildSoundParameters (VornParameterManager&) { }
