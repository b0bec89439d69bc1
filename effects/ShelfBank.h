#pragma once

#include "effects/ShelfFilter.h"

#include <array>
#include <atomic>
#include <initializer_list>

/** A fixed set of high-shelf bands on one signal, each with its own corner,
    quality and gain: the building block of the equaliser and the spreader.
*/
class ShelfBank
{
public:
    static constexpr int maxBands = 8;

    struct Band
    {
        double frequency; // corner (Hz)
        double q; // quality
    };

    /** Every band starts at gain 1 (flat) with coefficients for sampleRate. */
    ShelfBank (std::initializer_list<Band> bands, double sampleRate);

    int size() const noexcept { return numBands; }

    /** OFF: recomputes every band for this rate; the filter states stay. */
    void prepare (double sampleRate);

    /** ANY: the linear gain of one band above its corner; recomputes that band. */
    void setGain (int index, double gain) noexcept;
    double getGain (int index) const noexcept { return gains[(size_t)index].load(); }

    /** RT: every band takes over coefficients published since the last block. */
    void refresh() noexcept;

    /** RT: clears every band's filter state. */
    void resetState() noexcept;

    ShelfFilter& filter (int index) noexcept { return filters[(size_t)index]; }

private:
    void updateBand (int index) noexcept;

    std::array<Band, maxBands> layout {};
    std::array<std::atomic<double>, maxBands> gains {};
    std::array<ShelfFilter, maxBands> filters;
    std::atomic<double> rate;
    int numBands = 0;
};
