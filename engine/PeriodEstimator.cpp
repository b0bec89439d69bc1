/*
 * Computes the normalised square difference of x with itself at every lag up to the search range,
 * picks a local peak inside the range, and refines it with a parabola through the peak and its two
 * neighbours.
 */
#include "engine/PeriodEstimator.h"

#include <algorithm>
#include <cmath>
#include <vector>

double PeriodEstimator::estimate (const float* x, int count, double minPeriod, double maxPeriod, double* clarity)
{
    if (clarity != nullptr)
        *clarity = 0.0;

    // One lag of margin on each side gives each candidate its neighbours; count 1000, periods 100
    // to 200 give lags 99 to 201.
    const int lastLag = std::min (static_cast<int> (std::ceil (maxPeriod)) + 1, count / 2);
    const int firstLag = std::max (1, static_cast<int> (std::floor (minPeriod)) - 1);
    if (x == nullptr || lastLag <= firstLag + 2)
        return 0.0;

    std::vector<double> nsdf (static_cast<size_t> (lastLag + 1), 0.0);
    for (int lag = 0; lag <= lastLag; ++lag)
    {
        double product = 0.0, energy = 0.0;
        for (int i = 0; i + lag < count; ++i)
        {
            product += static_cast<double> (x[i]) * x[i + lag];
            energy += static_cast<double> (x[i]) * x[i] + static_cast<double> (x[i + lag]) * x[i + lag];
        }
        nsdf[static_cast<size_t> (lag)] = energy > 0.0 ? 2.0 * product / energy : 0.0;
    }

    // The peaks inside the asked range, each the top of its own rise.
    std::vector<int> peaks;
    for (int lag = std::max (firstLag, 1); lag < lastLag; ++lag)
    {
        auto v = nsdf[static_cast<size_t> (lag)];
        if (v > 0.0 && v > nsdf[static_cast<size_t> (lag - 1)] && v >= nsdf[static_cast<size_t> (lag + 1)]
            && lag >= minPeriod - 1.0 && lag <= maxPeriod + 1.0)
            peaks.push_back (lag);
    }
    if (peaks.empty())
        return 0.0;

    double highest = 0.0;
    for (int lag : peaks)
        highest = std::max (highest, nsdf[static_cast<size_t> (lag)]);

    for (int lag : peaks)
    {
        auto v = nsdf[static_cast<size_t> (lag)];
        // Earlier peaks below 90 % of the highest are skipped, so the shortest strong period wins
        // over its multiples.
        if (v < 0.9 * highest)
            continue;

        auto before = nsdf[static_cast<size_t> (lag - 1)];
        auto after = nsdf[static_cast<size_t> (lag + 1)];
        auto curvature = before - 2.0 * v + after;
        // Vertex of the parabola: before 0.8, v 0.9, after 0.85 give shift 0.17 and a period of
        // lag + 0.17.
        auto shift = curvature < 0.0 ? 0.5 * (before - after) / curvature : 0.0;
        if (clarity != nullptr)
            *clarity = v - 0.25 * (before - after) * shift;
        return lag + shift;
    }
    return 0.0;
}
