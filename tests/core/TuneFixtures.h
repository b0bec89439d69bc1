#pragma once

#include "base/Message.h"
#include "tunes/TuneModel.h"

#include <juce_core/juce_core.h>

/** Notes as short text, one item per note separated by spaces: "69:0.5" for a
    melody note (pitch:quarter notes), "r:1" for a rest, "g79" for a grace note
    of one grace length and "g74:-2" for a longer one. Lengths keep four decimals. */
juce::String describeNotes (const TuneModel& tune);

/** The notes the given music words add to an empty tune (one music line). */
juce::String notesOfWords (const juce::String& words);

/** Reads text as a whole ".bww" file into tune; returns the reader's result. */
Status readBww (TuneModel& tune, const juce::String& text, juce::StringArray* unknownWords = nullptr);
