/*
 * Builds a fixed set of high-shelf bands, keeps each band's gain in an atomic, and turns rate,
 * corner, quality and gain into coefficients published through each band's ShelfFilter. The audio
 * thread takes them over with refresh.
 */
#include "effects/ShelfBank.h"

ShelfBank::ShelfBank (std::initializer_list<Band> bands, double sampleRate)
    : rate (sampleRate)
{
    // At most maxBands bands; the fixed arrays hold no more.
    jassert (bands.size() <= (size_t)maxBands);
    for (const auto& b : bands)
    {
        gains[(size_t)numBands].store (1.0);
        layout[(size_t)numBands++] = b;
    }
    // prepare publishes every band's coefficients, and the refresh after it takes them over at
    // once, so the first block filters with them instead of the pass-through defaults.
    prepare (sampleRate);
    refresh();
}

void ShelfBank::prepare (double sampleRate)
{
    rate.store (sampleRate);
    for (int i = 0; i < numBands; ++i)
        updateBand (i);
}

void ShelfBank::setGain (int index, double gain) noexcept
{
    // The gain is stored first because updateBand reads it back.
    gains[(size_t)index].store (gain);
    updateBand (index);
}

void ShelfBank::updateBand (int index) noexcept
{
    const auto& b = layout[(size_t)index];
    filters[(size_t)index].setHighShelf (rate.load(), b.frequency, b.q, (float)gains[(size_t)index].load());
}

void ShelfBank::refresh() noexcept
{
    for (int i = 0; i < numBands; ++i)
        filters[(size_t)i].refresh();
}

void ShelfBank::resetState() noexcept
{
    for (int i = 0; i < numBands; ++i)
        filters[(size_t)i].resetState();
}
