#pragma once

/** Finds the period of a pitched signal, to a fraction of a sample, from its
    normalised autocorrelation (the McLeod method): among the correlation peaks
    between the shortest and the longest period asked for, the first that comes
    within 10 % of the highest wins, so an octave below is not mistaken for the
    period. Used to measure pitch and to place loops on whole periods.
*/
struct PeriodEstimator
{
    /** OFF: the period in samples of x[0 .. count), between minPeriod and maxPeriod,
        or 0 when the signal has no clear period there. clarity, when given, gets
        the height of the chosen peak (1 for a perfectly periodic signal). */
    static double estimate (const float* x, int count, double minPeriod, double maxPeriod, double* clarity = nullptr);
};
