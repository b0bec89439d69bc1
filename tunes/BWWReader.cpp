#include "tunes/BWWReader.h"

BWWReader::BWWReader (VornParameterManager&, VornSource& owningEngine)
    : engine (owningEngine)
{
}

BWWReader::~BWWReader() = default;

int BWWReader::nextNote (float, int candidateNote) noexcept
{
    return candidateNote;
}
