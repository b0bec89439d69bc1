/*
 * Picks the vector level once per process. CORNAVOX_SIMD can only lower it, and AVX2 is chosen
 * only where the processor reports it.
 */
#include "base/SimdLevel.h"

#include <cstdlib>
#include <cstring>

bool processorHasAvx2() noexcept
{
    // Asks the system too: the AVX registers must be saved on a thread switch.
    return __builtin_cpu_supports ("avx2");
}

SimdLevel bestSimdLevel() noexcept
{
    // The function-local static runs the lambda on the first call only, so a later change to
    // CORNAVOX_SIMD has no effect.
    static const SimdLevel best = []
    {
        const char* asked = std::getenv ("CORNAVOX_SIMD");
        if (asked != nullptr && std::strcmp (asked, "scalar") == 0)
            return SimdLevel::scalar;
        if ((asked != nullptr && std::strcmp (asked, "sse2") == 0) || !processorHasAvx2())
            return SimdLevel::sse2;
        return SimdLevel::avx2;
    }();
    return best;
}

const char* simdLevelName (SimdLevel level) noexcept
{
    return level == SimdLevel::avx2 ? "avx2" : level == SimdLevel::sse2 ? "sse2" : "scalar";
}
