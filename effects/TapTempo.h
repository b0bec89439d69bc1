#pragma once

#include <atomic>
#include <optional>

/** Tap tempo: the mean interval between taps of the current series. The clock
    runs on the audio thread, one block at a time; taps come from the message
    thread. A series ends after EffectConfig::tapTimeout seconds without a tap.
*/
class TapTempo
{
public:
    /** CT: one tap. Returns the mean interval of the series in seconds when this
        tap completes an interval; nothing for the first tap of a series or for a
        tap that comes before the clock has moved (two taps within one block, or
        taps while no audio device runs). */
    std::optional<double> tap() noexcept;

    /** RT: moves the clock on by one block (seconds); ends the series once the
        clock passes the timeout. While the series has ended the clock stands. */
    void advance (double seconds) noexcept;

private:
    void startSeries() noexcept;

    std::atomic<double> clock { 0.0 };
    std::atomic<bool> ended { true };
    double sum = 0.0; // message thread only
    int count = 0; // message thread only
};
