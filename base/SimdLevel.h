#pragma once

/** The vector instructions the sound engine's kernels use: the program is
    built for baseline x86-64 (SSE2) and runs its AVX2 kernels only on a
    processor (and system) that has AVX2. Every kernel gives the same results
    to the bit at every level; the levels differ only in speed.
*/
enum class SimdLevel
{
    scalar, ///< one value at a time, the reference code
    sse2, ///< two doubles or four floats a register
    avx2 ///< four doubles or eight floats a register
};

/** The highest level this processor runs, unless the environment variable
    CORNAVOX_SIMD asks for a lower one ("scalar", "sse2"; "avx2" asks for the
    highest). Decided once per process. */
SimdLevel bestSimdLevel() noexcept;

/** Whether the processor and the system run AVX2 code. */
bool processorHasAvx2() noexcept;

/** "scalar", "sse2" or "avx2". */
const char* simdLevelName (SimdLevel level) noexcept;
