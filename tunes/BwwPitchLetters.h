#pragma once

#include "tunes/TuneModel.h"

/** The pitches by the letters the tables of embellishments write them with. */
namespace BwwPitchLetters
{
using P = TuneModel::Pitch;
constexpr int LG = P::lowG, LA = P::lowA, B = P::b, C = P::c, D = P::d, E = P::e, F = P::f, HG = P::highG,
              HA = P::highA;
} // namespace BwwPitchLetters
