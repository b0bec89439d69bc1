/*
 * Places a sustain loop in three steps. It checks that the median measured period matches the
 * expected one, puts START on the highest sample of the first period after startSeconds, then
 * scores every whole-period loop length and refines the twelve best to the sample. A returned Loop
 * with period 0 means no loop was found.
 */
#include "offline/LoopFinder.h"

#include "engine/PeriodEstimator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/** Normalised correlation of x[a .. a + n) and x[b .. b + n). */
double match (const float* x, int a, int b, int n)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (int j = 0; j < n; ++j)
    {
        ab += static_cast<double> (x[a + j]) * x[b + j];
        aa += static_cast<double> (x[a + j]) * x[a + j];
        bb += static_cast<double> (x[b + j]) * x[b + j];
    }
    // Yields zero when either stretch is silent, rather than dividing by zero.
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt (aa * bb) : 0.0;
}
} // namespace

LoopFinder::Loop LoopFinder::find (const float* x, int length, double rate, double frequencyHz, double startSeconds,
                                   double minimumSeconds, double maximumSeconds, double crossSeconds)
{
    Loop loop;
    const double period = rate / frequencyHz;
    const int window = 8192;
    const int first = static_cast<int> (startSeconds * rate);
    const int cross = static_cast<int> (crossSeconds * rate);
    // The match reads cross samples before START, so first must leave that much room; a whole
    // window must also follow it.
    if (first < cross || first + window >= length)
        return loop;

    // The note must sound its pitch: the median of estimates over the steady part.
    std::vector<double> periods;
    for (int at = first; at + window < length; at += window / 2)
    {
        auto p = PeriodEstimator::estimate (x + at, window, period * 0.75, period * 1.33);
        if (p > 0.0)
            periods.push_back (p);
    }
    if (periods.empty())
        return loop;
    std::sort (periods.begin(), periods.end());
    // The median must lie within 1/72 octave, a sixth of a semitone, of the expected period. For
    // example, at 44100 Hz a 441 Hz note has period 100, so the median must fall between about
    // 99.04 and 100.97.
    if (std::abs (std::log2 (periods[periods.size() / 2] / period)) > 1.0 / 72.0)
        return loop;

    // START on the highest sample of one period.
    int start = first;
    for (int i = first; i < first + static_cast<int> (period); ++i)
        if (x[i] > x[start])
            start = i;

    // Every whole number of periods in the allowed range is a candidate; the best
    // ones are then refined to the sample.
    const int reach = static_cast<int> (period / 3.0);
    std::vector<std::pair<double, int>> coarse;
    for (int k = static_cast<int> (minimumSeconds * rate / period); k <= maximumSeconds * rate / period; ++k)
    {
        const int centre = start + static_cast<int> (std::round (k * period));
        if (centre + reach + 2 >= length)
            break;
        // Scores the cross samples before this candidate END against the cross samples before
        // START.
        coarse.emplace_back (match (x, start - cross, centre - cross, cross), centre);
    }
    std::sort (coarse.begin(), coarse.end(), [] (auto& a, auto& b) { return a.first > b.first; });
    coarse.resize (std::min<size_t> (coarse.size(), 12));

    double best = -2.0;
    int bestEnd = 0;
    for (auto& candidate : coarse)
    {
        // Each kept candidate is searched a third of a period either way, so every end sample in
        // range gets a score.
        for (int e = candidate.second - reach; e <= candidate.second + reach; ++e)
        {
            auto m = match (x, start - cross, e - cross, cross);
            if (m > best)
            {
                best = m;
                bestEnd = e;
            }
        }
    }
    // Rejects a loop no longer than its crossfade; an empty candidate list also lands here, with
    // bestEnd still 0.
    if (bestEnd <= start + cross)
        return loop;

    loop.start = start;
    loop.end = bestEnd;
    loop.cross = cross;
    loop.period = period;
    loop.match = best;
    return loop;
}
